#pragma once

// When the driver's single-shot timer should next run a timer round.

#include <chrono>
#include <optional>

namespace ui {
class Engine;
}

namespace ui::qt {

class TickSchedule {
public:
    // How long after its due time a round is aimed. The precise timer, measured
    // against the wall clock on these machines, never wakes before its time
    // (scripts/bench.sh shows it), so a round is aimed at the boundary itself;
    // a timer that wakes early finds nothing due and is armed for the rest.
    static constexpr std::chrono::microseconds kMargin{0};
    // No wait is longer, so that a step of the wall clock is noticed.
    static constexpr std::chrono::microseconds kLongest{1'000'000};

    // Re-aligns the whole-second timers (the wall clock may have stepped back)
    // and returns the wait until the next round, or empty when every timer is
    // suspended: then no timer runs at all.
    static std::optional<std::chrono::microseconds> NextWait(Engine& engine);
};

}  // namespace ui::qt
