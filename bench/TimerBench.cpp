// The program's one-second timers on the real clock, through the Qt driver,
// with the six tanks treating and their charts plotting:
//   qm-bench-timers [SECONDS]              seconds with no tick or two, and how
//                                          late after its second each tick comes;
//   qm-bench-timers --step S [SECONDS]     the wall clock steps by S seconds
//                                          halfway: the gaps between ticks.

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/Program.h"

namespace {

using ui::Micros;
constexpr Micros kSecond = 1'000'000;

// The system clock, whose wall time jumps by `by` once monotonic time reaches `at`.
class SteppingClock final : public ui::Clock {
public:
    Micros WallNow() const override {
        return real_.WallNow() + (real_.MonotonicNow() >= at_ ? by_ : 0);
    }
    Micros MonotonicNow() const override { return real_.MonotonicNow(); }
    void StepAt(Micros at, Micros by) { at_ = at, by_ = by; }

private:
    ui::SystemClock real_;
    Micros at_ = std::numeric_limits<Micros>::max();
    Micros by_ = 0;
};

struct Tick {
    const ui::Control* timer;
    Micros wall, mono;
};

bool OneSecond(const ui::Control& c) {
    return c.def->kind == ui::ControlKind::Timer && c.timer.on_wall_clock &&
           c.timer.interval == 1.0;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds with no tick and with two, each one-second timer over each whole second.
void ReportSeconds(const std::vector<Tick>& ticks, Micros from, Micros to) {
    std::set<const ui::Control*> timers;
    for (const auto& p : ui::Engine::Get().Panels())
        for (const auto& c : p->controls)
            if (OneSecond(c)) timers.insert(&c);
    const Micros first = (from + kSecond - 1) / kSecond, last = to / kSecond - 1;
    std::map<std::pair<const ui::Control*, Micros>, int> count;
    std::vector<double> offsets;
    for (const Tick& t : ticks) {
        ++count[{t.timer, t.wall / kSecond}];
        offsets.push_back(static_cast<double>(t.wall % kSecond) / 1000.0);
    }
    int none = 0, two = 0;
    for (const ui::Control* timer : timers) {
        for (Micros s = first; s <= last; ++s) {
            const auto it = count.find({timer, s});
            const int n = it == count.end() ? 0 : it->second;
            none += n == 0 ? 1 : 0;
            two += n >= 2 ? 1 : 0;
        }
    }
    const double most = offsets.empty() ? 0.0 : *std::max_element(offsets.begin(), offsets.end());
    std::printf(
        "timers: %zu one-second timers x %lld s: %d seconds without a tick, %d with two or "
        "more; tick after its second: median %.1f ms, max %.1f ms (target: none and none) %s\n",
        timers.size(), static_cast<long long>(last - first + 1), none, two, Median(offsets), most,
        none == 0 && two == 0 ? "MET" : "MISSED");
}

// Gaps between each timer's ticks in monotonic time, over a run with a step.
void ReportGaps(const std::vector<Tick>& ticks, double step) {
    std::map<const ui::Control*, Micros> previous;
    Micros shortest = std::numeric_limits<Micros>::max(), longest = 0;
    for (const Tick& t : ticks) {
        if (auto it = previous.find(t.timer); it != previous.end()) {
            shortest = std::min(shortest, t.mono - it->second);
            longest = std::max(longest, t.mono - it->second);
        }
        previous[t.timer] = t.mono;
    }
    const bool met = shortest >= kSecond / 2 && longest <= kSecond * 11 / 10;
    std::printf(
        "step %+.0f s: gaps between ticks %.3f s to %.3f s (target: none under 0.5 s, none over "
        "1.1 s) %s\n",
        step, static_cast<double>(shortest) / 1e6, static_cast<double>(longest) / 1e6,
        met ? "MET" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    double seconds = 120.0, step = 0.0;
    bool stepping = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--step" && i + 1 < argc) {
            step = std::atof(argv[++i]);
            stepping = true;
        } else {
            seconds = std::atof(argv[i]);
        }
    }
    if (seconds < 3.0) {
        std::fprintf(stderr, "usage: %s [--step SECONDS] [SECONDS, at least 3]\n", argv[0]);
        return 2;
    }

    ui::SystemClock system;
    SteppingClock steppingClock;
    ui::Clock& clock = stepping ? static_cast<ui::Clock&>(steppingClock) : system;
    bench::Program program(clock);
    std::vector<Tick> ticks;
    bool recording = false;
    // Heard before the plant link's own listener: as each timer's callback returns.
    ui::Engine::Get().AddTickListener([&](const ui::Panel&, const ui::Control& c) {
        if (recording && OneSecond(c)) ticks.push_back({&c, clock.WallNow(), clock.MonotonicNow()});
    });
    Micros from = 0, to = 0;
    program.Run([&] {
        program.Enter();
        program.StartAllTanks(999);
        program.FillCharts();
        program.Wait(5.0);  // settled: every chart has drawn
        from = clock.WallNow();
        if (stepping)
            steppingClock.StepAt(clock.MonotonicNow() + static_cast<Micros>(seconds * 5e5),
                                 static_cast<Micros>(step * 1e6));
        recording = true;
        program.Wait(seconds);
        recording = false;
        to = clock.WallNow();
    });
    if (stepping)
        ReportGaps(ticks, step);
    else
        ReportSeconds(ticks, from, to);
    return 0;
}
