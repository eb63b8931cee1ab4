#pragma once

// The error of the libmodbus call that just failed, from errno, with its text.

#include <string>

#include "ui/Result.h"

namespace plant {

ui::Error LastModbusError(const std::string& what);
// libmodbus's text for an error number alone ("Illegal data address").
std::string ModbusReason(int code);

}  // namespace plant
