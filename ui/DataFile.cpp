/*
 * Reads a data file whole within a size limit, and makes chains of folders. ReadDataFile opens the
 * path first and checks type and size on the open descriptor, so the checks and the reads concern
 * the same file even if the path is replaced meanwhile. What goes wrong comes back as a status
 * with a reason, whereas MakeFolders reports through its result and errno.
 */
#include "ui/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ui {
namespace {

DataFileText Fail(DataFileText::Status status, std::string why) {
    DataFileText result;
    result.status = status;
    result.why = std::move(why);
    return result;
}

}  // namespace

DataFileText ReadDataFile(const std::string& path, std::size_t limit) {
    using Status = DataFileText::Status;
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Kept at once, because the lstat below may overwrite errno.
        const int error = errno;
        struct stat st {};
        // A missing name and a dangling link both give ENOENT on open. lstat does not follow the
        // link, so its success means the name itself exists.
        if (error == ENOENT && ::lstat(path.c_str(), &st) == 0)
            return Fail(Status::Unusable, "a link to a file that does not exist");
        return Fail(error == ENOENT ? Status::Missing : Status::Unusable, std::strerror(error));
    }
    DataFileText result;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result = Fail(Status::Unusable, std::strerror(errno));
    } else if (S_ISDIR(st.st_mode)) {
        result = Fail(Status::Unusable, "a folder, not a file");
    } else if (!S_ISREG(st.st_mode)) {
        result = Fail(Status::Unusable, "not a regular file");
    } else {
        const std::string tooLarge = "larger than " + std::to_string(limit) + " bytes";
        if (static_cast<std::size_t>(st.st_size) > limit) {
            result = Fail(Status::TooLarge, tooLarge);
        } else {
            // One byte past the limit tells a file that grew since fstat.
            std::string text(std::min(limit + 1, static_cast<std::size_t>(st.st_size) + 4096),
                             '\0');
            std::size_t got = 0;
            for (;;) {
                // Doubles a full buffer, but never past limit + 1. With a limit of 10000 and a
                // 100-byte file that keeps growing, the sizes are 4196, 8392 and 10001. A read
                // therefore always has room, and its 0 can only mean end of file.
                if (got == text.size()) text.resize(std::min(limit + 1, 2 * text.size()));
                const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
                // A signal interrupted the read before any data came; nothing is lost by trying
                // again.
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    result = Fail(Status::Unusable, std::strerror(errno));
                    break;
                }
                got += static_cast<std::size_t>(n);
                if (got > limit) {
                    result = Fail(Status::TooLarge, tooLarge);
                    break;
                }
                if (n == 0) {
                    text.resize(got);
                    result.status = Status::Read;
                    result.text = std::move(text);
                    break;
                }
            }
        }
    }
    ::close(fd);
    return result;
}

bool MakeFolders(const std::string& path, mode_t mode) {
    mode &= ~static_cast<mode_t>(S_IWOTH);
    std::size_t end = 0;
    while (end != std::string::npos) {
        // Searching from end + 1 steps over a leading slash: "/a/b" yields "/a", then "/a/b".
        // Doubled or trailing slashes yield a name ending in a slash, which is skipped.
        end = path.find('/', end + 1);
        const std::string folder = path.substr(0, end);
        if (folder.empty() || folder.back() == '/') continue;
        if (::mkdir(folder.c_str(), mode) == 0) continue;
        // An existing name is fine only if it is a folder; stat follows links, so a link to a
        // folder passes.
        if (errno != EEXIST) return false;
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0) return false;
        if (!S_ISDIR(st.st_mode)) {
            // stat succeeded, so errno must be set by hand to give the caller the real reason.
            errno = ENOTDIR;
            return false;
        }
    }
    return true;
}

}  // namespace ui
