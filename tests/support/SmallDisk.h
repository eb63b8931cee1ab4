#pragma once

// A small disk of a test's own, to fill up: a tmpfs mounted on a folder and
// unmounted at the end. Mounting needs the right to (root); Mount() says why
// not otherwise, for the test to skip with.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class SmallDisk {
public:
    explicit SmallDisk(std::filesystem::path at, std::size_t bytes = 256 * 1024)
        : at_(std::move(at)), bytes_(bytes) {}
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when mounted, else why it could not be.
    std::string Mount() {
        std::error_code ec;
        std::filesystem::create_directories(at_, ec);
        const std::string options = "size=" + std::to_string(bytes_) + ",mode=0755";
        if (::mount("qm-small-disk", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) !=
            0)
            return std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
        mounted_ = true;
        return {};
    }

    // Takes all the free room but about `room` bytes (in whole pages) with a
    // file of its own.
    void Fill(std::size_t room = 0) {
        Free();
        const int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const std::vector<char> page(4096, 'x');
        off_t written = 0;
        for (;;) {
            const ssize_t n = ::write(fd, page.data(), page.size());
            if (n <= 0) break;
            written += n;
        }
        const auto keep = static_cast<off_t>(room + page.size() - 1) / 4096 * 4096;
        [[maybe_unused]] const int cut = ::ftruncate(fd, written > keep ? written - keep : 0);
        ::close(fd);
    }
    void Free() { ::unlink(Filler().c_str()); }

    const std::filesystem::path& Path() const { return at_; }

private:
    std::filesystem::path Filler() const { return at_ / ".filler"; }

    std::filesystem::path at_;
    std::size_t bytes_;
    bool mounted_ = false;
};

}  // namespace testing_support
