#pragma once

// Whether a register holds a measurement. A sensor without one has no reading,
// carried as a quiet NaN in its raw-reading control: before the first good
// poll, while the link is down, and while its value is implausible.

#include <cstdint>
#include <limits>

#include "plant/RegisterBlock.h"

namespace plant {

inline constexpr double kNoReading = std::numeric_limits<double>::quiet_NaN();

struct ReadingLimits {
    double min = -std::numeric_limits<double>::infinity();  // deg F, both bounds included
    double max = std::numeric_limits<double>::infinity();
    std::uint16_t fault_code = 0x8000;
};

// The count's value, or kNoReading when the count is the fault code or its
// value lies outside the limits.
double Measured(std::uint16_t count, const RegisterBlock& block, const ReadingLimits& limits);

}  // namespace plant
