#pragma once

// A run of consecutive Modbus registers holding one value each, and the
// scaling between a register's count and the value: value = count x scale + offset.

#include <cstdint>
#include <string>

namespace plant {

enum class RegisterTable { Input, Holding };

struct RegisterBlock {
    RegisterTable table = RegisterTable::Input;
    int address = 0;  // the first register, counted from 0 as on the wire
    double scale = 0.1;
    double offset = 0.0;
    bool is_signed = true;  // counts are two's complement 16-bit

    double ToValue(std::uint16_t count) const;
    // Rounded to the nearest count and held within the register's range; a
    // non-finite value is taken as 0.
    std::uint16_t ToCount(double value) const;
};

std::string TableName(RegisterTable table);

}  // namespace plant
