/*
 * Reads a whole file into memory within a byte limit, and makes folder paths. The reader opens
 * first and checks the kind and size on the open descriptor, so the file checked is the file read.
 * Each outcome is kept in one result, so that the descriptor is closed on a single path.
 */
#include "ui/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace ui {

Result<std::string> ReadDataFile(const std::string& path, std::size_t limit) {
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved first, because lstat may overwrite errno.
        const int error = errno;
        struct stat st {};
        // The error carries no ENOENT code, so IsMissing does not take a dangling link for an
        // absent file.
        if (error == ENOENT && ::lstat(path.c_str(), &st) == 0)
            return Error{"a link to a file that does not exist"};
        return Error{std::strerror(error), error};
    }
    std::optional<Result<std::string>> result;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result = Error{std::strerror(errno), errno};
    } else if (S_ISDIR(st.st_mode)) {
        result = Error{"a folder, not a file", EISDIR};
    } else if (!S_ISREG(st.st_mode)) {
        result = Error{"not a regular file"};
    } else {
        const Error tooLarge{"larger than " + std::to_string(limit) + " bytes", EFBIG};
        if (static_cast<std::size_t>(st.st_size) > limit) {
            result = tooLarge;
        } else {
            // One byte past the limit tells a file that grew since fstat.
            std::string text(std::min(limit + 1, static_cast<std::size_t>(st.st_size) + 4096),
                             '\0');
            std::size_t got = 0;
            for (;;) {
                // Doubles when full but stops at limit + 1, the size at which the check below ends
                // the loop.
                if (got == text.size()) text.resize(std::min(limit + 1, 2 * text.size()));
                const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    result = Error{std::strerror(errno), errno};
                    break;
                }
                got += static_cast<std::size_t>(n);
                if (got > limit) {
                    result = tooLarge;
                    break;
                }
                if (n == 0) {
                    text.resize(got);
                    result = std::move(text);
                    break;
                }
            }
        }
    }
    ::close(fd);
    return std::move(*result);
}

bool MakeFolders(const std::string& path, mode_t mode) {
    mode &= ~static_cast<mode_t>(S_IWOTH);
    std::size_t end = 0;
    while (end != std::string::npos) {
        // Searching from end + 1 skips a leading slash: "/a/b" makes "/a", then "/a/b". Doubled
        // and trailing slashes give a name ending in '/', which is passed over.
        end = path.find('/', end + 1);
        const std::string folder = path.substr(0, end);
        if (folder.empty() || folder.back() == '/') continue;
        if (::mkdir(folder.c_str(), mode) == 0) continue;
        if (errno != EEXIST) return false;
        struct stat st {};
        // stat follows links, so a link to a folder counts as a folder. An existing folder keeps
        // its mode.
        if (::stat(folder.c_str(), &st) != 0) return false;
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
    }
    return true;
}

}  // namespace ui
