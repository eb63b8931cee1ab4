// qm-scenario: runs scenario files against the real program on a virtual clock.
// Each file runs in a child process of its own, in a fresh temporary working
// directory, so that no state leaks from one file to the next.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/scenario/Images.h"
#include "tools/scenario/Runner.h"

namespace {

// Parses each scenario in the parent, runs it in a forked child and adds up the counts that come
// back over a pipe. The child points its standard output and standard error at temporary files
// before the runner starts, so failure lines travel through a saved copy of the real output. The
// parent waits for one child to end before it forks the next, so reports keep the order of the
// command line.
constexpr unsigned kWatchdogSeconds = 600;  // a file that hangs fails instead

struct Options {
    std::optional<std::string> panelFile;
    std::vector<std::string> files;
};

// Runs in the child: returns its counts through `out`.
int RunChild(const std::string& file, const std::vector<scenario::Step>& steps,
             const Options& options, const std::string& errors, int out) {
    // Set here because a forked child does not inherit a pending alarm. Unhandled, SIGALRM ends
    // the child, and the parent reports that signal as a failure.
    alarm(kWatchdogSeconds);
    char dir[] = "/tmp/qm-scenario-XXXXXX";
    char console[] = "/tmp/qm-console-XXXXXX";
    const int consoleFd = mkstemp(console);
    if (mkdtemp(dir) == nullptr || consoleFd < 0 || chdir(dir) != 0) {
        std::fprintf(stderr, "%s: cannot make a working directory: %s\n", file.c_str(),
                     std::strerror(errno));
        return 1;
    }
    // The program's standard output goes to the capture file; reports go to ours.
    std::fflush(stdout);
    // The copy must be taken before dup2 replaces descriptor 1, or the way to the real output
    // would be lost.
    const int reportFd = dup(STDOUT_FILENO);
    dup2(consoleFd, STDOUT_FILENO);
    std::FILE* report = fdopen(reportFd, "w");
    // Its standard error too; the parent passes it on, even after a crash.
    std::fflush(stderr);
    const int errorsFd = ::open(errors.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (errorsFd >= 0) {
        dup2(errorsFd, STDERR_FILENO);
        close(errorsFd);
    }

    scenario::Runner runner(file, steps, report, console, errors, options.panelFile);
    const scenario::Counts counts = runner.Run(scenario::ScenarioImages());
    // The child leaves through _exit, which flushes no stdio buffers, so failure lines still held
    // here would vanish.
    std::fflush(report);
    std::fflush(stderr);

    const long result[2] = {counts.passed, counts.failed};
    // Sent before the cleanup, so a directory that cannot be removed does not cost the file its
    // counts.
    if (write(out, result, sizeof result) != static_cast<ssize_t>(sizeof result)) return 1;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::remove(console, ec);
    return 0;
}

// Copies what the program wrote on standard error to ours, then removes it.
void PassOn(const char* errors) {
    {
        std::ifstream captured(errors, std::ios::binary);
        // Inserting an empty stream buffer would set failbit on cerr and silence whatever later
        // files write there.
        if (captured.peek() != std::ifstream::traits_type::eof())
            std::cerr << captured.rdbuf() << std::flush;
    }
    std::error_code ec;
    std::filesystem::remove(errors, ec);
}

std::string Usage() {
    std::string text = "usage: qm-scenario [--panel-file PATH] FILE.scn...\nsteps:\n";
    std::istringstream steps(scenario::Runner::StepUsage());
    for (std::string line; std::getline(steps, line);) text += "  " + line + "\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--panel-file" && i + 1 < argc) {
            // Made absolute because the child changes directory before the runner gets the path.
            options.panelFile = std::filesystem::absolute(argv[++i]).string();
        } else if (arg == "--help") {
            std::cout << Usage();
            return 0;
        } else if (arg.rfind("--", 0) == 0) {
            // Also reached by --panel-file as the last argument, since it has no value to take.
            std::cerr << Usage();
            return 2;
        } else {
            options.files.push_back(arg);
        }
    }
    if (options.files.empty()) {
        std::cerr << Usage();
        return 2;
    }

    long passed = 0, failed = 0;
    for (const std::string& file : options.files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::printf("%s: cannot read the file\n", file.c_str());
            ++failed;
            continue;
        }
        std::ostringstream content;
        content << in.rdbuf();
        const auto steps = scenario::ParseScript(content.str());

        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            std::perror("pipe");
            return 1;
        }
        char errors[] = "/tmp/qm-errors-XXXXXX";
        const int errorsFd = mkstemp(errors);
        if (errorsFd < 0) {
            std::perror("mkstemp");
            return 1;
        }
        close(errorsFd);
        // Text still buffered at the fork would exist in both processes and be printed twice.
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            _exit(RunChild(file, steps, options, errors, pipeFds[1]));
        }
        // While the parent held this end open, read would never see end of file from a child that
        // died without writing.
        close(pipeFds[1]);
        long result[2] = {0, 0};
        const ssize_t got = read(pipeFds[0], result, sizeof result);
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        PassOn(errors);
        if (got == static_cast<ssize_t>(sizeof result)) {
            passed += result[0];
            failed += result[1];
        } else {
            // A run that dies counts as one failure, whatever its steps had reached: after 5
            // passed steps and a crash, the totals gain 0 passed and 1 failed.
            ++failed;
            if (WIFSIGNALED(status))
                std::printf("%s: the run ended by signal %d (%s)\n", file.c_str(), WTERMSIG(status),
                            strsignal(WTERMSIG(status)));
            else
                std::printf("%s: the run ended without a result (status %d)\n", file.c_str(),
                            WEXITSTATUS(status));
        }
        std::fflush(stdout);
    }
    std::printf("%ld passed, %ld failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
