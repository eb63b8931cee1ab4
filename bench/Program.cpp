/*
 * Runs the whole program inside a benchmark process, works it as an operator would and measures
 * what it costs. The constructor prepares a temporary working directory and connects the services
 * to the single engine, so a QApplication must exist before it. Run queues the script and stays in
 * QuelmaraMain until the script has ended and asked to quit. The operator steps use the handles in
 * Panels and belong inside that script, with Enter first. A refused step ends the process, and the
 * free functions at the end read times and memory and print the results.
 */
#include "bench/Program.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <array>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/Startup.h"
#include "core/Quelmara.h"
#include "plant/PlantLink.h"
#include "ui/qt/ControlImageWriter.h"
#include "ui/qt/FrontEnd.h"
#include "ui/qt/Look.h"
#include "ui/qt/OperatorInput.h"
#include "ui/qt/QtDriver.h"

namespace bench {
namespace {

// chartPanel is a pointer to a member, not a handle: the table is built at compile time, and the
// handle is read from Panels at the moment of use.
struct TankControls {
    int duration, treatmentSwitch, chartSwitch, chart;
    const char *openChart, *closeChart;
    int PanelHandles::*chartPanel;
};

constexpr std::array<TankControls, kTanks> kTank = {{
    {MAINPANEL_DURATION_T1, MAINPANEL_SWITCH_T1, GRAPHPANELT1_CHARTSWITCH, GRAPHPANELT1_CHART,
     "Open_Graph_Window_T1", "Close_GraphT1_Window", &PanelHandles::hGraphPanelT1},
    {MAINPANEL_DURATION_T2, MAINPANEL_SWITCH_T2, GRAPHPANELT2_CHARTSWITCH, GRAPHPANELT2_CHART,
     "Open_Graph_Window_T2", "Close_GraphT2_Window", &PanelHandles::hGraphPanelT2},
    {MAINPANEL_DURATION_T3, MAINPANEL_SWITCH_T3, GRAPHPANELT3_CHARTSWITCH, GRAPHPANELT3_CHART,
     "Open_Graph_Window_T3", "Close_GraphT3_Window", &PanelHandles::hGraphPanelT3},
    {MAINPANEL_DURATION_T4, MAINPANEL_SWITCH_T4, GRAPHPANELT4_CHARTSWITCH, GRAPHPANELT4_CHART,
     "Open_Graph_Window_T4", "Close_GraphT4_Window", &PanelHandles::hGraphPanelT4},
    {MAINPANEL_DURATION_T5, MAINPANEL_SWITCH_T5, GRAPHPANELT5_CHARTSWITCH, GRAPHPANELT5_CHART,
     "Open_Graph_Window_T5", "Close_GraphT5_Window", &PanelHandles::hGraphPanelT5},
    {MAINPANEL_DURATION_T6, MAINPANEL_SWITCH_T6, GRAPHPANELT6_CHARTSWITCH, GRAPHPANELT6_CHART,
     "Open_Graph_Window_T6", "Close_GraphT6_Window", &PanelHandles::hGraphPanelT6},
}};

// One value serves twice: the install script receives it as QM_START_CODE and Enter types it on
// the start panel, so the two agree.
constexpr int kStartCode = 1234;

// std::exit ends the process from any depth of the script, so no figure is printed for a program
// that was only partly started.
void Check(bool done, const char* what) {
    if (done) return;
    std::fprintf(stderr, "benchmark: the program refused: %s\n", what);
    std::exit(1);
}

// The button is looked up by the name of its callback, which also serves as the error text when
// the button is missing or refuses the press.
void PressButton(const char* callback) {
    const auto [panel, control] = ui::Engine::Get().FindButton(callback);
    Check(panel != nullptr && control != nullptr, callback);
    Check(ui::qt::OperatorInput::Press(panel->handle, control->def->number), callback);
}

}  // namespace

// home_ is taken before the directory changes below, because the destructor goes back to it.
Program::Program(ui::Clock& clock, ui::VirtualClock* virtualClock)
    : clock_(clock), virtual_(virtualClock), home_(std::filesystem::current_path()) {
    // As main sets up the application.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    ui::qt::Look::Apply(*qApp);
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qm-bench-XXXXXX";
    Check(mkdtemp(pattern) != nullptr, "a working directory");
    dir_ = pattern;
    // The data files an installation starts with, made as the run command makes them.
    const std::string install = "QM_START_CODE=" + std::to_string(kStartCode) +
                                " bash '" QUELMARA_SOURCE_DIR "/scripts/install-data.sh' '" +
                                dir_.string() + "' >/dev/null";
    Check(std::system(install.c_str()) == 0, "the installation's data files");
    std::filesystem::current_path(dir_);

    ui::Engine& engine = ui::Engine::Get();
    // Members are destroyed in reverse order of declaration, so the image writer goes before the
    // front end it points to, and the driver goes last.
    driver_ = std::make_unique<ui::qt::QtDriver>(engine);
    front_ = std::make_unique<ui::qt::FrontEnd>();
    images_ = std::make_unique<ui::qt::ControlImageWriter>(front_.get());
    engine.SetClock(&clock_);
    engine.SetDriver(driver_.get());
    engine.SetPrinter(&printer_);
    engine.SetBeeper(&beeper_);
    engine.SetPopups(&popups_);
    engine.SetImages(images_.get());
    engine.SetDataDir(QUELMARA_DATA_DIR);
    RegisterQuelmaraCallbacks();
}

Program::~Program() {
    ui::Engine& engine = ui::Engine::Get();
    // The engine lets go of the driver and the image writer while both still exist; their owners
    // destroy them after this body.
    engine.SetDriver(nullptr);
    engine.SetImages(nullptr);
    // Leaves the temporary directory before deleting it. The error_code overload below keeps a
    // failed removal from throwing out of a destructor.
    std::filesystem::current_path(home_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

int Program::Run(std::function<void()> script) {
    plant::StartPlantLink();
    // Queued before QuelmaraMain starts the loop. The posted call only sets a zero timer and
    // returns, so the script, which may run a nested loop in Wait, starts from Qt's loop and not
    // from within the engine's posted work.
    ui::Engine::Get().Post([script] {
        QTimer::singleShot(0, [script] {
            script();
            ui::QuitUserInterface(0);
        });
    });
    const int status = QuelmaraMain(0, nullptr);
    plant::StopPlantLink();
    return status;
}

void Program::Enter() {
    Check(ui::qt::OperatorInput::Commit(Panels.hStartPanel, STARTPANEL_CODE, kStartCode),
          "the start code");
    PressButton("Enter_Main_Control_Window");
}

void Program::StartAllTanks(int minutes) {
    for (const TankControls& t : kTank) {
        Check(ui::qt::OperatorInput::Commit(Panels.hMainPanel, t.duration, minutes),
              "a treatment time");
        PressButton(t.openChart);
        // The chart panel is opened first, then its switch is set through the handle read from
        // Panels.
        Check(ui::qt::OperatorInput::Commit(Panels.*t.chartPanel, t.chartSwitch, 1),
              "a chart switch");
    }
    Wait(1.0);  // the treatment tick takes the times that the start uses
    // A second pass over the tanks, so that a single wait serves all six durations.
    for (const TankControls& t : kTank)
        Check(ui::qt::OperatorInput::Commit(Panels.hMainPanel, t.treatmentSwitch, 1),
              "a treatment switch");
}

void Program::HideCharts() {
    for (const TankControls& t : kTank) PressButton(t.closeChart);
}

// Each call hands over five values together, and the number of calls is the chart's own
// points_per_screen: a chart set to 600 would get 600 calls.
void Program::FillCharts() {
    const double values[] = {150.0, 150.0, 120.0, 140.0, 115.0};
    for (const TankControls& t : kTank) {
        const int panel = Panels.*t.chartPanel;
        const ui::Panel* p = ui::Engine::Get().FindPanel(panel);
        Check(p != nullptr && p->Find(t.chart) != nullptr, "a chart");
        for (int i = 0; i < p->Find(t.chart)->def->points_per_screen; ++i)
            Check(ui::PlotStripChart(panel, t.chart, values, 5, 0, 0, ui::VAL_DOUBLE) == 0,
                  "a chart's points");
    }
}

void Program::Wait(double seconds) {
    // Virtual time passes without sleeping: 60 seconds become 60,000,000 µs on the clock. Then the
    // driver's pass and Qt's pending events run, so the drawing is done before the script goes on.
    if (virtual_ != nullptr) {
        ui::Engine::Get().AdvanceVirtualClock(
            *virtual_, std::chrono::microseconds(std::llround(seconds * 1e6)));
        driver_->AfterDispatch();
        QApplication::processEvents();
        return;
    }
    // A nested loop keeps the program's timers and drawing alive while the script waits. The
    // precise timer matters for the measured span, since a coarse one may be off by up to 5 %.
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(std::llround(seconds * 1e3)), Qt::PreciseTimer,
                       &loop, &QEventLoop::quit);
    loop.exec();
}

double ResidentMiB() {
    // The first two fields of statm count pages: total size, then resident. With pages of 4096
    // bytes, 17920 resident pages give 70 MiB.
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

double CpuSeconds() {
    // RUSAGE_SELF leaves out child processes, so the install script run by the constructor is not
    // counted.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

double CpuSecondsOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // After the command's name (in parentheses, it may hold spaces): fields 3 on.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    // Skips the eleven fields 3 to 13, which leaves 14 and 15, user and system time in clock
    // ticks. At 100 ticks a second, 250 and 50 make 3.0 s.
    for (int field = 3; field < 14; ++field) fields >> skip;
    double user = 0.0, system = 0.0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Row(const std::string& measure, const std::string& figure, const std::string& baseline,
         const std::string& ratio, const std::string& target, std::optional<bool> met) {
    // `met` has three states: no value prints "-", for a figure without a target, while true and
    // false print MET and MISSED.
    std::printf("row: %s | %s | %s | %s | %s | %s\n", measure.c_str(), figure.c_str(),
                baseline.empty() ? "-" : baseline.c_str(), ratio.empty() ? "-" : ratio.c_str(),
                target.empty() ? "-" : target.c_str(),
                !met   ? "-"
                : *met ? "MET"
                       : "MISSED");
    // Output to a pipe is buffered in blocks; the flush passes each row on at once.
    std::fflush(stdout);
}

// The steady clock does not follow changes of the wall clock. Its zero point is arbitrary, so only
// differences between two calls mean anything.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace bench
