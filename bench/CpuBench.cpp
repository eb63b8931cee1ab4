// qm-bench-cpu [--hidden] [--server PID] [SECONDS]: the CPU time of the
// program, all threads, with the six tanks treating and their six chart
// windows shown and plotting, over SECONDS (60) of real time once it has
// settled. --hidden: the chart windows closed, the charts still plotting (what
// the charts' drawing costs is the difference). --server PID: the X server the
// program shows on, whose CPU time over the same seconds is added.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/Program.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    double seconds = 60.0;
    bool hidden = false;
    long server = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--hidden")
            hidden = true;
        else if (arg == "--server" && i + 1 < argc)
            server = std::atol(argv[++i]);
        else
            seconds = std::atof(argv[i]);
    }
    if (seconds <= 0.0) {
        std::fprintf(stderr, "usage: %s [--hidden] [--server PID] [SECONDS]\n", argv[0]);
        return 2;
    }
    ui::SystemClock clock;
    bench::Program program(clock);
    double cpu = 0.0, real = 0.0, x = 0.0;
    program.Run([&] {
        program.Enter();
        program.StartAllTanks(999);
        program.FillCharts();
        if (hidden) program.HideCharts();
        program.Wait(10.0);  // settled: the windows drawn, the charts scrolling
        const double cpu0 = bench::CpuSeconds(), real0 = bench::Now();
        const double x0 = server > 0 ? bench::CpuSecondsOf(server) : 0.0;
        program.Wait(seconds);
        cpu = bench::CpuSeconds() - cpu0;
        real = bench::Now() - real0;
        x = server > 0 ? bench::CpuSecondsOf(server) - x0 : 0.0;
    });
    const double percent = 100.0 * cpu / real, total = 100.0 * (cpu + x) / real;
    const std::string platform = QApplication::platformName().toStdString();
    const std::string windows = hidden ? "chart windows closed" : "six chart windows shown";
    char figure[96], secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%.0f s", real);
    if (server > 0) {
        std::printf(
            "cpu: %.2f %% of one core, program %.2f s and X server %.2f s in %.0f s (%s, %s) "
            "(target: under 1 %%) %s\n",
            total, cpu, x, real, windows.c_str(), platform.c_str(), total < 1.0 ? "MET" : "MISSED");
        std::snprintf(figure, sizeof figure, "%.2f %% (program %.2f %%, X server %.2f %%)", total,
                      percent, 100.0 * x / real);
        bench::Row(
            "CPU, " + windows + ", " + secondsText + ", " + platform + ", program + X server",
            figure, "", "", "under 1 % of one core", total < 1.0);
    } else {
        const char* verdict = hidden          ? ""
                              : percent < 0.5 ? " (target: under 0.5 %) MET"
                                              : " (target: under 0.5 %) MISSED";
        std::printf("cpu: %.2f %% of one core (%.2f s in %.0f s, %s, %s)%s\n", percent, cpu, real,
                    windows.c_str(), platform.c_str(), verdict);
        std::snprintf(figure, sizeof figure, "%.2f %%", percent);
        bench::Row("CPU, " + windows + ", " + secondsText + ", " + platform, figure, "", "",
                   hidden ? "" : "under 0.5 % of one core",
                   hidden ? std::nullopt : std::optional<bool>(percent < 0.5));
    }
    return 0;
}
