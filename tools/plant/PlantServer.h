#pragma once

// The simulated plant as a Modbus TCP server: input registers 0..11 hold
// S01..S12 in tenths of a degree F (signed), holding registers 0..5 the outputs
// of tanks 1..6 in tenths of a percent, which drive the model. The model moves
// by the steady clock while the server runs.
//
// It serves up to kMaxClients connections at once and never waits on one of
// them: a request is answered only once it has arrived whole, a request that
// does not arrive whole within kRequestTimeLimit closes its connection, and a
// new connection beyond the limit closes one that never asked anything, or else
// the one idle the longest.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plant/Result.h"
#include "plant/ThermalModel.h"

struct _modbus;
struct _modbus_mapping_t;

namespace plant {

// A holding register that a client must keep changing for the outputs to count:
// when it has not changed for `timeout`, the outputs fall to 0 % and stay there
// until it changes again.
struct Heartbeat {
    int address = 0;
    std::chrono::milliseconds timeout{5000};
};

class PlantServer {
public:
    static constexpr int kMaxClients = 16;
    static constexpr std::chrono::milliseconds kRequestTimeLimit{1000};

    // `address` is a dotted IPv4 address; port 0 takes a free port.
    static Result<std::unique_ptr<PlantServer>> Listen(const std::string& address, int port,
                                                       std::uint64_t seed,
                                                       std::optional<Heartbeat> heartbeat = {});
    ~PlantServer();
    PlantServer(const PlantServer&) = delete;
    PlantServer& operator=(const PlantServer&) = delete;

    int Port() const { return port_; }
    // Serves every client until `stop` becomes true (checked at least every 100 ms).
    Result<void> Serve(const std::atomic<bool>& stop);

private:
    using Clock = std::chrono::steady_clock;

    struct Client {
        int fd = -1;                                     // -1 once closed
        Clock::time_point last_seen;                     // accepted, or its latest request answered
        bool answered = false;                           // has made a request
        std::optional<Clock::time_point> request_began;  // a request has partly arrived
        int low_water = 1;  // bytes the socket holds before it reads as ready
    };

    PlantServer(std::uint64_t seed, std::optional<Heartbeat> heartbeat);
    void StepModel();
    int WaitMillis(Clock::time_point now) const;
    void Accept(Clock::time_point now);
    void Read(Client& client, bool hung_up, Clock::time_point now);
    bool Answer(int fd);
    void Close(Client& client);
    void SetLowWater(Client& client, int bytes);
    void WatchHeartbeat(Clock::time_point now);
    void ApplyOutputs();

    _modbus* ctx_ = nullptr;
    _modbus_mapping_t* map_ = nullptr;
    int listen_fd_ = -1;
    int port_ = 0;
    std::vector<Client> clients_;
    ThermalModel model_;
    Clock::time_point last_step_;
    std::optional<Heartbeat> heartbeat_;
    std::uint16_t beat_value_ = 0;
    Clock::time_point beat_at_;
    bool beating_ = false;
};

}  // namespace plant
