// The program's one-second timers on the real clock, through the Qt driver,
// with the six tanks treating and their charts plotting:
//   qm-bench-timers [--loaded] [SECONDS]   seconds with no tick or two, and how
//                                          late after its second each callback
//                                          is done and when the event loop is
//                                          idle again (the widgets drawn), beside
//                                          a bare baseline: a precise single-shot
//                                          timer on a thread of its own aimed at
//                                          the same seconds, with no program
//                                          behind it (--loaded: the targets of a
//                                          loaded machine);
//   qm-bench-timers --step S [SECONDS]     the wall clock steps by S seconds
//                                          halfway: the gaps between ticks.

#ifdef QM_BENCH_GLIB
#include <glib.h>
#endif

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/Program.h"
#include "ui/qt/PreciseTimer.h"

namespace {

using std::chrono::microseconds;
using Second = std::chrono::sys_seconds;
constexpr microseconds kSecond = std::chrono::seconds(1);

microseconds IntoSecond(ui::WallTime t) { return t.time_since_epoch() % kSecond; }
double Millis(microseconds d) { return std::chrono::duration<double, std::milli>(d).count(); }
double Seconds(microseconds d) { return std::chrono::duration<double>(d).count(); }

// The system clock, whose wall time jumps by `by` once monotonic time reaches `at`.
class SteppingClock final : public ui::Clock {
public:
    ui::WallTime WallNow() const override {
        return real_.WallNow() + (real_.MonotonicNow() >= at_ ? by_ : microseconds::zero());
    }
    ui::MonoTime MonotonicNow() const override { return real_.MonotonicNow(); }
    void StepAt(ui::MonoTime at, microseconds by) { at_ = at, by_ = by; }

private:
    ui::SystemClock real_;
    ui::MonoTime at_ = ui::MonoTime::max();
    microseconds by_{0};
};

struct Tick {
    const ui::Control* timer;
    ui::WallTime wall;
    ui::MonoTime mono;
};

bool OneSecond(const ui::Control& c) {
    return c.def->kind == ui::ControlKind::Timer && c.timer.interval == std::chrono::seconds(1);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A precise single-shot timer on a thread of its own, re-armed for each whole
// second of the wall clock: where it wakes against the second (negative:
// before it) is what the machine allows, with nothing behind it.
class Baseline {
public:
    void Start() {
        thread_.reset(QThread::create([this] {
            QEventLoop loop;
            ui::SystemClock clock;
            ui::qt::PreciseTimer* timer = nullptr;
            const auto arm = [&] { timer->Start(kSecond - IntoSecond(clock.WallNow())); };
            ui::qt::PreciseTimer t([&] {
                const microseconds into = IntoSecond(clock.WallNow());
                if (recording) wakes.push_back(into > kSecond / 2 ? into - kSecond : into);
                arm();
            });
            timer = &t;
            arm();
            loop.exec();
        }));
        thread_->start();
    }
    void Stop() {
        thread_->quit();
        thread_->wait();
    }

    std::atomic<bool> recording{false};
    std::vector<microseconds> wakes;  // read once the thread has stopped

private:
    std::unique_ptr<QThread> thread_;
};

// When the event loop is idle again after each second's ticks: the first time
// it has nothing left to do (the round, the queued pass that draws the widgets,
// the paints) once the last tick of that second is done. On GLib's event
// dispatcher (Qt's on Linux) that is an idle source, which runs only when no
// other source is ready; on Qt's own dispatcher, the loop about to wait with no
// posted event left.
class IdleProbe {
public:
    explicit IdleProbe(const ui::Clock& clock) : clock_(clock) {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
#ifdef QM_BENCH_GLIB
        glib_ =
            std::string(dispatcher->metaObject()->className()).find("Glib") != std::string::npos;
#endif
        if (!glib_)
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                             [this] { Idle(); });
    }

    // A tick of the second `second` is done: the next idle moment counts for it.
    void Ticked(Second second) {
        second_ = second;
        if (armed_) return;
        armed_ = true;
#ifdef QM_BENCH_GLIB
        if (glib_)
            g_idle_add(
                [](gpointer probe) {
                    static_cast<IdleProbe*>(probe)->Idle();
                    return G_SOURCE_REMOVE;
                },
                this);
#endif
    }

    // How long after its boundary each second's ticks left the loop idle, µs.
    std::map<Second, microseconds> after;

private:
    void Idle() {
        if (!armed_) return;
        armed_ = false;
        after[second_] = clock_.WallNow() - second_;  // the last idle moment counts
    }

    const ui::Clock& clock_;
    bool glib_ = false, armed_ = false;
    Second second_{};
};

std::string Ms(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", ms);
    return text;
}

// Seconds with no tick and with two, each one-second timer over each whole
// second, how late the callbacks are done and when the loop is idle again,
// beside the baseline's wakes.
void ReportSeconds(const std::vector<Tick>& ticks, const std::map<Second, microseconds>& idleAfter,
                   const std::vector<microseconds>& baseline, ui::WallTime from, ui::WallTime to,
                   bool loaded) {
    std::set<const ui::Control*> timers;
    for (const auto& p : ui::Engine::Get().Panels())
        for (const auto& c : p->controls)
            if (OneSecond(c)) timers.insert(&c);
    const Second first = std::chrono::ceil<std::chrono::seconds>(from),
                 last = std::chrono::floor<std::chrono::seconds>(to) - std::chrono::seconds(1);
    const auto seconds = static_cast<long long>((last - first) / kSecond + 1);
    std::map<std::pair<const ui::Control*, Second>, int> count;
    std::map<const ui::Control*, std::vector<double>> byTimer;
    std::vector<double> offsets;
    for (const Tick& t : ticks) {
        ++count[{t.timer, std::chrono::floor<std::chrono::seconds>(t.wall)}];
        const double ms = Millis(IntoSecond(t.wall));
        offsets.push_back(ms);
        byTimer[t.timer].push_back(ms);
    }
    int none = 0, two = 0;
    for (const ui::Control* timer : timers) {
        for (Second s = first; s <= last; s += std::chrono::seconds(1)) {
            const auto it = count.find({timer, s});
            const int n = it == count.end() ? 0 : it->second;
            none += n == 0 ? 1 : 0;
            two += n >= 2 ? 1 : 0;
        }
    }
    for (const auto& [timer, ms] : byTimer)
        std::fprintf(stderr, "  %s: median %.2f ms, max %.2f ms\n", timer->def->constant.c_str(),
                     Median(ms), *std::max_element(ms.begin(), ms.end()));
    std::vector<double> idle;
    for (const auto& [second, after] : idleAfter)
        if (second >= first && second <= last) idle.push_back(Millis(after));
    std::vector<double> wakes;
    for (microseconds w : baseline) wakes.push_back(Millis(w));
    const auto most = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    const double median = Median(offsets), worst = most(offsets);
    const double idleMedian = Median(idle), idleWorst = most(idle);
    const double baseMedian = Median(wakes), baseWorst = most(wakes);
    const double earliest = wakes.empty() ? 0.0 : *std::min_element(wakes.begin(), wakes.end());
    const double medianTarget = loaded ? 3.0 : 1.0, maxTarget = loaded ? 15.0 : 5.0;
    const bool met = median < medianTarget && worst < maxTarget;
    const auto ratioOf = [&](double m, double w) {
        char text[48];
        std::snprintf(text, sizeof text, "%.1f, %.1f", baseMedian > 0.0 ? m / baseMedian : 0.0,
                      baseWorst > 0.0 ? w / baseWorst : 0.0);
        return std::string(text);
    };
    std::printf(
        "timers: %zu one-second timers x %lld s: %d seconds without a tick, %d with two or more; "
        "callbacks done after their second: median %.2f ms, max %.2f ms; loop idle again: median "
        "%.2f ms, max %.2f ms (%zu seconds); baseline timer: median %.2f ms, max %.2f ms, earliest "
        "%+.3f ms (%s); ratio %s\n",
        timers.size(), seconds, none, two, median, worst, idleMedian, idleWorst, idle.size(),
        baseMedian, baseWorst, earliest, earliest < 0.0 ? "woke before its second" : "never early",
        ratioOf(median, worst).c_str());
    const std::string load = loaded ? ", loaded" : ", idle";
    bench::Row("one-second ticks" + load + ": seconds without a tick, with two",
               std::to_string(none) + ", " + std::to_string(two) + " of " +
                   std::to_string(timers.size() * static_cast<std::size_t>(seconds)),
               "", "", "none, none", none == 0 && two == 0);
    bench::Row("callbacks done after their second" + load + ": median, max",
               Ms(median) + ", " + Ms(worst), Ms(baseMedian) + ", " + Ms(baseWorst),
               ratioOf(median, worst), "under " + Ms(medianTarget) + ", under " + Ms(maxTarget),
               met);
    bench::Row("loop idle again after its second" + load + ": median, max",
               Ms(idleMedian) + ", " + Ms(idleWorst), Ms(baseMedian) + ", " + Ms(baseWorst),
               ratioOf(idleMedian, idleWorst), "", std::nullopt);
    char early[64];
    std::snprintf(early, sizeof early, "%+.3f ms", earliest);
    bench::Row("earliest wake of a precise timer against its second" + load, early, "", "",
               "not before it (the driver aims at the second)", earliest >= 0.0);
}

// Gaps between each timer's ticks in monotonic time, over a run with a step.
void ReportGaps(const std::vector<Tick>& ticks, double step) {
    std::map<const ui::Control*, ui::MonoTime> previous;
    microseconds shortest = microseconds::max(), longest{0};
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
        step, Seconds(shortest), Seconds(longest), met ? "MET" : "MISSED");
    char label[48], figure[48];
    std::snprintf(label, sizeof label, "wall clock %+.0f s: gaps between ticks", step);
    std::snprintf(figure, sizeof figure, "%.3f s to %.3f s", Seconds(shortest), Seconds(longest));
    bench::Row(label, figure, "", "", "none under 0.5 s, none over 1.1 s", met);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    double seconds = 120.0, step = 0.0;
    bool stepping = false, loaded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--loaded") {
            loaded = true;
        } else if (arg == "--step" && i + 1 < argc) {
            step = std::atof(argv[++i]);
            stepping = true;
        } else {
            seconds = std::atof(argv[i]);
        }
    }
    if (seconds < 3.0) {
        std::fprintf(stderr, "usage: %s [--loaded | --step SECONDS] [SECONDS, at least 3]\n",
                     argv[0]);
        return 2;
    }

    ui::SystemClock system;
    SteppingClock steppingClock;
    ui::Clock& clock = stepping ? static_cast<ui::Clock&>(steppingClock) : system;
    bench::Program program(clock);
    std::vector<Tick> ticks;
    bool recording = false;
    IdleProbe idle(clock);
    // Heard before the plant link's own listener: as each timer's callback returns.
    ui::Engine::Get().AddTickListener([&](const ui::Panel&, const ui::Control& c) {
        if (!recording || !OneSecond(c)) return;
        ticks.push_back({&c, clock.WallNow(), clock.MonotonicNow()});
        idle.Ticked(std::chrono::floor<std::chrono::seconds>(ticks.back().wall));
    });
    Baseline baseline;
    if (!stepping) baseline.Start();
    ui::WallTime from, to;
    program.Run([&] {
        program.Enter();
        program.StartAllTanks(999);
        program.FillCharts();
        program.Wait(5.0);  // settled: every chart has drawn
        from = clock.WallNow();
        if (stepping)
            steppingClock.StepAt(
                clock.MonotonicNow() + microseconds(static_cast<std::int64_t>(seconds * 5e5)),
                microseconds(static_cast<std::int64_t>(step * 1e6)));
        recording = true;
        baseline.recording = true;
        program.Wait(seconds);
        recording = false;
        baseline.recording = false;
        to = clock.WallNow();
    });
    if (stepping) {
        ReportGaps(ticks, step);
    } else {
        baseline.Stop();
        ReportSeconds(ticks, idle.after, baseline.wakes, from, to, loaded);
    }
    return 0;
}
