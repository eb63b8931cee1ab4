// qm-bench-cpu [SECONDS]: the CPU time of the program, all threads, with the
// six tanks treating and their six chart windows shown and plotting, over
// SECONDS (60) of real time once it has settled.

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "bench/Program.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (seconds <= 0.0) {
        std::fprintf(stderr, "usage: %s [SECONDS]\n", argv[0]);
        return 2;
    }
    ui::SystemClock clock;
    bench::Program program(clock);
    double cpu = 0.0, real = 0.0;
    program.Run([&] {
        program.Enter();
        program.StartAllTanks(999);
        program.FillCharts();
        program.Wait(10.0);  // settled: the windows drawn, the charts scrolling
        const double cpu0 = bench::CpuSeconds(), real0 = bench::Now();
        program.Wait(seconds);
        cpu = bench::CpuSeconds() - cpu0;
        real = bench::Now() - real0;
    });
    const double percent = 100.0 * cpu / real;
    std::printf(
        "cpu: %.2f %% of one core (%.2f s in %.0f s) with six charts plotting (target: under "
        "2 %%) %s\n",
        percent, cpu, real, percent < 2.0 ? "MET" : "MISSED");
    return 0;
}
