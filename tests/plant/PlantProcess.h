#pragma once

// quelmara-plant started and ended by a test, and a libmodbus client of the
// test's own to look at its registers.

#include <gtest/gtest.h>
#include <modbus.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace plant_test {

using testing_support::ChildProcess;

// Starts quelmara-plant on `port` (0: a free one) with `options` and sets `port`
// to where it listens.
inline std::unique_ptr<ChildProcess> StartPlant(int& port,
                                                const std::vector<std::string>& options = {}) {
    using namespace std::chrono_literals;
    for (int attempt = 0; attempt < 30; ++attempt) {
        std::vector<std::string> argv{QUELMARA_PLANT_SERVER, "127.0.0.1", std::to_string(port)};
        argv.insert(argv.end(), options.begin(), options.end());
        auto plant = std::make_unique<ChildProcess>(argv);
        const std::optional<std::string> line = plant->ReadLine(5s);
        if (line) {
            const auto end = line->find(" (seed");
            const auto colon = line->rfind(':', end);
            port = std::stoi(line->substr(colon + 1, end - colon - 1));
            return plant;
        }
        std::this_thread::sleep_for(100ms);  // the port may still be held for a moment
    }
    ADD_FAILURE() << "quelmara-plant did not start on port " << port;
    return nullptr;
}

// Reads holding registers; empty when the server did not answer within 1 s.
inline std::vector<std::uint16_t> ReadHolding(int port, int count, int address = 0) {
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    std::vector<std::uint16_t> regs(static_cast<std::size_t>(count));
    if (ctx == nullptr) return {};
    modbus_set_response_timeout(ctx, 1, 0);
    const bool ok = modbus_connect(ctx) == 0 &&
                    modbus_read_registers(ctx, address, count, regs.data()) == count;
    modbus_close(ctx);
    modbus_free(ctx);
    return ok ? regs : std::vector<std::uint16_t>{};
}

}  // namespace plant_test
