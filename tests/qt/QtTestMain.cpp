// The GUI tests run under the offscreen platform unless told otherwise.

#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <csignal>
#include <cstdlib>

#include "ui/qt/Look.h"

namespace {

// This runs as a signal handler, so it uses only write and _exit, which are async-signal-safe.
void Watchdog(int) {
    const char text[] = "\nwatchdog: the test did not finish in time\n";
    (void)!write(STDERR_FILENO, text, sizeof text - 1);
    _exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Without a handler, SIGALRM would end the process without this message.
    std::signal(SIGALRM, Watchdog);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ui::qt::Look::Apply(app);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
