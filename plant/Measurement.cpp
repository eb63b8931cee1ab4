/*
 * Turns a raw count into a value, testing the fault code before scaling and the limits after.
 */
#include "plant/Measurement.h"

namespace plant {

double Measured(std::uint16_t count, const RegisterBlock& block, const ReadingLimits& limits) {
    if (count == limits.fault_code) return kNoReading;
    const double value = block.ToValue(count);
    return value >= limits.min && value <= limits.max ? value : kNoReading;
}

}  // namespace plant
