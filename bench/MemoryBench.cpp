// qm-bench-memory [HOUR DAY]: resident memory of the program with its six chart
// windows shown, after HOUR (3600) points on every chart and after DAY (86400),
// on a virtual clock moved on as fast as the program plots: a tick a second,
// and Qt's events (the drawing) after each simulated minute.

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/Program.h"
#include "core/Quelmara.h"

namespace {

std::int64_t ChartPoints() {
    ui::Panel* panel = ui::Engine::Get().FindPanel(Panels.hGraphPanelT1);
    return panel->Find(GRAPHPANELT1_CHART)->chart.total_points;
}

// Up to a simulated minute of points, then Qt processes its events and draws.
double Step(std::int64_t until) {
    return static_cast<double>(std::min<std::int64_t>(60, until - ChartPoints()));
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::int64_t hour = argc > 2 ? std::atoll(argv[1]) : 3600;
    const std::int64_t day = argc > 2 ? std::atoll(argv[2]) : 86400;
    if (hour <= 0 || day <= hour) {
        std::fprintf(stderr, "usage: %s [HOUR DAY], HOUR < DAY\n", argv[0]);
        return 2;
    }
    ui::SystemClock system;
    ui::VirtualClock clock(std::chrono::floor<std::chrono::seconds>(system.WallNow()));
    bench::Program program(clock, &clock);
    double first = 0.0, last = 0.0;
    const double start = bench::Now();
    program.Run([&] {
        program.Enter();
        program.StartAllTanks(999);
        while (ChartPoints() < hour) program.Wait(Step(hour));
        first = bench::ResidentMiB();
        while (ChartPoints() < day) program.Wait(Step(day));
        last = bench::ResidentMiB();
    });
    const double growth = 100.0 * (last - first) / first;
    std::printf(
        "memory: resident %.1f MiB after %lld points a chart, %.1f MiB after %lld (%+.1f %%, "
        "target: within 5 %%) %s [%.0f s]\n",
        first, static_cast<long long>(hour), last, static_cast<long long>(day), growth,
        growth <= 5.0 && growth >= -5.0 ? "MET" : "MISSED", bench::Now() - start);
    // As much as the program took with Qt Charts (70.7 MiB after a day), and flat.
    constexpr double kBefore = 70.7;
    char figure[96];
    std::snprintf(figure, sizeof figure,
                  "%.1f MiB after %lld points, %.1f MiB after %lld (%+.1f %%)", first,
                  static_cast<long long>(hour), last, static_cast<long long>(day), growth);
    bench::Row("resident memory, six charts shown, a simulated hour and day", figure, "", "",
               "no more than 70.7 MiB, within 5 % from hour to day",
               last <= kBefore && growth <= 5.0 && growth >= -5.0);
    return 0;
}
