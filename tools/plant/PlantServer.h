#pragma once

// The simulated plant as a Modbus TCP server: input registers 0..11 hold
// S01..S12 in tenths of a degree F (signed), holding registers 0..5 the outputs
// of tanks 1..6 in tenths of a percent, which drive the model. The model moves
// by the steady clock while the server runs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plant/Result.h"
#include "plant/ThermalModel.h"

struct _modbus;
struct _modbus_mapping_t;

namespace plant {

class PlantServer {
public:
    static constexpr int kMaxClients = 16;

    // `address` is a dotted IPv4 address; port 0 takes a free port.
    static Result<std::unique_ptr<PlantServer>> Listen(const std::string& address, int port,
                                                       std::uint64_t seed);
    ~PlantServer();
    PlantServer(const PlantServer&) = delete;
    PlantServer& operator=(const PlantServer&) = delete;

    int Port() const { return port_; }
    // Serves every client until `stop` becomes true (checked at least every 100 ms).
    Result<void> Serve(const std::atomic<bool>& stop);

private:
    PlantServer(std::uint64_t seed);
    void StepModel();
    void Answer(int client, std::vector<int>& closed);

    _modbus* ctx_ = nullptr;
    _modbus_mapping_t* map_ = nullptr;
    int listen_fd_ = -1;
    int port_ = 0;
    std::vector<int> clients_;
    ThermalModel model_;
    std::chrono::steady_clock::time_point last_step_;
};

}  // namespace plant
