/*
 * Scales 16-bit register counts to values and back, by the block's own scale, offset and
 * signedness.
 */
#include "plant/RegisterBlock.h"

#include <algorithm>
#include <cmath>

namespace plant {

double RegisterBlock::ToValue(std::uint16_t count) const {
    // Count 0xFFFF is -1 when signed, so -0.1 at scale 0.1 and offset 0, but 65535 when unsigned.
    const double n = is_signed ? static_cast<double>(static_cast<std::int16_t>(count))
                               : static_cast<double>(count);
    return n * scale + offset;
}

std::uint16_t RegisterBlock::ToCount(double value) const {
    if (!std::isfinite(value)) value = 0.0;
    const double lowest = is_signed ? -32768.0 : 0.0;
    const double highest = is_signed ? 32767.0 : 65535.0;
    const double n = std::clamp(std::round((value - offset) / scale), lowest, highest);
    // The mask keeps the low 16 bits: -5 becomes 0xFFFB.
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(n) & 0xFFFF);
}

std::string TableName(RegisterTable table) {
    return table == RegisterTable::Input ? "input" : "holding";
}

}  // namespace plant
