// quelmara-plant as a server of several clients: slow and idle ones hold no one
// else, and its heartbeat watchdog holds the outputs at 0 % when the beat stops.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "LoopThread.h"
#include "PlantProcess.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using plant_test::ChildProcess;
using plant_test::ReadHolding;
using plant_test::StartPlant;

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The twelve input registers as mbpoll (Debian's Modbus master) reads them; empty
// when it got no reply within its 1 s.
std::vector<std::string> MbpollReadings(int port) {
    ChildProcess mbpoll({"mbpoll", "-m", "tcp", "-a", "1", "-0", "-1", "-o", "1", "-t", "3", "-r",
                         "0", "-c", "12", "-p", std::to_string(port), "127.0.0.1"});
    std::vector<std::string> values;
    while (const std::optional<std::string> line = mbpoll.ReadLine(5s))
        if (line->starts_with("[")) values.push_back(*line);
    return values;
}

// User and system time of a process so far.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);  // utime, stime
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Sends a well-formed request one byte every 0.45 s, as long as the server
// keeps the connection; returns how long it kept it.
Clock::duration Trickle(int port) {
    const std::uint8_t request[] = {0, 1, 0, 0, 0, 6, 1, 4, 0, 0, 0, 12};
    const int fd = Connect(port);
    if (fd < 0) return Clock::duration::zero();
    const auto began = Clock::now();
    for (std::size_t i = 0; Clock::now() - began < 20s; ++i) {
        if (::send(fd, &request[i % sizeof request], 1, MSG_NOSIGNAL) != 1) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 450) > 0) break;  // closed: no reply comes to a request not sent whole
    }
    const auto held = Clock::now() - began;
    ::close(fd);
    return held;
}

// Sends requests as fast as it can and never reads the replies.
Clock::duration Flood(int port) {
    const std::uint8_t request[] = {0, 1, 0, 0, 0, 6, 1, 4, 0, 0, 0, 12};
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto began = Clock::now();
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        timeval limit{1, 0};  // a send that waits this long finds the server stuck
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        while (Clock::now() - began < 20s &&
               ::send(fd, request, sizeof request, MSG_NOSIGNAL) == sizeof request) {
        }
    }
    const auto held = Clock::now() - began;
    ::close(fd);
    return held;
}

struct BadClient {
    const char* name;
    Clock::duration (*run)(int port);
    Clock::duration at_least;  // the server keeps it this long at least
    Clock::duration at_most;   // and closes it within this
    double most_cpu;           // seconds of the server's time meanwhile
};

class QuelmaraPlantClients : public ::testing::TestWithParam<BadClient> {};

TEST_P(QuelmaraPlantClients, ABadOneHoldsNoOtherAndIsClosed) {
    plant_test::Watchdog watchdog(60s);
    const BadClient& c = GetParam();
    int port = 0;
    auto plant = StartPlant(port);
    ASSERT_TRUE(plant);
    const double cpu = CpuSeconds(plant->Pid());
    auto bad = std::async(std::launch::async, c.run, port);
    int reads = 0;
    do {  // mbpoll reads as long as the bad client is there
        std::this_thread::sleep_for(100ms);
        const auto asked = Clock::now();
        EXPECT_EQ(MbpollReadings(port).size(), 12u) << "read " << reads;
        EXPECT_LT(Clock::now() - asked, 800ms) << "read " << reads;
    } while (++reads < 100 && bad.wait_for(0s) == std::future_status::timeout);
    EXPECT_GE(reads, 3) << "the bad client was closed before mbpoll had read";
    const auto held = bad.get();
    EXPECT_GE(held, c.at_least);
    EXPECT_LE(held, c.at_most);
    EXPECT_LT(CpuSeconds(plant->Pid()) - cpu, c.most_cpu);
}

// A request must arrive whole within 1 s, and waiting for one in pieces takes
// no time; replies that cannot be sent at once close the connection.
INSTANTIATE_TEST_SUITE_P(
    Slow, QuelmaraPlantClients,
    ::testing::Values(BadClient{"one_byte_at_a_time", &Trickle, 900ms, 2500ms, 0.3},
                      BadClient{"never_reading_its_replies", &Flood, 0ms, 15s, 60.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuelmaraPlant, IdleConnectionsLockOutNeitherANewClientNorOneThatPolls) {
    plant_test::Watchdog watchdog(60s);
    int port = 0;
    auto plant = StartPlant(port);
    ASSERT_TRUE(plant);
    modbus_t* poller = modbus_new_tcp("127.0.0.1", port);
    ASSERT_NE(poller, nullptr);
    modbus_set_response_timeout(poller, 1, 0);
    std::uint16_t regs[12];
    ASSERT_EQ(modbus_connect(poller), 0);
    EXPECT_EQ(modbus_read_input_registers(poller, 0, 12, regs), 12);

    std::vector<int> idle;
    for (int i = 0; i < 40; ++i) idle.push_back(Connect(port));
    std::this_thread::sleep_for(300ms);  // all taken in by the server
    EXPECT_EQ(MbpollReadings(port).size(), 12u) << "a new client was locked out";
    EXPECT_EQ(modbus_read_input_registers(poller, 0, 12, regs), 12)
        << "the polling client was dropped for an idle one: " << modbus_strerror(errno);
    modbus_close(poller);
    modbus_free(poller);
    for (int fd : idle) ::close(fd);
}

// Without a heartbeat, the outputs written drive the model from the first write.
TEST(QuelmaraPlant, OutputsMoveTheModelWithoutAHeartbeat) {
    plant_test::Watchdog watchdog(60s);
    int port = 0;
    auto plant = StartPlant(port);
    ASSERT_TRUE(plant);
    const auto close = [](modbus_t* c) {
        modbus_close(c);
        modbus_free(c);
    };
    const std::unique_ptr<modbus_t, decltype(close)> ctx(modbus_new_tcp("127.0.0.1", port), close);
    ASSERT_NE(ctx, nullptr);
    modbus_set_response_timeout(ctx.get(), 1, 0);
    ASSERT_EQ(modbus_connect(ctx.get()), 0);
    // The twelve readings summed, in tenths of a degree F.
    const auto sum = [&]() -> std::optional<int> {
        std::uint16_t regs[12];
        if (modbus_read_input_registers(ctx.get(), 0, 12, regs) != 12) return std::nullopt;
        int total = 0;
        for (std::uint16_t r : regs) total += static_cast<std::int16_t>(r);
        return total;
    };
    const std::optional<int> before = sum();
    ASSERT_TRUE(before);
    const std::vector<std::uint16_t> full(6, 1000);
    ASSERT_EQ(modbus_write_registers(ctx.get(), 0, 6, full.data()), 6);

    // At 100 % the sum rises by about 2.7 F a second; noise and rounding move it
    // by 4.8 F at most.
    std::optional<int> after = before;
    for (const auto began = Clock::now();
         after && *after < *before + 60 && Clock::now() - began < 10s; after = sum())
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(after);
    EXPECT_GE(*after - *before, 60) << "the tanks did not warm at 100 %";
    EXPECT_EQ(ReadHolding(port, 6), full);
}

TEST(QuelmaraPlant, OutputsCountOnlyWhileTheHeartbeatChanges) {
    plant_test::Watchdog watchdog(60s);
    int port = 0;
    auto plant = StartPlant(port, {"--heartbeat", "20", "--heartbeat-timeout-ms", "500"});
    ASSERT_TRUE(plant);
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    ASSERT_NE(ctx, nullptr);
    modbus_set_response_timeout(ctx, 1, 0);
    ASSERT_EQ(modbus_connect(ctx), 0);
    const std::vector<std::uint16_t> full{1000, 1000, 1000, 1000, 1000, 1000};
    const std::vector<std::uint16_t> none(6, 0);
    const auto beat = [&](std::uint16_t n) {
        EXPECT_EQ(modbus_write_registers(ctx, 0, 6, full.data()), 6);
        EXPECT_EQ(modbus_write_register(ctx, 20, n), 1);
    };

    EXPECT_EQ(modbus_write_registers(ctx, 0, 6, full.data()), 6);
    EXPECT_EQ(ReadHolding(port, 6), none) << "no heartbeat yet";
    std::uint16_t n = 1;
    beat(n++);  // outputs written before the first beat do not count
    EXPECT_EQ(ReadHolding(port, 6), none);
    for (const auto began = Clock::now(); Clock::now() - began < 1500ms; ++n) {
        beat(n);
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(ReadHolding(port, 6), full) << "beat " << n;
    }
    for (int i = 0; i < 5; ++i) {  // the same value is no beat
        EXPECT_EQ(modbus_write_register(ctx, 20, n), 1);
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(ReadHolding(port, 6), none) << "the heartbeat stopped 1 s ago";
    beat(++n);
    beat(++n);
    EXPECT_EQ(ReadHolding(port, 6), full) << "beating again";
    modbus_close(ctx);
    modbus_free(ctx);
}

TEST(QuelmaraPlant, RefusesAHeartbeatOnAnOutput) {
    ChildProcess plant({QUELMARA_PLANT_SERVER, "127.0.0.1", "0", "--heartbeat", "3"});
    EXPECT_EQ(plant.ReadLine(5s), std::nullopt);
}

}  // namespace
