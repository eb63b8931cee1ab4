#include "PlantServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <modbus.h>
#include <netinet/in.h>
#include <poll.h>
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

// A Modbus TCP request begins with a 7-byte header: transaction (0..1), protocol
// (2..3, always 0), the count of the bytes after it (4..5) and the unit (6). The
// function code follows.
constexpr std::size_t kProtocolEnd = 4;
constexpr std::size_t kLengthEnd = 6;
constexpr int kHeaderLength = 7;
constexpr int kFunction = 7;

// A backlog beyond the table, so that a burst of connections drops no SYN (the
// client would wait a second to try again) and is refused at once instead.
constexpr int kBacklog = 64;

// The whole length of the request that `held` bytes begin: 0 while too little has
// arrived to tell, -1 when they are no Modbus TCP request.
int RequestLength(const std::uint8_t* bytes, std::size_t held) {
    if (held >= kProtocolEnd && (bytes[2] != 0 || bytes[3] != 0)) return -1;
    if (held < kLengthEnd) return 0;
    const int length = (bytes[4] << 8) | bytes[5];
    // At least a unit and a function code.
    if (length < 2 || length > MODBUS_MAX_PDU_LENGTH + 1) return -1;
    return static_cast<int>(kLengthEnd) + length;
}

int Word(const std::uint8_t* request, int at) { return (request[at] << 8) | request[at + 1]; }

// The exception that a whole request gets before libmodbus sees it, or 0: its
// length disagrees with its own fields, a count is out of range, or the function
// is not served. libmodbus would read such a request past its end, or sleep and
// flush the socket before refusing it, holding every other client meanwhile.
// `request` lies in a zeroed buffer of the longest request.
int Refusal(const std::uint8_t* request, int length) {
    const int pdu = length - kHeaderLength;  // the function code and what follows
    const auto count = [&](int at, int most) {
        const int n = Word(request, at);
        return n >= 1 && n <= most;
    };
    const int bytes = request[12];  // the byte count of a write of several
    bool sound = false;
    switch (request[kFunction]) {
        case MODBUS_FC_READ_COILS:
        case MODBUS_FC_READ_DISCRETE_INPUTS:
            sound = pdu == 5 && count(10, MODBUS_MAX_READ_BITS);
            break;
        case MODBUS_FC_READ_HOLDING_REGISTERS:
        case MODBUS_FC_READ_INPUT_REGISTERS:
            sound = pdu == 5 && count(10, MODBUS_MAX_READ_REGISTERS);
            break;
        case MODBUS_FC_WRITE_SINGLE_COIL:
        case MODBUS_FC_WRITE_SINGLE_REGISTER:
            sound = pdu == 5;
            break;
        case MODBUS_FC_WRITE_MULTIPLE_COILS:
            sound = count(10, MODBUS_MAX_WRITE_BITS) && bytes == (Word(request, 10) + 7) / 8 &&
                    pdu == 6 + bytes;
            break;
        case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
            sound = count(10, MODBUS_MAX_WRITE_REGISTERS) && bytes == 2 * Word(request, 10) &&
                    pdu == 6 + bytes;
            break;
        case MODBUS_FC_REPORT_SLAVE_ID:
            sound = pdu == 1;
            break;
        case MODBUS_FC_MASK_WRITE_REGISTER:
            sound = pdu == 7;
            break;
        case MODBUS_FC_WRITE_AND_READ_REGISTERS:
            sound = count(10, MODBUS_MAX_WR_READ_REGISTERS) &&
                    count(14, MODBUS_MAX_WR_WRITE_REGISTERS) &&
                    request[16] == 2 * Word(request, 14) && pdu == 10 + request[16];
            break;
        default:
            return MODBUS_EXCEPTION_ILLEGAL_FUNCTION;
    }
    return sound ? 0 : MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
}

}  // namespace

PlantServer::PlantServer(std::uint64_t seed, std::optional<Heartbeat> heartbeat)
    : model_(seed), heartbeat_(heartbeat) {}

PlantServer::~PlantServer() {
    for (Client& c : clients_) Close(c);
    if (listen_fd_ >= 0) ::close(listen_fd_);
    if (map_ != nullptr) modbus_mapping_free(map_);
    if (ctx_ != nullptr) modbus_free(ctx_);
}

ui::Result<std::unique_ptr<PlantServer>> PlantServer::Listen(const std::string& address, int port,
                                                             std::uint64_t seed,
                                                             std::optional<Heartbeat> heartbeat) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1)
        return ui::Error{"not a dotted IPv4 address: " + address};
    if (port < 0 || port > 65535) return ui::Error{"not a port: " + std::to_string(port)};
    if (heartbeat && (heartbeat->address < kTankCount || heartbeat->address > 65535))
        return ui::Error{"the heartbeat register must be from " + std::to_string(kTankCount) +
                         " to 65535, past the outputs, not " + std::to_string(heartbeat->address)};
    std::unique_ptr<PlantServer> server(new PlantServer(seed, heartbeat));
    server->ctx_ = modbus_new_tcp(address.c_str(), port);
    if (server->ctx_ == nullptr) return LastModbusError("setting up " + address);
    const int holding = heartbeat ? std::max(kTankCount, heartbeat->address + 1) : kTankCount;
    server->map_ = modbus_mapping_new(0, 0, holding, kSensorCount);
    if (server->map_ == nullptr) return LastModbusError("allocating the registers");
    server->listen_fd_ = modbus_tcp_listen(server->ctx_, kBacklog);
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
    if (heartbeat_) {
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
    }
    ApplyOutputs();
}

void PlantServer::Close(Client& client) {
    if (client.fd >= 0) ::close(client.fd);
    client.fd = -1;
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
    for (int i = 0; i < kBacklog; ++i) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (static_cast<int>(clients_.size()) >= kMaxClients) {
            const auto replaced = Replaceable(now);
            if (replaced == clients_.end()) {
                ::close(fd);  // every connection asks at its pace: the newcomer is refused
                continue;
            }
            Close(*replaced);
            clients_.erase(replaced);
        }
        Client& added = clients_.emplace_back();
        added.fd = fd;
        added.accepted = now;
    }
}

// The connection a newcomer may replace: the oldest one that has had its grace
// and never sent a whole request, or else the one most overdue against its own
// pace; none when every one asks as it has been asking.
std::vector<PlantServer::Client>::iterator PlantServer::Replaceable(Clock::time_point now) {
    auto silent = clients_.end();
    for (auto c = clients_.begin(); c != clients_.end(); ++c)
        if (!c->last_request && now - c->accepted >= kFirstRequestGrace &&
            (silent == clients_.end() || c->accepted < silent->accepted))
            silent = c;
    if (silent != clients_.end()) return silent;
    auto overdue = clients_.end();
    double most = kOverdue;
    for (auto c = clients_.begin(); c != clients_.end(); ++c) {
        if (!c->last_request) continue;
        const double paces =
            std::chrono::duration<double>(now - *c->last_request) /
            std::chrono::duration<double>(std::max<Clock::duration>(c->pace, kLeastPace));
        if (paces > most) {
            most = paces;
            overdue = c;
        }
    }
    return overdue;
}

// Takes in what has arrived and answers each request it completes; a partial one
// stays with the connection until the rest arrives.
void PlantServer::Read(Client& client, Clock::time_point now) {
    static_assert(kLongestRequest == MODBUS_TCP_MAX_ADU_LENGTH);
    const ssize_t got = ::recv(client.fd, client.partial.data() + client.held,
                               client.partial.size() - client.held, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (got <= 0) {
        Close(client);  // gone, or failed
        return;
    }
    client.held += static_cast<std::size_t>(got);
    std::size_t used = 0;
    bool answered = false;
    while (client.fd >= 0) {
        const int length = RequestLength(client.partial.data() + used, client.held - used);
        if (length < 0) {
            Close(client);  // not a Modbus TCP request
            return;
        }
        if (length == 0 || client.held - used < static_cast<std::size_t>(length)) break;
        std::array<std::uint8_t, kLongestRequest> request{};
        std::copy_n(client.partial.begin() + static_cast<std::ptrdiff_t>(used), length,
                    request.begin());
        used += static_cast<std::size_t>(length);
        if (client.last_request) client.pace = std::max(client.pace, now - *client.last_request);
        client.last_request = now;
        answered = true;
        if (!Answer(client.fd, request.data(), length)) Close(client);
    }
    if (client.fd < 0) return;
    std::copy(client.partial.begin() + static_cast<std::ptrdiff_t>(used),
              client.partial.begin() + static_cast<std::ptrdiff_t>(client.held),
              client.partial.begin());
    client.held -= used;
    if (client.held == 0)
        client.request_began.reset();
    else if (answered || !client.request_began)
        client.request_began = now;
}

bool PlantServer::Answer(int fd, const std::uint8_t* request, int length) {
    StepModel();  // answer with the plant as it is now
    modbus_set_socket(ctx_, fd);
    // The socket does not block: a client that does not read its replies is closed.
    const int refusal = Refusal(request, length);
    const int sent = refusal != 0 ? modbus_reply_exception(ctx_, request, refusal)
                                  : modbus_reply(ctx_, request, length, map_);
    if (sent < 0) return false;
    WatchHeartbeat(Clock::now());
    return true;
}

ui::Result<void> PlantServer::Serve(const std::atomic<bool>& stop) {
    std::vector<pollfd> ready;
    while (!stop) {
        ready.assign(1, pollfd{listen_fd_, POLLIN, 0});
        for (const Client& c : clients_) ready.push_back(pollfd{c.fd, POLLIN, 0});
        const int n = ::poll(ready.data(), ready.size(), WaitMillis(Clock::now()));
        if (n < 0 && errno != EINTR) return LastModbusError("waiting for requests");
        StepModel();
        const auto now = Clock::now();
        for (std::size_t i = 1; n > 0 && i < ready.size(); ++i)
            if (ready[i].revents != 0) Read(clients_[i - 1], now);
        for (Client& c : clients_)
            if (c.request_began && now - *c.request_began >= kRequestTimeLimit) Close(c);
        std::erase_if(clients_, [](const Client& c) { return c.fd < 0; });
        if (n > 0 && (ready[0].revents & POLLIN) != 0) Accept(now);
        WatchHeartbeat(now);
    }
    return {};
}

}  // namespace plant
