#pragma once

// A program started and ended by a test: by default its standard output is
// read line by line, its standard input is a pipe, and it is killed when the
// test is done. `Run` runs one to its end and returns what it wrote.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

// Whether `program` is found on PATH, for tests that need an optional tool.
inline bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    for (std::string_view rest = path != nullptr ? path : ""; !rest.empty();) {
        const std::string_view folder = rest.substr(0, rest.find(':'));
        rest.remove_prefix(std::min(rest.size(), folder.size() + 1));
        if (::access((std::string(folder) + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Where a child's standard output or error goes.
enum class Stream {
    Piped,    // to the test, read with ReadLine/ReadAll; errors join the output
    Shown,    // to the test's own
    Dropped,  // to /dev/null
};

struct ChildOptions {
    std::vector<std::string> environment = {};  // "NAME=value", over the test's own
    Stream output = Stream::Piped;
    Stream errors = Stream::Shown;
    std::vector<int> keep = {};  // descriptors it keeps besides 0, 1 and 2
    bool endsWithTest = false;   // killed when the test ends, however it ends
};

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment = {})
        : ChildProcess(argv, ChildOptions{.environment = environment}) {}

    ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
        if (argv.empty()) return;
        // Everything the child needs is made before the fork: after it, in a
        // test with threads, only plain system calls are safe.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> env;
        for (const std::string& e : options.environment)
            env.push_back(const_cast<char*>(e.c_str()));
        for (char** e = environ; *e != nullptr; ++e)
            if (!Overridden(*e, options.environment)) env.push_back(*e);
        env.push_back(nullptr);

        int out[2] = {-1, -1}, in[2] = {-1, -1}, failed[2] = {-1, -1};
        const bool piped = options.output == Stream::Piped || options.errors == Stream::Piped;
        if ((piped && ::pipe2(out, O_CLOEXEC) != 0) || ::pipe2(in, O_CLOEXEC) != 0 ||
            ::pipe2(failed, O_CLOEXEC) != 0) {
            for (int fd : {out[0], out[1], in[0], in[1], failed[0]})
                if (fd >= 0) ::close(fd);
            return;
        }
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (options.endsWithTest &&
                (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent))
                ::_exit(127);
            auto to = [&](Stream s, int fd) {
                const int from = s == Stream::Piped ? out[1] : s == Stream::Dropped ? null : fd;
                if (from != fd && ::dup2(from, fd) < 0) ::_exit(127);
            };
            ::dup2(in[0], 0);
            to(options.output, 1);
            to(options.errors, 2);
            // Nothing else of the test's leaks into the child.
            ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            for (int fd : options.keep) ::fcntl(fd, F_SETFD, 0);
            ::execvpe(args[0], args.data(), env.data());
            const int error = errno;
            (void)!::write(failed[1], &error, sizeof error);
            ::_exit(127);
        }
        for (int fd : {out[1], in[0], failed[1], null})
            if (fd >= 0) ::close(fd);
        out_ = out[0];
        in_ = in[1];
        if (pid < 0) {
            ::close(failed[0]);
            return;
        }
        pid_ = pid;
        // The error pipe closes on exec: bytes on it say the program did not start.
        int error = 0;
        ssize_t n;
        while ((n = ::read(failed[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        ::close(failed[0]);
        if (n > 0) {
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    ~ChildProcess() {
        Kill();
        if (out_ >= 0) ::close(out_);
        if (in_ >= 0) ::close(in_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // The next line of its output, or nothing when none came within `limit`.
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            if (!Read(deadline)) return std::nullopt;
        }
    }

    // All of its output up to its end, or nothing when it did not end within `limit`.
    std::optional<std::string> ReadAll(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (Read(deadline)) {
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::string all;
        all.swap(buffer_);
        return all;
    }

    // Its exit status once it has ended, within `limit`; a signal that ended
    // it gives 128 and its number, as in a shell.
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        if (pid_ <= 0) return status_;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return status_;
            }
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void Signal(int signal) {
        if (pid_ > 0) ::kill(pid_, signal);
    }

    // Asks it to end, and kills it when it has not within `grace`.
    void Stop(std::chrono::milliseconds grace) {
        Signal(SIGTERM);
        if (!Wait(grace)) Kill();
    }

    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    static bool Overridden(const char* entry, const std::vector<std::string>& environment) {
        const std::string_view name(entry, std::strcspn(entry, "="));
        for (const std::string& e : environment)
            if (e.compare(0, e.find('='), name) == 0) return true;
        return false;
    }

    // Appends what came before `deadline`; false at the deadline or its end.
    bool Read(std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || out_ < 0) return false;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
    int out_ = -1;
    int in_ = -1;
    std::string buffer_;
};

// What a program that was run to its end wrote, and how it ended.
struct Finished {
    std::optional<int> status;  // nothing: it did not start or end in time
    std::string output;
};

// Runs `argv` to its end, within `limit`; killed when it takes longer.
inline Finished Run(const std::vector<std::string>& argv, const ChildOptions& options = {},
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    ChildProcess child(argv, options);
    if (!child.Started()) return {};
    Finished done;
    if (options.output == Stream::Piped || options.errors == Stream::Piped) {
        std::optional<std::string> output = child.ReadAll(limit);
        if (!output) return {};
        done.output = std::move(*output);
    }
    done.status = child.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()));
    return done;
}

}  // namespace testing_support
