#pragma once

// What the desktop-service tests ask of the files they make: their modes
// (TempFolder::Mode), with the umask set for one test, and what a
// command-line tool says of them.

#include <sys/stat.h>

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace qt_testing {

// Runs a tool and returns its standard output, or empty when it cannot run.
inline std::optional<QString> Tool(const QString& program, const QStringList& args) {
    if (!testing_support::OnPath(program.toStdString())) return std::nullopt;
    std::vector<std::string> argv{program.toStdString()};
    for (const QString& a : args) argv.push_back(a.toStdString());
    const testing_support::Finished run =
        testing_support::Run(argv, {.errors = testing_support::Stream::Dropped});
    if (run.status != 0) return QString();
    return QString::fromStdString(run.output);
}

// The umask of the process, set for one test.
class Umask {
public:
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t saved_;
};

}  // namespace qt_testing
