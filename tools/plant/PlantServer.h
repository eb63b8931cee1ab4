#pragma once

// The simulated plant as a Modbus TCP server: input registers 0..11 hold
// S01..S12 in tenths of a degree F (signed), holding registers 0..5 the outputs
// of tanks 1..6 in tenths of a percent, which drive the model. The model moves
// by the steady clock while the server runs.
//
// It serves up to kMaxClients connections at once and never waits on one of
// them: it reads what has arrived, keeps a partial request per connection until
// the rest is there (closing it when that takes longer than kRequestTimeLimit),
// and answers each request once it is whole as its header counts it. A newcomer
// to a full table replaces a connection that never sent a whole request, or else
// one that has stopped asking at its own pace; when every one asks steadily, the
// newcomer is refused.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plant/ThermalModel.h"
#include "ui/Result.h"

// NOLINTBEGIN(bugprone-reserved-identifier): libmodbus names them
struct _modbus;
struct _modbus_mapping_t;
// NOLINTEND(bugprone-reserved-identifier)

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
    // A new connection is not replaced before it has had this long to ask.
    static constexpr std::chrono::milliseconds kFirstRequestGrace{100};
    // A connection that asked is replaced only once it has been idle for more
    // than kOverdue times its pace: the longest wait between two of its
    // requests, and no less than kLeastPace.
    static constexpr int kOverdue = 2;
    static constexpr std::chrono::milliseconds kLeastPace{1000};

    // `address` is a dotted IPv4 address; port 0 takes a free port.
    static ui::Result<std::unique_ptr<PlantServer>> Listen(const std::string& address, int port,
                                                           std::uint64_t seed,
                                                           std::optional<Heartbeat> heartbeat = {});
    ~PlantServer();
    PlantServer(const PlantServer&) = delete;
    PlantServer& operator=(const PlantServer&) = delete;

    int Port() const { return port_; }
    // Serves every client until `stop` becomes true (checked at least every 100 ms).
    ui::Result<void> Serve(const std::atomic<bool>& stop);

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kLongestRequest = 260;  // a Modbus TCP frame at most

    struct Client {
        int fd = -1;  // -1 once closed
        Clock::time_point accepted;
        std::optional<Clock::time_point> last_request;   // its latest whole request
        Clock::duration pace{};                          // longest wait between two requests
        std::optional<Clock::time_point> request_began;  // a request has partly arrived
        std::array<std::uint8_t, kLongestRequest> partial{};
        std::size_t held = 0;  // bytes of `partial` in use
    };

    PlantServer(std::uint64_t seed, std::optional<Heartbeat> heartbeat);
    void StepModel();
    int WaitMillis(Clock::time_point now) const;
    void Accept(Clock::time_point now);
    std::vector<Client>::iterator Replaceable(Clock::time_point now);
    void Read(Client& client, Clock::time_point now);
    bool Answer(int fd, const std::uint8_t* request, int length);
    void Close(Client& client);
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
