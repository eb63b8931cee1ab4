#include "ui/qt/TickSchedule.h"

#include <algorithm>

#include "ui/Engine.h"

namespace ui::qt {

std::optional<std::chrono::milliseconds> TickSchedule::NextWait(Engine& engine) {
    engine.RealignTimers();
    const std::optional<Micros> wait = engine.TimeToNextTick();
    if (!wait) return std::nullopt;
    const Micros micros = std::max<Micros>(0, *wait);
    const std::chrono::milliseconds ms{(micros + 999) / 1000};  // round up: never early
    return std::min(ms + kLate, kLongest);
}

}  // namespace ui::qt
