/*
 * Turns errno into an Error, reading it before building the text can change it.
 */
#include "plant/ModbusError.h"

#include <modbus.h>

#include <cerrno>

namespace plant {

Error LastModbusError(const std::string& what) {
    const int code = errno;
    return Error{what + ": " + modbus_strerror(code), code};
}

}  // namespace plant
