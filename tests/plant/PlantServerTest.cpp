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
#include <random>
#include <sstream>
#include <thread>

#include "LoopThread.h"
#include "PlantProcess.h"
#include "tests/support/ChildProcess.h"
#include "tools/plant/PlantServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using plant_test::ReadHolding;
using plant_test::StartPlant;
using testing_support::ChildProcess;

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval limit{1, 0};  // a server that takes in no one is not waited on
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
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

struct ModbusClose {
    void operator()(modbus_t* ctx) const {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};
using ModbusClient = std::unique_ptr<modbus_t, ModbusClose>;

// A libmodbus client of the test's own with a 1 s response timeout; null when
// it cannot connect.
ModbusClient ConnectModbus(int port) {
    ModbusClient ctx(modbus_new_tcp("127.0.0.1", port));
    if (ctx == nullptr) return ctx;
    modbus_set_response_timeout(ctx.get(), 1, 0);
    if (modbus_connect(ctx.get()) != 0) ctx.reset();
    return ctx;
}

constexpr const char* kNoMbpoll = "mbpoll is not installed (scripts/setup.sh installs it)";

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

// Sends requests as fast as it can and never reads the replies, on one
// connection after another for 1.5 s; returns the longest the server kept one.
Clock::duration Flood(int port) {
    const std::uint8_t request[] = {0, 1, 0, 0, 0, 6, 1, 4, 0, 0, 0, 12};
    Clock::duration longest{};
    for (const auto began = Clock::now(); Clock::now() - began < 1500ms;) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto connected = Clock::now();
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            timeval limit{1, 0};  // a send that waits this long finds the server stuck
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            while (Clock::now() - connected < 20s &&
                   ::send(fd, request, sizeof request, MSG_NOSIGNAL) == sizeof request) {
            }
        }
        longest = std::max(longest, Clock::now() - connected);
        ::close(fd);
    }
    return longest;
}

struct BadClient {
    const char* name;
    Clock::duration (*run)(int port);
    Clock::duration at_least;  // the server keeps it this long at least
    Clock::duration at_most;   // and closes it within this
    double most_cpu;           // seconds of the server's time meanwhile
};

// A test with a quelmara-plant of its own on a free port.
template <typename Param>
class PlantTest : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        plant_ = StartPlant(port_);
        ASSERT_TRUE(plant_);
    }

    plant_test::Watchdog watchdog_{60s};
    int port_ = 0;
    std::unique_ptr<ChildProcess> plant_;
};

class QuelmaraPlantClients : public PlantTest<BadClient> {};

TEST_P(QuelmaraPlantClients, ABadOneHoldsNoOtherAndIsClosed) {
    if (!testing_support::OnPath("mbpoll")) GTEST_SKIP() << kNoMbpoll;
    const BadClient& c = GetParam();
    const int port = port_;
    const double cpu = CpuSeconds(plant_->Pid());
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
    EXPECT_LT(CpuSeconds(plant_->Pid()) - cpu, c.most_cpu);
}

// A request must arrive whole within 1 s, and waiting for one in pieces takes
// no time; replies that cannot be sent at once close the connection.
INSTANTIATE_TEST_SUITE_P(
    Slow, QuelmaraPlantClients,
    ::testing::Values(BadClient{"one_byte_at_a_time", &Trickle, 900ms, 2500ms, 0.3},
                      BadClient{"never_reading_its_replies", &Flood, 0ms, 15s, 60.0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(QuelmaraPlant, IdleConnectionsLockOutNeitherANewClientNorOneThatPolls) {
    if (!testing_support::OnPath("mbpoll")) GTEST_SKIP() << kNoMbpoll;
    plant_test::Watchdog watchdog(60s);
    int port = 0;
    auto plant = StartPlant(port);
    ASSERT_TRUE(plant);
    const ModbusClient poller = ConnectModbus(port);
    ASSERT_NE(poller, nullptr);
    std::uint16_t regs[12];
    EXPECT_EQ(modbus_read_input_registers(poller.get(), 0, 12, regs), 12);

    std::vector<int> idle;
    for (int i = 0; i < 40; ++i) idle.push_back(Connect(port));
    std::this_thread::sleep_for(300ms);  // all taken in by the server
    EXPECT_EQ(MbpollReadings(port).size(), 12u) << "a new client was locked out";
    EXPECT_EQ(modbus_read_input_registers(poller.get(), 0, 12, regs), 12)
        << "the polling client was dropped for an idle one: " << modbus_strerror(errno);
    for (int fd : idle) ::close(fd);
}

// mbpoll polling the twelve readings every 100 ms on one connection, as a
// supervisor does, and giving each reply at most 100 ms.
class PollingMbpoll {
public:
    explicit PollingMbpoll(int port)
        : mbpoll_({"sh", "-c",
                   "exec stdbuf -oL mbpoll -m tcp -a 1 -0 -t 3 -r 0 -c 12 -l 100 -o 0.1 -p " +
                       std::to_string(port) + " 127.0.0.1 2>&1"}) {}

    // Reads its output until `polls` more polls have ended or `limit` has passed.
    void Watch(int polls, std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        for (int ended = 0; ended < polls;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            const std::optional<std::string> line = mbpoll_.ReadLine(left);
            if (!line) return;
            if (line->starts_with("[11]:")) {
                ++answered;
                ++ended;
            } else if (line->find("failed") != std::string::npos) {
                failures.push_back(*line);
                ++ended;
            }
        }
    }

    int answered = 0;
    std::vector<std::string> failures;

private:
    ChildProcess mbpoll_;
};

// Waits for the server to answer or close, or for the crowd to be sent home.
void AwaitServer(int fd, std::stop_token stop, std::chrono::milliseconds limit) {
    pollfd p{fd, POLLIN, 0};
    for (const auto began = Clock::now(); !stop.stop_requested() && Clock::now() - began < limit;)
        if (::poll(&p, 1, 10) != 0) return;
}

// Sends a write of six registers whose byte count promises twelve bytes that
// never come, behind a header that counts only the bytes sent. The clients send
// together, every 250 ms, so that a server that waits on each in turn holds
// the others for all of their waits.
void Stall(std::stop_token stop, int port, int /*index*/, std::atomic<int>& rounds) {
    const std::uint8_t request[] = {0, 1, 0, 0, 0, 7, 1, 16, 0, 0, 0, 6, 12};
    while (!stop.stop_requested()) {
        const int fd = Connect(port);
        const auto since = Clock::now().time_since_epoch();
        std::this_thread::sleep_until(Clock::time_point(since - since % 250ms + 250ms));
        if (fd >= 0 && ::send(fd, request, sizeof request, MSG_NOSIGNAL) == sizeof request) {
            ++rounds;
            AwaitServer(fd, stop, 2s);
        }
        if (fd >= 0) ::close(fd);
    }
}

// Sends random bytes, half of the time behind a header that counts them, so that
// they reach the function code and its fields.
void Garble(std::stop_token stop, int port, int index, std::atomic<int>& rounds) {
    std::mt19937 random(static_cast<unsigned>(index));
    while (!stop.stop_requested()) {
        std::vector<std::uint8_t> bytes(1 + random() % 300);
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
        if (random() % 2 == 0) {
            const std::size_t counted = 2 + random() % 253;
            bytes.resize(6 + counted);
            bytes[2] = bytes[3] = 0;
            bytes[4] = static_cast<std::uint8_t>(counted >> 8);
            bytes[5] = static_cast<std::uint8_t>(counted & 0xFF);
        }
        const int fd = Connect(port);
        if (fd >= 0 && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0) {
            ++rounds;
            AwaitServer(fd, stop, 20ms);
        }
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(20ms);
    }
}

// Polls as fast as the server answers, and connects again at once when closed
// or refused.
void Grab(std::stop_token stop, int port, int /*index*/, std::atomic<int>& rounds) {
    std::uint16_t regs[12];
    ModbusClient ctx;
    while (!stop.stop_requested()) {
        if (ctx == nullptr) ctx = ConnectModbus(port);
        if (ctx != nullptr && modbus_read_input_registers(ctx.get(), 0, 12, regs) == 12) {
            ++rounds;
            std::this_thread::sleep_for(1ms);
            continue;
        }
        ctx.reset();
        std::this_thread::sleep_for(10ms);
    }
}

struct Crowd {
    const char* name;
    int clients;
    void (*run)(std::stop_token, int port, int index, std::atomic<int>& rounds);
    int least_rounds;  // requests sent, so that the crowd did press the server
};

class QuelmaraPlantCrowds : public PlantTest<Crowd> {};

TEST_P(QuelmaraPlantCrowds, AnswerEveryPollOfASteadyClientWithin100Ms) {
    if (!testing_support::OnPath("mbpoll")) GTEST_SKIP() << kNoMbpoll;
    const Crowd& crowd = GetParam();
    PollingMbpoll mbpoll(port_);
    mbpoll.Watch(1, 5s);
    ASSERT_EQ(mbpoll.answered, 1) << ::testing::PrintToString(mbpoll.failures);

    std::atomic<int> rounds{0};
    {
        std::vector<std::jthread> clients;
        for (int i = 0; i < crowd.clients; ++i)
            clients.emplace_back(crowd.run, port_, i, std::ref(rounds));
        mbpoll.Watch(20, 10s);
        for (std::jthread& c : clients) c.request_stop();  // all at once, then each is joined
    }
    EXPECT_EQ(mbpoll.answered, 21);
    EXPECT_EQ(mbpoll.failures, std::vector<std::string>{});
    EXPECT_GE(rounds, crowd.least_rounds);
}

INSTANTIATE_TEST_SUITE_P(Beside, QuelmaraPlantCrowds,
                         ::testing::Values(Crowd{"four_stalling_writes", 4, &Stall, 16},
                                           Crowd{"forty_sending_garbage", 40, &Garble, 200},
                                           Crowd{"sixteen_greedy_pollers", 16, &Grab, 1000}),
                         [](const auto& test) { return std::string(test.param.name); });

// A request that disagrees with itself, and the exception it gets.
struct Malformed {
    const char* name;
    std::vector<std::uint8_t> request;  // the header's unit and what follows
    std::uint8_t exception;
};

class QuelmaraPlantRequests : public PlantTest<Malformed> {};

// Each is answered at once with its exception, and the next request on the same
// connection as well: nothing is waited for or thrown away.
TEST_P(QuelmaraPlantRequests, AMalformedOneGetsItsExceptionAtOnce) {
    const Malformed& m = GetParam();
    std::vector<std::uint8_t> bytes{0, 7, 0, 0, 0, static_cast<std::uint8_t>(m.request.size())};
    bytes.insert(bytes.end(), m.request.begin(), m.request.end());
    const std::uint8_t next[] = {0, 8, 0, 0, 0, 6, 1, 4, 0, 0, 0, 1};
    bytes.insert(bytes.end(), std::begin(next), std::end(next));
    const int fd = Connect(port_);
    ASSERT_GE(fd, 0);
    const auto sent = Clock::now();
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    std::vector<std::uint8_t> replies;
    std::uint8_t chunk[64];
    pollfd p{fd, POLLIN, 0};
    while (replies.size() < 9 + 11 && Clock::now() - sent < 2s && ::poll(&p, 1, 100) >= 0) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got == 0) break;
        if (got > 0) replies.insert(replies.end(), chunk, chunk + got);
    }
    const auto took = Clock::now() - sent;
    ::close(fd);
    const std::uint8_t function = m.request[1];
    const std::vector<std::uint8_t> exception{
        0, 7, 0, 0, 0, 3, 1, static_cast<std::uint8_t>(function | 0x80), m.exception};
    ASSERT_EQ(replies.size(), 9u + 11u);
    EXPECT_EQ(std::vector<std::uint8_t>(replies.begin(), replies.begin() + 9), exception);
    EXPECT_EQ(std::vector<std::uint8_t>(replies.begin() + 9, replies.begin() + 15),
              (std::vector<std::uint8_t>{0, 8, 0, 0, 0, 5}));
    EXPECT_LT(took, 100ms);
}

constexpr std::uint8_t kValue = MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE;
constexpr std::uint8_t kFunction = MODBUS_EXCEPTION_ILLEGAL_FUNCTION;

INSTANTIATE_TEST_SUITE_P(
    Refused, QuelmaraPlantRequests,
    ::testing::Values(
        Malformed{"write_promising_more_than_counted", {1, 16, 0, 0, 0, 6, 12}, kValue},
        Malformed{"write_of_a_byte_count_not_its_registers", {1, 16, 0, 0, 0, 2, 2, 0, 1}, kValue},
        Malformed{"read_of_no_register", {1, 4, 0, 0, 0, 0}, kValue},
        Malformed{"read_of_too_many_registers", {1, 3, 0, 0, 0, 126}, kValue},
        Malformed{"read_longer_than_it_should_be", {1, 4, 0, 0, 0, 1, 0}, kValue},
        Malformed{"single_write_cut_short", {1, 6, 0, 0, 0}, kValue},
        Malformed{"read_exception_status", {1, 7}, kFunction},
        Malformed{"unknown_function", {1, 0x41, 0, 0}, kFunction}),
    [](const auto& test) { return std::string(test.param.name); });

// A full table takes a newcomer only in place of a connection that has been
// idle for more than twice its pace (1 s at least), the most overdue first.
TEST(QuelmaraPlant, ANewcomerReplacesOnlyAConnectionOverdueAgainstItsPace) {
    if (!testing_support::OnPath("mbpoll")) GTEST_SKIP() << kNoMbpoll;
    plant_test::Watchdog watchdog(60s);
    int port = 0;
    auto plant = StartPlant(port);
    ASSERT_TRUE(plant);
    std::vector<ModbusClient> table;
    std::uint16_t regs[12];
    const auto reads = [&](std::size_t i) {
        return modbus_read_input_registers(table[i].get(), 0, 12, regs) == 12;
    };
    for (int i = 0; i < plant::PlantServer::kMaxClients; ++i) {
        table.push_back(ConnectModbus(port));
        ASSERT_NE(table.back(), nullptr) << "client " << i;
        ASSERT_TRUE(reads(table.size() - 1)) << "client " << i;
    }
    EXPECT_EQ(MbpollReadings(port).size(), 0u) << "a newcomer replaced one that had just asked";

    const std::size_t steady = table.size() - 1;
    for (const auto began = Clock::now(); Clock::now() - began < 2300ms;) {
        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(reads(steady));
    }
    EXPECT_EQ(MbpollReadings(port).size(), 12u) << "no idle connection gave way";
    EXPECT_FALSE(reads(0)) << "the connection idle the longest was kept";
    EXPECT_TRUE(reads(steady)) << "the connection polling steadily was replaced";
}

// Without a heartbeat, the outputs written drive the model from the first write.
TEST(QuelmaraPlant, OutputsMoveTheModelWithoutAHeartbeat) {
    plant_test::Watchdog watchdog(60s);
    int port = 0;
    auto plant = StartPlant(port);
    ASSERT_TRUE(plant);
    const ModbusClient ctx = ConnectModbus(port);
    ASSERT_NE(ctx, nullptr);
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
    const ModbusClient ctx = ConnectModbus(port);
    ASSERT_NE(ctx, nullptr);
    const std::vector<std::uint16_t> full{1000, 1000, 1000, 1000, 1000, 1000};
    const std::vector<std::uint16_t> none(6, 0);
    const auto beat = [&](std::uint16_t n) {
        EXPECT_EQ(modbus_write_registers(ctx.get(), 0, 6, full.data()), 6);
        EXPECT_EQ(modbus_write_register(ctx.get(), 20, n), 1);
    };

    EXPECT_EQ(modbus_write_registers(ctx.get(), 0, 6, full.data()), 6);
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
        EXPECT_EQ(modbus_write_register(ctx.get(), 20, n), 1);
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(ReadHolding(port, 6), none) << "the heartbeat stopped 1 s ago";
    beat(++n);
    beat(++n);
    EXPECT_EQ(ReadHolding(port, 6), full) << "beating again";
}

TEST(QuelmaraPlant, RefusesAHeartbeatOnAnOutput) {
    ChildProcess plant({QUELMARA_PLANT_SERVER, "127.0.0.1", "0", "--heartbeat", "3"});
    EXPECT_EQ(plant.ReadLine(5s), std::nullopt);
}

}  // namespace
