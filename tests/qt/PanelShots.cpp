// qm-panel-shots OUTDIR: runs the program's start-up with the Qt front end and
// the simulated plant, then shows each of the fifteen panels in turn and
// saves what the screen shows of it as OUTDIR/NN-PANEL.png (and the start
// screen as OUTDIR/00-start.png, the console with a chart and the alarm
// panels up as OUTDIR/16-console.png, and the configuration window over the
// alarms as OUTDIR/17-config-alarms.png). Run it under Xvfb with a window manager;
// scripts/screenshots.sh does.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "core/Quelmara.h"
#include "plant/PlantLink.h"
#include "ui/Engine.h"
#include "ui/qt/FrontEnd.h"
#include "ui/qt/Look.h"
#include "ui/qt/PanelWindow.h"
#include "ui/qt/QtDriver.h"
#include "ui/qt/QtPopups.h"
#include "ui/qt/QtPrinter.h"

namespace {

ui::Engine& E() { return ui::Engine::Get(); }

int Handle(const char* constant) {
    ui::Panel* p = E().FindPanelByConstant(constant);
    return p != nullptr ? p->handle : -1;
}

int Number(const char* panel, const std::string& constant) {
    ui::Panel* p = E().FindPanelByConstant(panel);
    ui::Control* c = p != nullptr ? p->FindByConstant(constant) : nullptr;
    return c != nullptr ? c->def->number : -1;
}

// What a few hours of a run leave behind: rows in the table, points on the
// charts, lamps that are lit. Values only, set as the system would set them.
void FillIllustration() {
    const int table = Handle("TABLEPANEL");
    const std::time_t start = ui::CurrentTime() - 3600;
    for (int row = 1; row <= 30; ++row) {
        const std::string time = ui::AscTime(start + row * 120);
        ui::SetTableCellVal(table, 3, ui::MakePoint(1, row), time);
        for (int col = 2; col <= 13; ++col) {
            char text[32];
            std::snprintf(text, sizeof text, "%8.1f", 150.0 + col + std::sin(row * 0.3 + col) * 4);
            ui::SetTableCellVal(table, 3, ui::MakePoint(col, row), text);
        }
    }
    for (int tank = 1; tank <= 6; ++tank) {
        const std::string panel = "GRAPHPANELT" + std::to_string(tank);
        const int h = Handle(panel.c_str());
        for (int i = 0; i < 700; ++i) {
            const double t = 70 + 80 * (1 - std::exp(-i / 150.0)) + std::sin(i / 9.0) * 0.8;
            const double sp = i < 350 ? 150.0 : 165.0;
            const double values[5] = {t, sp, 60.0, 100.0, 115 + (i % 100) / 50.0};
            ui::PlotStripChart(h, 3, values, 5, 0, 0, ui::VAL_DOUBLE);
        }
        ui::SetCtrlVal(h, Number(panel.c_str(), panel + "_CHARTSWITCH"), 1);
    }
    for (const char* panel : {"ALARMTMAXPANEL", "ALARMTMINPANEL", "ERRORTTPANEL"}) {
        for (int tank : {2, 5}) {
            const std::string led = std::string(panel) + "_LED_T" + std::to_string(tank);
            ui::SetCtrlVal(Handle(panel), Number(panel, led), 1);
        }
    }
}

// Freezes the state for the pictures: the control tick would hide the alarms.
void SuspendTimers() {
    for (const char* timer : {"MAINPANEL_TMCTIMER_A", "MAINPANEL_TMCTIMER_B",
                              "MAINPANEL_TREATTIMER", "MAINPANEL_LOGTIMER", "MAINPANEL_CLOCKTIMER"})
        ui::SetCtrlAttribute(Handle("MAINPANEL"), Number("MAINPANEL", timer), ui::ATTR_INTERVAL,
                             0.0);
}

// The whole screen, or one window with the frame that the window manager
// drew around it (scripts/screenshots.sh runs one).
bool Save(QWidget* window, const QString& path) {
    QPixmap shot;
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        const QRect area = window != nullptr ? window->frameGeometry() : screen->geometry();
        shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    }
    if ((shot.isNull() || shot.toImage().allGray()) && window != nullptr) shot = window->grab();
    const bool ok = shot.save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", path.toLocal8Bit().constData());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qm-panel-shots OUTDIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ui::qt::Look::Apply(app);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    ui::SystemClock clock;
    ui::qt::QtDriver driver(E());
    ui::qt::QtPrinter printer;
    ui::qt::QtPopups popups;
    ui::qt::FrontEnd front;
    E().SetClock(&clock);
    E().SetDriver(&driver);
    E().SetPrinter(&printer);
    E().SetPopups(&popups);
    E().SetDataDir(QUELMARA_DATA_DIR);
    RegisterQuelmaraCallbacks();

    int failures = 0;
    // The steps run one after the other on the loop, each after a pause.
    std::vector<std::pair<int, std::function<void()>>> steps;
    steps.emplace_back(2500, [&] { failures += Save(nullptr, out + "/00-start.png") ? 0 : 1; });
    steps.emplace_back(0, [&] {
        SuspendTimers();
        FillIllustration();
        ui::HidePanel(Handle("STARTPANEL"));
    });
    int index = 0;
    const char* order[] = {"MAINPANEL",    "STARTPANEL",     "TABLEPANEL",   "CONFIGPANEL",
                           "GRAPHPANELT1", "GRAPHPANELT2",   "GRAPHPANELT3", "GRAPHPANELT4",
                           "GRAPHPANELT5", "GRAPHPANELT6",   "ERRORTTPANEL", "ALARMTMAXPANEL",
                           "SPAREPANEL1",  "ALARMTMINPANEL", "SPAREPANEL2"};
    for (const char* constant : order) {
        const int n = ++index;
        steps.emplace_back(100, [constant] { ui::DisplayPanel(Handle(constant)); });
        steps.emplace_back(500, [&, constant, n] {
            const QString name =
                QStringLiteral("%1/%2-%3.png").arg(out).arg(n, 2, 10, QChar('0')).arg(constant);
            failures += Save(front.Window(Handle(constant)), name) ? 0 : 1;
            if (std::string(constant) != "MAINPANEL") ui::HidePanel(Handle(constant));
        });
    }
    // The console at work: a chart open, both alarms and the error panel up.
    steps.emplace_back(100, [] {
        for (const char* constant :
             {"GRAPHPANELT2", "ALARMTMAXPANEL", "ALARMTMINPANEL", "ERRORTTPANEL"})
            ui::DisplayPanel(Handle(constant));
    });
    steps.emplace_back(600, [&] { failures += Save(nullptr, out + "/16-console.png") ? 0 : 1; });
    // The configuration window open while the alarms are up: they stay in view.
    steps.emplace_back(0, [] {
        ui::HidePanel(Handle("GRAPHPANELT2"));
        ui::DisplayPanel(Handle("CONFIGPANEL"));
    });
    steps.emplace_back(600,
                       [&] { failures += Save(nullptr, out + "/17-config-alarms.png") ? 0 : 1; });
    steps.emplace_back(0, [] { ui::QuitUserInterface(0); });

    std::function<void(std::size_t)> next = [&](std::size_t i) {
        if (i >= steps.size()) return;
        QTimer::singleShot(steps[i].first, &app, [&, i] {
            steps[i].second();
            driver.AfterDispatch();
            next(i + 1);
        });
    };
    E().Post([&] { next(0); });
    // Stops a run that hangs instead of waiting for ever.
    QTimer::singleShot(60000, &app, [&] {
        std::fprintf(stderr, "qm-panel-shots: timed out\n");
        ++failures;
        ui::QuitUserInterface(0);
        driver.AfterDispatch();
    });

    plant::StartPlantLink();
    const int status = QuelmaraMain(argc, argv);
    plant::StopPlantLink();
    E().SetDriver(nullptr);
    return status != 0 ? status : (failures == 0 ? 0 : 1);
}
