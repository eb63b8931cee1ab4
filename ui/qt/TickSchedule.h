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
    // Lands a whole-second tick just after the boundary, never before it.
    static constexpr std::chrono::milliseconds kLate{3};
    // No wait is longer, so that a step of the wall clock is noticed.
    static constexpr std::chrono::milliseconds kLongest{1000};

    // Re-aligns the whole-second timers (the wall clock may have stepped back)
    // and returns the wait until the next round, or empty when every timer is
    // suspended: then no timer runs at all.
    static std::optional<std::chrono::milliseconds> NextWait(Engine& engine);
};

}  // namespace ui::qt
