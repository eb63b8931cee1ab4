#pragma once

// One libmodbus TCP context, owned and used by one thread alone. Every call
// returns libmodbus's error, with its text, instead of -1 and errno.

#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <vector>

#include "plant/HostLookup.h"
#include "plant/LinkSettings.h"
#include "ui/Result.h"

struct _modbus;  // NOLINT(bugprone-reserved-identifier): libmodbus names it

namespace plant {

class ModbusClient {
public:
    static ui::Result<ModbusClient> Create(const ModbusSettings& settings,
                                           Resolver resolver = SystemResolver);

    // Looks the host up, bounded by the connect timeout, and connects to the
    // first of its addresses that takes the connection. A stop leaves the lookup.
    ui::Result<void> Connect(const std::stop_token& stop);
    void Close();
    ui::Result<std::vector<std::uint16_t>> Read(const RegisterBlock& block, int count);
    ui::Result<void> Write(const RegisterBlock& block, const std::vector<std::uint16_t>& counts);
    ui::Result<void> WriteOne(int address, std::uint16_t count);

    // An exception answered by the device: the connection itself still works.
    static bool IsDeviceException(const ui::Error& error);

private:
    struct Free {
        void operator()(_modbus* ctx) const;
    };

    ModbusClient(const ModbusSettings& settings, Resolver resolver);
    // A new context for `node`. Connect gives it a numeric address, so that the
    // lookup libmodbus makes of it answers at once.
    ui::Result<void> SetUp(const std::string& node);
    ui::Result<void> SetTimeout(std::chrono::milliseconds timeout);
    ui::Result<void> ConnectTo(const std::string& address);

    std::unique_ptr<_modbus, Free> ctx_;
    HostLookup lookup_;
    int unit_id_;
    std::chrono::milliseconds connect_timeout_;
    std::chrono::milliseconds response_timeout_;
    std::string host_;
    std::string service_;
    std::string endpoint_;
};

}  // namespace plant
