// The program's entry: the Qt front end, the real clock and services around
// the system's start-up, with the plant link beside the event loop.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/Startup.h"
#include "control/Control.h"
#include "core/Quelmara.h"
#include "plant/PlantLink.h"
#include "records/Records.h"
#include "ui/DataDir.h"
#include "ui/Engine.h"
#include "ui/qt/ControlImageWriter.h"
#include "ui/qt/FrontEnd.h"
#include "ui/qt/Look.h"
#include "ui/qt/QtBeeper.h"
#include "ui/qt/QtDriver.h"
#include "ui/qt/QtPopups.h"
#include "ui/qt/QtPrinter.h"

namespace {

// The write end of the pipe that carries a signal into the event loop.
int quitPipeWrite = -1;

extern "C" void OnQuitSignal(int) {
    // Only async-signal-safe work here; the loop does the rest.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(quitPipeWrite, &byte, 1);
    errno = saved;
}

// SIGTERM, SIGINT and SIGHUP (shutdown, Ctrl+C, logout) become a quit request
// in the event loop, so the program ends by the same road as End_Program and
// saves what it saves there. SIGKILL cannot be caught.
std::unique_ptr<QSocketNotifier> QuitOnSignals() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "quit signals: no pipe (%s); a signal ends the program at once\n",
                     std::strerror(errno));
        return nullptr;
    }
    quitPipeWrite = fds[1];
    auto notifier = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [fd = fds[0]] {
        char bytes[64];
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
        ui::Engine::Get().Post([] { ui::QuitUserInterface(0); });
        // A message popup waits for the operator in a loop of its own: take it
        // as acknowledged, or the quit would wait for someone to come.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal ignored by whoever started the program (nohup, a
        // background job of a shell) stays ignored.
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
    return notifier;
}

// A link that says nothing of it leaves the controllers their own ride-through.
std::chrono::milliseconds RideThrough(const ui::Result<plant::LinkSettings>& link) {
    const auto* modbus = link ? std::get_if<plant::ModbusSettings>(&link.value().link) : nullptr;
    return modbus != nullptr && modbus->ride_through ? *modbus->ride_through
                                                     : control::kDefaultRideThrough;
}

// Qt ends the program with exit(1) when its connection to the display breaks
// (a logout, a stopped or crashed X server), from inside the event loop, so
// the end of main never comes. It says so first; the table is saved then, while
// everything still stands, drawn from its contents without the display.
QtMessageHandler qtMessages = nullptr;

void SaveOnLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (qtMessages != nullptr) qtMessages(type, context, text);
    static bool saved = false;
    ui::Engine& engine = ui::Engine::Get();
    if (saved || !engine.Running() || !text.startsWith("The X11 connection broke")) return;
    saved = true;
    std::fprintf(stderr, "The display was lost: the table is saved and the program ends\n");
    engine.SetPopups(nullptr);  // a message could be neither shown nor answered
    SaveTableAtExit();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication takes the desktop's locale; the files, table and reports
    // write numbers with a decimal point wherever the plant is.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Quelmara");
    QApplication::setQuitOnLastWindowClosed(false);  // only End_Program ends the program
    ui::qt::Look::Apply(app);

    ui::Engine& engine = ui::Engine::Get();
    ui::SystemClock clock;
    ui::qt::QtDriver driver(engine);
    ui::qt::QtPrinter printer;
    ui::qt::QtBeeper beeper;
    ui::qt::QtPopups popups;
    ui::qt::FrontEnd front;
    ui::qt::ControlImageWriter images(&front);
    engine.SetClock(&clock);
    engine.SetDriver(&driver);
    engine.SetPrinter(&printer);
    engine.SetBeeper(&beeper);
    engine.SetPopups(&popups);
    engine.SetImages(&images);
    engine.SetDataDir(ui::FindDataDir(QCoreApplication::applicationDirPath().toStdString()));
    RegisterQuelmaraCallbacks();
    const auto quitSignals = QuitOnSignals();
    qtMessages = qInstallMessageHandler(SaveOnLostDisplay);

    const auto link = plant::LoadLinkSettings(plant::kLinkSettingsFile);
    control::SetRideThrough(RideThrough(link));
    plant::StartPlantLink(link);
    const int status = QuelmaraMain(argc, argv);
    plant::StopPlantLink();

    engine.SetDriver(nullptr);
    engine.SetImages(nullptr);
    engine.SetPopups(nullptr);
    engine.SetBeeper(nullptr);
    engine.SetPrinter(nullptr);
    return status;
}
