#pragma once

// Data files in the shapes that must not hang or fool a reader: a FIFO, a link
// to nothing, a link in a loop, and a file past its reader's limit.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

enum class OddFile { Fifo, DanglingLink, LoopingLink, TooLarge };

inline constexpr OddFile kOddFiles[] = {OddFile::Fifo, OddFile::DanglingLink, OddFile::LoopingLink,
                                        OddFile::TooLarge};

struct OddFileWords {
    const char* name;   // for test names
    const char* fault;  // a part of what the reader must say of the file
};

inline OddFileWords Words(OddFile kind) {
    constexpr OddFileWords words[] = {
        {"Fifo", "not a regular file"},
        {"DanglingLink", "a link to a file that does not exist"},
        {"LoopingLink", "Too many levels of symbolic links"},
        {"TooLarge", "larger than"},
    };
    return words[static_cast<int>(kind)];
}
inline const char* OddFileName(OddFile kind) { return Words(kind).name; }
inline const char* OddFileFault(OddFile kind) { return Words(kind).fault; }

// Makes `path` in the shape `kind`; a file too large gets `text`, then
// `filler` (by default `text` again) over and over until it holds more than
// `limit` bytes.
inline void MakeOddFile(const std::string& path, OddFile kind, const std::string& text = "",
                        std::size_t limit = 0, std::string filler = "") {
    std::filesystem::remove(path);
    switch (kind) {
        case OddFile::Fifo:
            ::mkfifo(path.c_str(), 0644);
            break;
        case OddFile::DanglingLink:
            std::filesystem::create_symlink("/nonexistent-share-of-quelmara/file", path);
            break;
        case OddFile::LoopingLink:
            std::filesystem::create_symlink(std::filesystem::path(path).filename(), path);
            break;
        case OddFile::TooLarge: {
            if (filler.empty()) filler = text;
            std::ofstream out(path, std::ios::binary);
            out << text;
            for (std::size_t n = text.size(); n <= limit; n += filler.size()) out << filler;
            break;
        }
    }
}

// Should a reader wait on the FIFO at `path` for longer than `limit`, opens
// and closes its writing end, so that the reader sees an empty file and the
// test fails rather than hangs.
class FifoRelease {
public:
    explicit FifoRelease(std::string path, std::chrono::seconds limit = std::chrono::seconds(3))
        : thread_([this, path = std::move(path), limit] {
              std::unique_lock lock(mutex_);
              if (done_cv_.wait_for(lock, limit, [this] { return done_; })) return;
              const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0) ::close(fd);
          }) {}
    ~FifoRelease() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_one();
        thread_.join();
    }
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace testing_support
