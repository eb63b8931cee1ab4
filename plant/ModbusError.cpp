/*
 * Turns errno into an error, copying the number before building the text can change it.
 */
#include "plant/ModbusError.h"

#include <modbus.h>

#include <cerrno>

namespace plant {

ui::Error LastModbusError(const std::string& what) {
    const int code = errno;
    return ui::Error{what + ": " + ModbusReason(code), code};
}

std::string ModbusReason(int code) { return modbus_strerror(code); }

}  // namespace plant
