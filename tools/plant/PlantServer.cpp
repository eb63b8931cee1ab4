#include "PlantServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iostream>
#include <utility>

#include "plant/ModbusError.h"

namespace plant {
namespace {

// A Modbus TCP request begins with a 7-byte header whose bytes 4..5 count the
// bytes after them.
constexpr int kHeaderLength = 7;
constexpr int kLengthEnd = 6;

// At most this many pipelined requests of one client per turn, so that the
// others get theirs.
constexpr int kRequestsPerTurn = 8;

}  // namespace

PlantServer::PlantServer(std::uint64_t seed, std::optional<Heartbeat> heartbeat)
    : model_(seed), heartbeat_(heartbeat) {}

PlantServer::~PlantServer() {
    for (Client& c : clients_) Close(c);
    if (listen_fd_ >= 0) ::close(listen_fd_);
    if (map_ != nullptr) modbus_mapping_free(map_);
    if (ctx_ != nullptr) modbus_free(ctx_);
}

Result<std::unique_ptr<PlantServer>> PlantServer::Listen(const std::string& address, int port,
                                                         std::uint64_t seed,
                                                         std::optional<Heartbeat> heartbeat) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1)
        return Error{"not a dotted IPv4 address: " + address};
    if (port < 0 || port > 65535) return Error{"not a port: " + std::to_string(port)};
    if (heartbeat && (heartbeat->address < kTankCount || heartbeat->address > 65535))
        return Error{"the heartbeat register must be from " + std::to_string(kTankCount) +
                     " to 65535, past the outputs, not " + std::to_string(heartbeat->address)};
    std::unique_ptr<PlantServer> server(new PlantServer(seed, heartbeat));
    server->ctx_ = modbus_new_tcp(address.c_str(), port);
    if (server->ctx_ == nullptr) return LastModbusError("setting up " + address);
    // The whole request is in the socket before it is read, so a wait here means
    // a request longer than its header says: give up at once rather than hold
    // the other clients. With no byte timeout the indication timeout bounds the
    // whole read.
    if (modbus_set_indication_timeout(server->ctx_, 0, 50'000) != 0 ||
        modbus_set_byte_timeout(server->ctx_, 0, 0) != 0)
        return LastModbusError("setting the timeouts");
    const int holding = heartbeat ? std::max(kTankCount, heartbeat->address + 1) : kTankCount;
    server->map_ = modbus_mapping_new(0, 0, holding, kSensorCount);
    if (server->map_ == nullptr) return LastModbusError("allocating the registers");
    server->listen_fd_ = modbus_tcp_listen(server->ctx_, PlantServer::kMaxClients);
    if (server->listen_fd_ < 0)
        return LastModbusError("listening on " + address + ":" + std::to_string(port));
    const int flags = ::fcntl(server->listen_fd_, F_GETFL);
    if (flags < 0 || ::fcntl(server->listen_fd_, F_SETFL, flags | O_NONBLOCK) != 0)
        return LastModbusError("setting up the listening socket");
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(server->listen_fd_, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return LastModbusError("finding the port");
    server->port_ = ntohs(bound.sin_port);
    server->last_step_ = Clock::now();
    server->StepModel();
    return server;
}

void PlantServer::StepModel() {
    const auto now = Clock::now();
    model_.Step(now - last_step_);
    last_step_ = now;
    const Readings& readings_f = model_.SensorReadings();
    for (int s = 0; s < kSensorCount; ++s) {
        const double tenths = std::clamp(std::round(readings_f[static_cast<std::size_t>(s)] * 10.0),
                                         -32768.0, 32767.0);
        map_->tab_input_registers[s] =
            static_cast<std::uint16_t>(static_cast<std::int32_t>(tenths) & 0xFFFF);
    }
}

// The registers drive the model, unless the heartbeat has stopped: then the
// outputs are 0 %, in the registers too, so that a client reads what the plant does.
void PlantServer::ApplyOutputs() {
    const bool held = heartbeat_ && !beating_;
    Outputs percent{};
    for (int t = 0; t < kTankCount; ++t) {
        if (held) map_->tab_registers[t] = 0;
        percent[static_cast<std::size_t>(t)] = map_->tab_registers[t] / 10.0;
    }
    model_.SetOutputs(percent);
}

// The outputs written always drive the model; the heartbeat only adds the watchdog.
void PlantServer::WatchHeartbeat(Clock::time_point now) {
    if (!heartbeat_) {
        ApplyOutputs();
        return;
    }
    const std::uint16_t value = map_->tab_registers[heartbeat_->address];
    if (value != beat_value_) {
        beat_value_ = value;
        beat_at_ = now;
        if (!beating_)
            std::cout << "quelmara-plant: heartbeat in register " << heartbeat_->address
                      << ": the outputs follow holding registers 0.." << kTankCount - 1
                      << std::endl;
        beating_ = true;
    } else if (beating_ && now - beat_at_ >= heartbeat_->timeout) {
        beating_ = false;
        std::cout << "quelmara-plant: no heartbeat for " << heartbeat_->timeout.count()
                  << " ms: the outputs are held at 0 %" << std::endl;
    }
    ApplyOutputs();
}

void PlantServer::Close(Client& client) {
    if (client.fd >= 0) ::close(client.fd);
    client.fd = -1;
}

void PlantServer::SetLowWater(Client& client, int bytes) {
    if (client.low_water == bytes) return;
    // Keeps poll from waking for every byte of a request that arrives in pieces.
    if (::setsockopt(client.fd, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes) != 0) {
        Close(client);
        return;
    }
    client.low_water = bytes;
}

int PlantServer::WaitMillis(Clock::time_point now) const {
    auto wait = std::chrono::milliseconds(100);
    for (const Client& c : clients_) {
        if (!c.request_began) continue;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*c.request_began +
                                                                       kRequestTimeLimit - now);
        wait = std::clamp(left, std::chrono::milliseconds(1), wait);
    }
    return static_cast<int>(wait.count());
}

void PlantServer::Accept(Clock::time_point now) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (fd >= FD_SETSIZE) {  // libmodbus waits on its socket with select
        ::close(fd);
        return;
    }
    if (static_cast<int>(clients_.size()) >= kMaxClients) {
        // Full: one that never asked anything gives way first, then the one idle
        // the longest, so that idle connections cannot lock out a client that polls.
        auto idlest = std::min_element(
            clients_.begin(), clients_.end(), [](const Client& a, const Client& b) {
                return std::pair(a.answered, a.last_seen) < std::pair(b.answered, b.last_seen);
            });
        Close(*idlest);
        clients_.erase(idlest);
    }
    clients_.push_back(Client{fd, now, false, std::nullopt, 1});
}

// Answers the requests that have arrived whole; leaves a partial one in the
// socket until the rest is there, unless the client will send no more.
void PlantServer::Read(Client& client, bool hung_up, Clock::time_point now) {
    for (int turn = 0; turn < kRequestsPerTurn && client.fd >= 0; ++turn) {
        std::uint8_t head[MODBUS_TCP_MAX_ADU_LENGTH];
        const ssize_t got = ::recv(client.fd, head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (got <= 0) {
            Close(client);  // gone, or failed
            return;
        }
        int whole = kHeaderLength;
        if (got >= kLengthEnd) {
            const int length = (head[4] << 8) | head[5];
            if (length < 2 || length > MODBUS_TCP_MAX_ADU_LENGTH - kLengthEnd) {
                Close(client);  // not a Modbus TCP request
                return;
            }
            whole = kLengthEnd + length;
        }
        if (got < whole && hung_up) {
            Close(client);
            return;
        }
        if (got < whole) {
            if (!client.request_began) client.request_began = now;
            SetLowWater(client, whole);
            return;
        }
        SetLowWater(client, 1);
        client.request_began.reset();
        client.last_seen = now;
        client.answered = true;
        if (client.fd < 0 || !Answer(client.fd)) Close(client);
    }
}

bool PlantServer::Answer(int fd) {
    std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    modbus_set_socket(ctx_, fd);
    const int length = modbus_receive(ctx_, query);
    if (length < 0) return false;  // a request that cannot be parsed
    if (length == 0) return true;  // not for this server
    StepModel();                   // answer with the plant as it is now
    // The socket does not block: a client that does not read its replies is closed.
    if (modbus_reply(ctx_, query, length, map_) < 0) return false;
    WatchHeartbeat(Clock::now());
    return true;
}

Result<void> PlantServer::Serve(const std::atomic<bool>& stop) {
    std::vector<pollfd> ready;
    while (!stop) {
        ready.assign(1, pollfd{listen_fd_, POLLIN, 0});
        for (const Client& c : clients_) ready.push_back(pollfd{c.fd, POLLIN | POLLRDHUP, 0});
        const int n = ::poll(ready.data(), ready.size(), WaitMillis(Clock::now()));
        if (n < 0 && errno != EINTR) return LastModbusError("waiting for requests");
        StepModel();
        const auto now = Clock::now();
        for (std::size_t i = 1; n > 0 && i < ready.size(); ++i)
            if (ready[i].revents != 0)
                Read(clients_[i - 1], (ready[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0,
                     now);
        for (Client& c : clients_)
            if (c.request_began && now - *c.request_began >= kRequestTimeLimit) Close(c);
        std::erase_if(clients_, [](const Client& c) { return c.fd < 0; });
        if (n > 0 && (ready[0].revents & POLLIN) != 0) Accept(now);
        WatchHeartbeat(now);
    }
    return {};
}

}  // namespace plant
