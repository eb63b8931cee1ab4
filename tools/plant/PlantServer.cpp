#include "PlantServer.h"

#include <arpa/inet.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "plant/ModbusError.h"

namespace plant {

PlantServer::PlantServer(std::uint64_t seed) : model_(seed) {}

PlantServer::~PlantServer() {
    for (int fd : clients_) ::close(fd);
    if (listen_fd_ >= 0) ::close(listen_fd_);
    if (map_ != nullptr) modbus_mapping_free(map_);
    if (ctx_ != nullptr) modbus_free(ctx_);
}

Result<std::unique_ptr<PlantServer>> PlantServer::Listen(const std::string& address, int port,
                                                         std::uint64_t seed) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1)
        return Error{"not a dotted IPv4 address: " + address};
    if (port < 0 || port > 65535) return Error{"not a port: " + std::to_string(port)};
    std::unique_ptr<PlantServer> server(new PlantServer(seed));
    server->ctx_ = modbus_new_tcp(address.c_str(), port);
    if (server->ctx_ == nullptr) return LastModbusError("setting up " + address);
    server->map_ = modbus_mapping_new(0, 0, kTankCount, kSensorCount);
    if (server->map_ == nullptr) return LastModbusError("allocating the registers");
    server->listen_fd_ = modbus_tcp_listen(server->ctx_, PlantServer::kMaxClients);
    if (server->listen_fd_ < 0)
        return LastModbusError("listening on " + address + ":" + std::to_string(port));
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(server->listen_fd_, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        return LastModbusError("finding the port");
    server->port_ = ntohs(bound.sin_port);
    server->last_step_ = std::chrono::steady_clock::now();
    server->StepModel();
    return server;
}

void PlantServer::StepModel() {
    const auto now = std::chrono::steady_clock::now();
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

void PlantServer::Answer(int client, std::vector<int>& closed) {
    std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    modbus_set_socket(ctx_, client);
    const int length = modbus_receive(ctx_, query);
    if (length > 0) {
        StepModel();  // answer with the plant as it is now
        if (modbus_reply(ctx_, query, length, map_) < 0) closed.push_back(client);
        Outputs percent{};
        for (int t = 0; t < kTankCount; ++t)
            percent[static_cast<std::size_t>(t)] = map_->tab_registers[t] / 10.0;
        model_.SetOutputs(percent);
    } else if (length < 0) {
        closed.push_back(client);  // gone, or a request that cannot be parsed
    }
}

Result<void> PlantServer::Serve(const std::atomic<bool>& stop) {
    while (!stop) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(listen_fd_, &ready);
        int highest = listen_fd_;
        for (int fd : clients_) {
            FD_SET(fd, &ready);
            highest = std::max(highest, fd);
        }
        timeval wait{0, 100'000};
        const int n = ::select(highest + 1, &ready, nullptr, nullptr, &wait);
        if (n < 0 && errno != EINTR) return LastModbusError("waiting for requests");
        StepModel();
        if (n <= 0) continue;
        if (FD_ISSET(listen_fd_, &ready)) {
            const int fd = ::accept(listen_fd_, nullptr, nullptr);
            if (fd >= 0 && static_cast<int>(clients_.size()) < kMaxClients && fd < FD_SETSIZE)
                clients_.push_back(fd);
            else if (fd >= 0)
                ::close(fd);  // too many clients: refuse rather than starve the others
        }
        std::vector<int> closed;
        for (int fd : clients_)
            if (FD_ISSET(fd, &ready)) Answer(fd, closed);
        for (int fd : closed) {
            ::close(fd);
            std::erase(clients_, fd);
        }
    }
    return {};
}

}  // namespace plant
