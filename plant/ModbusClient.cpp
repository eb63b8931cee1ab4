/*
 * Keeps one libmodbus TCP context and turns each failed call into an error naming what was
 * attempted. Create makes a context from the host name without connecting; Connect looks the name
 * up and tries its addresses in turn, with a fresh context for each. Read, Write and WriteOne use
 * the context that connected, so they need a successful Connect first, and another after a Close.
 */
#include "plant/ModbusClient.h"

#include <modbus.h>

#include <string>
#include <utility>

#include "plant/ModbusError.h"

namespace plant {

// Closing comes first because modbus_free releases the memory but leaves the socket open.
void ModbusClient::Free::operator()(_modbus* ctx) const {
    modbus_close(ctx);
    modbus_free(ctx);
}

ModbusClient::ModbusClient(const ModbusSettings& settings, Resolver resolver)
    : lookup_(std::move(resolver)),
      unit_id_(settings.unit_id),
      connect_timeout_(settings.connect_timeout),
      response_timeout_(settings.response_timeout),
      host_(settings.host),
      service_(std::to_string(settings.port)),
      endpoint_(settings.host + ":" + std::to_string(settings.port)) {}

ui::Result<ModbusClient> ModbusClient::Create(const ModbusSettings& settings, Resolver resolver) {
    ModbusClient client(settings, std::move(resolver));
    if (ui::Result<void> made = client.SetUp(settings.host); !made) return made.error();
    return client;
}

ui::Result<void> ModbusClient::SetUp(const std::string& node) {
    modbus_t* ctx = modbus_new_tcp_pi(node.c_str(), service_.c_str());
    if (ctx == nullptr) return LastModbusError("setting up the link to " + host_);
    // Closes and frees the context held before, along with its connection. The settings below
    // belong to a context, so each new one needs them again.
    ctx_.reset(ctx);
    // libmodbus's own recovery would reconnect inside a read; the worker does it instead.
    if (modbus_set_error_recovery(ctx, MODBUS_ERROR_RECOVERY_NONE) != 0)
        return LastModbusError("setting the error recovery");
    if (modbus_set_slave(ctx, unit_id_) != 0)
        return LastModbusError("setting unit id " + std::to_string(unit_id_));
    return {};
}

ui::Result<void> ModbusClient::SetTimeout(std::chrono::milliseconds timeout) {
    // libmodbus takes whole seconds and the remaining microseconds apart: 1500 ms is 1,500,000
    // microseconds, passed as 1 and 500,000.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    if (modbus_set_response_timeout(ctx_.get(), static_cast<std::uint32_t>(micros / 1'000'000),
                                    static_cast<std::uint32_t>(micros % 1'000'000)) != 0)
        return LastModbusError("setting the timeout");
    return {};
}

// The name is looked up here, not by libmodbus: its lookup cannot be bounded, and
// it reports a name it cannot look up as a refused connection.
ui::Result<void> ModbusClient::Connect(const std::stop_token& stop) {
    ui::Result<std::vector<std::string>> found =
        lookup_.Find(host_, service_, connect_timeout_, stop);
    if (!found) return found.error();
    // Stays the answer if no address is tried; after that the latest attempt's result replaces it.
    ui::Result<void> connected = ui::Error{"connecting to " + endpoint_ + ": no address"};
    for (const std::string& address : found.value()) {
        // A stop is seen between attempts only; a modbus_connect in progress runs until it
        // connects, fails or times out.
        if (stop.stop_requested()) break;
        connected = ConnectTo(address);
        if (connected) break;
    }
    return connected;
}

ui::Result<void> ModbusClient::ConnectTo(const std::string& address) {
    if (ui::Result<void> made = SetUp(address); !made) return made;
    // libmodbus bounds its connect by the response timeout.
    if (ui::Result<void> r = SetTimeout(connect_timeout_); !r) return r;
    if (modbus_connect(ctx_.get()) != 0) return LastModbusError("connecting to " + endpoint_);
    // The context still carries the connect timeout, which would otherwise bound the wait for
    // every reply too.
    return SetTimeout(response_timeout_);
}

// Only the socket goes; the context stays allocated until the next SetUp or the destructor.
void ModbusClient::Close() { modbus_close(ctx_.get()); }

ui::Result<std::vector<std::uint16_t>> ModbusClient::Read(const RegisterBlock& block, int count) {
    std::vector<std::uint16_t> counts(static_cast<std::size_t>(count));
    const bool input = block.table == RegisterTable::Input;
    const int got =
        input ? modbus_read_input_registers(ctx_.get(), block.address, count, counts.data())
              : modbus_read_registers(ctx_.get(), block.address, count, counts.data());
    const std::string what = "reading " + std::to_string(count) + " " + TableName(block.table) +
                             " registers from " + std::to_string(block.address);
    if (got < 0) return LastModbusError(what);
    if (got != count) return ui::Error{what + ": the reply held " + std::to_string(got)};
    return counts;
}

// Writes holding registers whatever `block.table` says; Modbus input registers are read-only.
ui::Result<void> ModbusClient::Write(const RegisterBlock& block,
                                     const std::vector<std::uint16_t>& counts) {
    const int n = static_cast<int>(counts.size());
    const int wrote = modbus_write_registers(ctx_.get(), block.address, n, counts.data());
    const std::string what =
        "writing " + std::to_string(n) + " holding registers from " + std::to_string(block.address);
    if (wrote < 0) return LastModbusError(what);
    if (wrote != n) return ui::Error{what + ": the device took " + std::to_string(wrote)};
    return {};
}

ui::Result<void> ModbusClient::WriteOne(int address, std::uint16_t count) {
    if (modbus_write_register(ctx_.get(), address, count) != 1)
        return LastModbusError("writing holding register " + std::to_string(address));
    return {};
}

// libmodbus numbers the device's exception replies consecutively, above the system's errno values,
// so a timeout or a reset connection falls outside this range.
bool ModbusClient::IsDeviceException(const ui::Error& error) {
    return error.code >= EMBXILFUN && error.code <= EMBXGTAR;
}

}  // namespace plant
