#pragma once

// The real program for the front end's benchmarks: wired as app/main.cpp wires
// it (Qt front end and driver, the simulated plant), on a clock of the
// benchmark's choice, in a fresh working directory with an installation's data
// files. Printer, beeper and popups are the recording ones: a message box
// would wait for an operator who is not there.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/Engine.h"
#include "ui/Services.h"

namespace ui::qt {
class ControlImageWriter;
class FrontEnd;
class QtDriver;
}  // namespace ui::qt

namespace bench {

class Program {
public:
    // `virtualClock`, when given, is the clock the program runs on and Wait moves it.
    explicit Program(ui::Clock& clock, ui::VirtualClock* virtualClock = nullptr);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs the program; `script` runs on its event loop once it has started,
    // and the program ends when the script returns.
    int Run(std::function<void()> script);

    // Operator steps, through the road the widgets take.
    void Enter();
    // A treatment of `minutes` on every tank, each chart switched on and shown.
    void StartAllTanks(int minutes);
    // A screenful of points on every chart at once: the charts as they are
    // from ten minutes after the start on, each new point scrolling a full screen.
    void FillCharts();
    // Closes the six chart windows; the charts go on receiving points.
    void HideCharts();
    // Lets `seconds` pass: real time on the event loop, or the virtual clock moved on.
    void Wait(double seconds);

    ui::qt::FrontEnd& Front() { return *front_; }

private:
    ui::Clock& clock_;
    ui::VirtualClock* virtual_;
    std::filesystem::path home_, dir_;
    ui::RecordingPrinter printer_;
    ui::CountingBeeper beeper_;
    ui::RecordingPopups popups_;
    std::unique_ptr<ui::qt::QtDriver> driver_;
    std::unique_ptr<ui::qt::FrontEnd> front_;
    std::unique_ptr<ui::qt::ControlImageWriter> images_;
};

// Resident memory of this process, MiB.
double ResidentMiB();
// CPU time (user and system, all threads) of this process, seconds.
double CpuSeconds();
// Monotonic time, seconds.
double Now();
// CPU time (user and system) of another process, seconds, from /proc.
double CpuSecondsOf(long pid);

// One line of scripts/bench.sh's table: "row: measure | figure | baseline |
// ratio | target | MET or MISSED" (empty cells, and a figure with no target, as "-").
void Row(const std::string& measure, const std::string& figure, const std::string& baseline,
         const std::string& ratio, const std::string& target, std::optional<bool> met);

}  // namespace bench
