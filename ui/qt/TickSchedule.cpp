/*
 * Bounds the engine's time to its next tick: -500 microseconds becomes 0, and 3,000,000 becomes
 * 1,000,000.
 */
#include "ui/qt/TickSchedule.h"

#include <algorithm>

#include "ui/Engine.h"

namespace ui::qt {

std::optional<std::chrono::microseconds> TickSchedule::NextWait(Engine& engine) {
    engine.RealignTimers();
    const std::optional<Micros> wait = engine.TimeToNextTick();
    if (!wait) return std::nullopt;
    return std::min(std::chrono::microseconds(std::max<Micros>(0, *wait)) + kMargin, kLongest);
}

}  // namespace ui::qt
