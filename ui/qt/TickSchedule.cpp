/*
 * Realigns the engine's timers before asking for the next tick, then caps that wait.
 */
#include "ui/qt/TickSchedule.h"

#include <algorithm>

#include "ui/Engine.h"

namespace ui::qt {

std::optional<std::chrono::microseconds> TickSchedule::NextWait(Engine& engine) {
    engine.RealignTimers();
    const std::optional<std::chrono::microseconds> wait = engine.TimeToNextTick();
    if (!wait) return std::nullopt;
    // A wait of 2.5 s becomes 1 s; 0.3 s stays.
    return std::min(*wait + kMargin, kLongest);
}

}  // namespace ui::qt
