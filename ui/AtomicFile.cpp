#include "ui/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace ui {
namespace {

ui::Error Fault(const std::string& what, const std::string& path) {
    return ui::Error{what + " " + path + ": " + std::strerror(errno), errno};
}

// The mode to give the new file, or empty to let fopen's default stand.
std::optional<mode_t> ModeFor(const std::string& path, mode_t mode) {
    if (mode != kKeepMode) return mode;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    return std::nullopt;
}

// The folder of `path`, for syncing the rename.
std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a link at `path` leads to, or `path` itself when it is no link.
ui::Result<void> FollowLink(const std::string& path, std::string& target) {
    struct stat st {};
    target = path;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return Fault("cannot follow the link", path);
    target = real;
    std::free(real);
    return {};
}

bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

ui::Result<void> ReplaceFile(const std::string& named, std::string_view content, mode_t mode) {
    // A file kept elsewhere through a link keeps its link: its target is
    // replaced, through a temporary file beside it.
    std::string path;
    if (ui::Result<void> followed = FollowLink(named, path); !followed) return followed;
    const std::string temp = path + ".new";
    const std::optional<mode_t> finalMode = ModeFor(path, mode);
    // A file that could not be opened for writing in place is not replaced
    // behind its owner's back: a read-only file stays as it is.
    const int probe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe >= 0)
        ::close(probe);
    else if (errno == EACCES || errno == EPERM || errno == EROFS)
        return Fault("cannot open", path);
    // A temporary file left by an earlier failure goes first, and the new one
    // is made afresh, so neither its old mode nor a link planted in its place
    // can carry over.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return Fault("cannot remove", temp);
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, finalMode.value_or(0666));
    if (fd < 0) return Fault("cannot create", temp);

    std::optional<ui::Error> fault;
    // The umask may have narrowed the mode asked for; set it before any byte lands.
    if (finalMode && ::fchmod(fd, *finalMode) != 0)
        fault = Fault("cannot set the mode of", temp);
    else if (!WriteAll(fd, content))
        fault = Fault("cannot write", temp);
    else if (::fsync(fd) != 0)
        fault = Fault("cannot flush", temp);
    if (::close(fd) != 0 && !fault) fault = Fault("cannot close", temp);
    if (!fault && std::rename(temp.c_str(), path.c_str()) != 0)
        fault = Fault("cannot replace", path);
    if (fault) {
        ::unlink(temp.c_str());
        return *fault;
    }
    // The rename itself is durable once the folder is synced; a failure here
    // leaves a whole file either way, so it is not reported.
    const int dir = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace ui
