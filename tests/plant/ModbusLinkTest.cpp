// The Modbus TCP link on loopback, against servers that the tests start and end:
// quelmara-plant, the npm package modbus-serial, and a server of wrong replies.

#include <gtest/gtest.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <random>

#include "FaultServer.h"
#include "LinkPanels.h"
#include "LoopThread.h"
#include "PlantProcess.h"
#include "RealTimeDriver.h"
#include "plant/ModbusBackend.h"
#include "plant/PlantLink.h"
#include "plant/ReconnectDelay.h"
#include "tests/support/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
using plant_test::Raw;
using plant_test::ReadHolding;
using plant_test::StartPlant;
using plant_test::StatusAlert;
using plant_test::StatusLine;
using testing_support::ChildProcess;

// NaN stands for "no reading". It is unequal to everything, itself included, so it has to be asked
// for with `isnan` and cannot be found with `==`.
bool NoReading(double raw) { return std::isnan(raw); }
bool AllNoReading(const std::vector<double>& raw) {
    return std::all_of(raw.begin(), raw.end(), NoReading);
}

// A function-local static, because the engine is handed its address: the clock must outlive every
// test that sets it.
ui::SystemClock& RealClock() {
    static ui::SystemClock clock;
    return clock;
}

// A port that was free a moment ago, for a server that cannot take port 0.
int FreePort() {
    // Binding to port 0 makes the system pick a free port, `getsockname` tells which one, and
    // closing the socket frees it again. Nothing holds the port after that, so a caller has to
    // expect that another process may take it first.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // `getsockname` reads this as the size of the buffer and then overwrites it, so it has to be
    // set before the call.
    socklen_t length = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(s);
    // The socket address holds the port in network byte order.
    return ntohs(a.sin_port);
}

// Marks an expected "no reading" in the tables below; compare it through `NoReading`.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// The register's 16 bits for a signed number of tenths, in two's complement: 705 (70.5 F) stays
// 705, and -1001 (-100.1 F) becomes 0xFC17.
std::uint16_t Count(int tenths) { return static_cast<std::uint16_t>(tenths & 0xFFFF); }

// Runs a real link against a server on loopback, with the event loop on a thread of its own. The
// test body stays on the test's thread and reaches panels, status line and console through
// `loop->On` or `loop->WaitUntil`, which run the work on the loop's thread and wait for it. A test
// starts its server, calls `StartLink`, then waits for a state rather than for a fixed time.
class ModbusLink : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Engine& e = ui::Engine::Get();
        // The engine is shared by all tests of the process, so the reset comes first; clock, tick
        // log and panels are then set up on a fresh engine.
        e.Reset();
        e.SetClock(&RealClock());
        plant_test::TickLog::Get().Clear();
        dir = std::filesystem::temp_directory_path() /
              ("qm-plant-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A parameterized test's name contains a slash, which makes the folder a nested one;
        // `create_directories` makes all its levels.
        std::filesystem::create_directories(dir);
        plant_test::LoadLinkPanels((dir / "link.uir").string());
    }

    // The order matters. Ending the loop joins its thread, so nothing runs there any more while
    // the link is destroyed and the engine reset. The driver is a member of this fixture, so the
    // engine must let go of its address before the fixture goes.
    void TearDown() override {
        loop.reset();
        link.reset();
        ui::Engine::Get().Reset();
        ui::Engine::Get().SetDriver(nullptr);
        // With an error code `remove_all` reports a failure instead of throwing, so leftover files
        // cannot fail a test that has passed.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Short times keep the tests quick: ten polls a second, and reconnect waits of 100, 200, 400
    // and then at most 800 ms. Tests change single fields of the returned copy before starting the
    // link.
    static plant::ModbusSettings Settings(int port) {
        plant::ModbusSettings m;
        m.host = "127.0.0.1";
        m.port = port;
        m.poll_period = 100ms;
        m.connect_timeout = 500ms;
        m.response_timeout = 500ms;
        m.reconnect_delay_min = 100ms;
        m.reconnect_delay_max = 800ms;
        return m;
    }

    // The link is started before the loop's thread exists, so the two cannot touch the engine at
    // the same time. From here on `console` grows on the loop's thread and must be read through
    // `loop->On`.
    void StartLink(const plant::ModbusSettings& m) {
        up_line = "Plant link: " + m.Describe();
        link = std::make_unique<plant::PlantLink>(
            plant::LinkSettings{m}, [this](const std::string& line) { console.push_back(line); });
        link->Start();
        loop = std::make_unique<plant_test::LoopThread>(driver);
    }

    // Up, with or without troubles of its sensors or requests.
    bool WaitForUp(std::chrono::milliseconds limit) {
        return loop->WaitUntil(
            [this] {
                // `rfind(text, 0) == 0` asks whether the line starts with the text. Troubles
                // follow the up line after " up; ", so both forms count as up; use `WaitForLine`
                // where the line must be free of troubles.
                const std::string s = StatusLine();
                return s == up_line || s.rfind(up_line + " up; ", 0) == 0;
            },
            limit);
    }
    bool WaitForLine(const std::string& line, std::chrono::milliseconds limit) {
        // Capturing `line` by reference is sound because `WaitUntil` returns only after its last
        // question has been answered on the loop.
        return loop->WaitUntil([&] { return StatusLine() == line; }, limit);
    }
    bool WaitForDown(std::chrono::milliseconds limit, const std::string& reason = "") {
        return loop->WaitUntil(
            [&] {
                // One copy of the line serves both conditions, so the reason found belongs to the
                // same outage as the DOWN text.
                const std::string s = StatusLine();
                return s.rfind("Plant link DOWN since ", 0) == 0 &&
                       s.find(reason) != std::string::npos;
            },
            limit);
    }
    std::string Status() {
        return loop->On([] { return StatusLine(); });
    }
    std::vector<std::string> Console() {
        // The copy is made on the loop's thread, so the test can go through it while the link goes
        // on adding lines.
        return loop->On([this] { return console; });
    }
    // Counts lines that equal `line` as a whole; used to show that an event is said once and not
    // on every poll.
    long Said(const std::string& line) {
        const std::vector<std::string> lines = Console();
        return std::count(lines.begin(), lines.end(), line);
    }
    std::vector<double> AllRaw() {
        // All twelve readings are taken in one piece of posted work, so no other posted work runs
        // between the first and the last.
        return loop->On([] {
            std::vector<double> v;
            for (int s = 1; s <= 12; ++s) v.push_back(Raw(s));
            return v;
        });
    }

    std::filesystem::path dir;
    plant_test::RealTimeDriver driver;
    std::unique_ptr<plant::PlantLink> link;
    std::unique_ptr<plant_test::LoopThread> loop;
    std::vector<std::string> console;  // loop's thread only
    // The status line of a link that is up without troubles; the expected console lines and the
    // lines with troubles are built from it.
    std::string up_line;
};

TEST_F(ModbusLink, CarriesReadingsAndOutputsToQuelmaraPlant) {
    // Declared first, so it is destroyed last and also covers the ending of the servers declared
    // after it. It is gone before TearDown runs.
    plant_test::Watchdog watchdog(60s);
    // With port 0 the plant gets a free port, which `StartPlant` writes back into `port`; later
    // calls with the same variable ask for that port again.
    int port = 0;
    auto plant = StartPlant(port);
    ASSERT_TRUE(plant);
    StartLink(Settings(port));
    ASSERT_TRUE(WaitForUp(5s)) << Status();
    // Being up does not yet mean that the values have reached the panel, so the test waits for the
    // last sensor before it reads all twelve.
    ASSERT_TRUE(loop->WaitUntil([] { return !NoReading(Raw(12)); }, 5s));
    for (double r : AllRaw()) EXPECT_NEAR(r, 70.0, 0.6);
    EXPECT_FALSE(loop->On(StatusAlert));

    // Outputs are numbered from 1 and registers from 0. With the default scale of 0.1, output 2 at
    // 55.5 % is 555 in the second register, and output 6 at 100.0 % is 1000 in the sixth.
    loop->On([] {
        plant_test::SetOutput(2, 55.5);
        plant_test::SetOutput(6, 100.0);
        return 0;
    });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    std::vector<std::uint16_t> regs;
    // The registers are read from the plant itself, so a match proves that the outputs arrived.
    // The loop ends at the match or at the deadline, and the check after it shows the last values
    // read.
    while (std::chrono::steady_clock::now() < deadline &&
           regs != std::vector<std::uint16_t>{0, 555, 0, 0, 0, 1000}) {
        std::this_thread::sleep_for(50ms);
        regs = ReadHolding(port, 6);
    }
    EXPECT_EQ(regs, (std::vector<std::uint16_t>{0, 555, 0, 0, 0, 1000}));
    const std::vector<std::string> lines = loop->On([this] { return console; });
    // The full list is compared: connecting and up, each said once, and no trouble in between.
    EXPECT_EQ(lines, (std::vector<std::string>{up_line + ", connecting", up_line}));
}

TEST_F(ModbusLink, ReadsAndWritesAnIndependentServer) {
    plant_test::Watchdog watchdog(60s);
    const std::string script = QUELMARA_SOURCE_DIR "/tests/plant/modbus-serial-server.js";
    const std::string modules = QUELMARA_NPM_DIR "/node_modules";
    if (!std::filesystem::exists(modules + "/modbus-serial"))
        GTEST_SKIP() << "the npm server is not installed: bash tests/plant/install-npm.sh "
                     << QUELMARA_NPM_DIR;
    if (!testing_support::OnPath("node")) GTEST_SKIP() << "node is not installed";
    // 3276.7 F lies beyond the raw-reading control's range, -32768 is the fault code.
    const std::vector<int> counts{712, -45, 1000, 0, 32767, -32768, 1, 2, 3, 4, 5, 6};
    // Another test may take the free port before node binds it: then try another.
    int port = 0;
    std::unique_ptr<ChildProcess> started;
    for (int attempt = 0; attempt < 10 && !started; ++attempt) {
        port = FreePort();
        std::vector<std::string> argv{"node", script, std::to_string(port)};
        for (int c : counts) argv.push_back(std::to_string(c));
        auto candidate = std::make_unique<ChildProcess>(argv, std::vector{"NODE_PATH=" + modules});
        ASSERT_TRUE(candidate->Started());
        // Only a server that has said "ready" is kept. Otherwise `candidate` goes out of scope at
        // the end of this turn, and the next turn tries a new port.
        if (candidate->ReadLine(10s) == std::optional<std::string>("ready"))
            started = std::move(candidate);
    }
    ASSERT_TRUE(started) << "the modbus-serial server did not start";
    ChildProcess& server = *started;

    StartLink(Settings(port));
    ASSERT_TRUE(WaitForUp(5s)) << Status();
    ASSERT_TRUE(loop->WaitUntil([] { return !NoReading(Raw(1)); }, 5s));
    const std::vector<double> raw = AllRaw();
    for (std::size_t s = 0; s < counts.size(); ++s) {
        // Entries 4 and 5 are 32767, beyond the range, and -32768, the fault code. The others are
        // tenths: 712 reads as 71.2 and -45 as -4.5.
        if (s == 4 || s == 5)
            EXPECT_TRUE(NoReading(raw[s])) << raw[s];
        else
            EXPECT_NEAR(raw[s], counts[s] / 10.0, 1e-9);
    }

    loop->On([] {
        plant_test::SetOutput(3, 42.5);
        return 0;
    });
    bool seen = false;
    // The server reports other writes too, so its lines are read until the wanted one comes:
    // output 3 is register 2, and 42.5 % is 425. Both the number of lines and the wait for each
    // are bounded.
    for (int line = 0; line < 200 && !seen; ++line) {
        const std::optional<std::string> written = server.ReadLine(5s);
        if (!written) break;
        seen = *written == "holding 2 425";
    }
    EXPECT_TRUE(seen) << "the server never got output 3 as 425 tenths of a percent";
}

// Each cycle takes the link down in two ways. A hung plant shows only through the response
// timeout, a killed one through its closed connection. The 1-second timer runs on the loop all the
// while, and its log tells afterwards whether the loop ever stood still.
TEST_F(ModbusLink, SurvivesAHungStoppedAndRestartedServerWithoutStallingTheLoop) {
    plant_test::Watchdog watchdog(240s);
    int port = 0;
    auto plant = StartPlant(port);
    ASSERT_TRUE(plant);
    plant::ModbusSettings m = Settings(port);
    m.response_timeout = 2500ms;  // a blocking wait this long would stall a 1-second timer
    StartLink(m);
    ASSERT_TRUE(WaitForUp(5s)) << Status();
    const auto started = std::chrono::steady_clock::now();

    constexpr int kCycles = 3;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        plant->Signal(SIGSTOP);  // hung: connections are taken, nothing answers
        // The limit leaves room for the 2.5 s response timeout, which has to pass before the link
        // can know that the plant hangs.
        ASSERT_TRUE(WaitForDown(6s, "timed out")) << Status();
        EXPECT_TRUE(AllNoReading(AllRaw())) << "a lost link leaves no last value standing";
        EXPECT_TRUE(loop->On(StatusAlert));
        plant->Signal(SIGCONT);
        ASSERT_TRUE(WaitForUp(6s)) << Status();
        EXPECT_TRUE(loop->WaitUntil([] { return !NoReading(Raw(1)); }, 2s));
        EXPECT_FALSE(loop->On(StatusAlert));

        plant->Kill();  // stopped
        ASSERT_TRUE(WaitForDown(5s)) << Status();
        // Long enough for several failed attempts, so that the wait between them has grown well
        // beyond its first 100 ms when the plant returns.
        std::this_thread::sleep_for(1s);
        plant = StartPlant(port);  // restarted on the same port
        ASSERT_TRUE(plant);
        const auto restarted = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitForUp(6s)) << Status();
        // At worst the plant returns just as a full wait begins: 800 ms of delay, 500 ms to
        // connect and 1 s of margin, 2.3 s in all.
        EXPECT_LE(std::chrono::steady_clock::now() - restarted,
                  m.reconnect_delay_max + m.connect_timeout + 1s);
    }

    const std::vector<std::string> lines = loop->On([this] { return console; });
    int downs = 0, ups = 0;
    // Counts changes of state, not lines: DOWN lines that follow one another, for instance with a
    // new reason, count as one outage. Three cycles with two outages each give 6 downs and 6 ups.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const bool down = lines[i].rfind("Plant link DOWN since ", 0) == 0;
        const bool wasDown = lines[i - 1].rfind("Plant link DOWN since ", 0) == 0;
        // A bool adds as 0 or 1, so `downs` grows only at the first DOWN line of an outage.
        downs += down && !wasDown;
        ups += lines[i] == up_line && wasDown;
    }
    EXPECT_EQ(downs, 2 * kCycles);
    EXPECT_EQ(ups, 2 * kCycles);

    const std::chrono::duration<double> ran = std::chrono::steady_clock::now() - started;
    const auto longest = plant_test::TickLog::Get().LongestGap();
    std::cout << "longest gap between ticks of the 1-second timer: " << longest.count() << " s\n";
    // A loop blocked for one response timeout would leave a gap of at least 2.5 s, well over this
    // limit.
    EXPECT_LT(longest.count(), 1.5) << "the 1-second timer stalled";
    // One tick is due each second; the 2 allows for the partial seconds at both ends.
    EXPECT_GE(static_cast<double>(plant_test::TickLog::Get().Count()), ran.count() - 2.0);

    // Stopping waits at most for the call in progress.
    plant->Signal(SIGSTOP);
    ASSERT_TRUE(WaitForDown(6s, "timed out"));
    // The loop is ended before `Stop`, so the link has to stop while nothing runs posted work any
    // more. `Stop` is then timed alone: at most 2.5 s for the call in progress plus 1 s of margin.
    loop->Quit();
    const auto stopping = std::chrono::steady_clock::now();
    link->Stop();
    EXPECT_LE(std::chrono::steady_clock::now() - stopping, m.response_timeout + 1s);
    // A stopped process acts on no catchable signal until it is continued, so the plant is woken
    // before it is ended.
    plant->Signal(SIGCONT);
}

// However long the plant was gone, the link finds it within about 2 s of its
// return with the default delays.
TEST_F(ModbusLink, IsBackSoonAfterALongOutage) {
    plant_test::Watchdog watchdog(60s);
    int port = 0;
    auto plant = StartPlant(port);
    ASSERT_TRUE(plant);
    plant::ModbusSettings m = Settings(port);
    // Default-made settings supply the two delays, so the test follows the defaults if they
    // change; the other times stay short.
    const plant::ModbusSettings defaults;
    m.reconnect_delay_min = defaults.reconnect_delay_min;
    m.reconnect_delay_max = defaults.reconnect_delay_max;
    StartLink(m);
    ASSERT_TRUE(WaitForUp(5s)) << Status();
    plant->Kill();
    ASSERT_TRUE(WaitForDown(5s)) << Status();
    // Gives the delay time to grow to its cap, so that the longest wait is what gets measured.
    std::this_thread::sleep_for(10s);
    plant = StartPlant(port);
    ASSERT_TRUE(plant);
    const auto restarted = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForUp(10s)) << Status();
    EXPECT_LE(std::chrono::steady_clock::now() - restarted, 2500ms);
}

// One kind of wrong reply and how the link must take it: down with a reason, or up as if nothing
// were wrong. `reconnects` is checked through the number of connections the server has counted.
struct WrongReply {
    const char* name;
    plant_test::Fault fault;
    const char* reason;  // a part of the status line; nullptr: libmodbus takes the reply
    bool reconnects;     // the link drops the connection
};

// `ModbusLink` is already a `::testing::Test`, so only the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
class ModbusLinkFaults : public ModbusLink, public ::testing::WithParamInterface<WrongReply> {};

// A wrong reply is an error of the link: it is down, its sensors have no
// reading, and the program goes on. libmodbus ignores the protocol id and
// the header's length, so a reply wrong only there still carries its values.
TEST_P(ModbusLinkFaults, AreErrorsOfTheLink) {
    plant_test::Watchdog watchdog(60s);
    const WrongReply& c = GetParam();
    // 700 tenths in every register, so a reply whose values are taken reads as 70.0 F.
    plant_test::FaultServer server(c.fault, 700);
    ASSERT_GT(server.Port(), 0);
    plant::ModbusSettings m = Settings(server.Port());
    m.response_timeout = 300ms;
    StartLink(m);
    if (c.reason != nullptr) {
        ASSERT_TRUE(WaitForDown(5s, c.reason)) << Status();
    } else {
        ASSERT_TRUE(WaitForUp(5s)) << Status();
        ASSERT_TRUE(loop->WaitUntil([] { return Raw(1) == 70.0; }, 5s)) << Status();
    }
    // The state must last, not just occur: in this second the link goes through several polls or
    // reconnects, and the checks after it expect the same state.
    std::this_thread::sleep_for(1s);
    if (c.reason != nullptr) {
        // With a limit of 0 ms `WaitUntil` skips its loop and asks just once, so this checks the
        // present state without waiting.
        EXPECT_TRUE(WaitForDown(0ms, c.reason)) << Status();
    } else {
        EXPECT_TRUE(WaitForUp(0ms)) << Status();
    }
    if (c.reason != nullptr)
        EXPECT_TRUE(AllNoReading(AllRaw()));
    else
        EXPECT_EQ(AllRaw(), std::vector<double>(12, 70.0));
    // A dropped connection shows as a second one at the server. A reply that was taken must leave
    // the link on its first connection.
    if (c.reconnects)
        EXPECT_GE(server.Connections(), 2);
    else
        EXPECT_EQ(server.Connections(), 1);
}

// The reasons are parts of the system's and libmodbus's error texts. In the last two cases only a
// header field that libmodbus does not check is wrong, so they have no reason and keep their
// connection.
INSTANTIATE_TEST_SUITE_P(
    Replies, ModbusLinkFaults,
    ::testing::Values(
        WrongReply{"short_then_silent", plant_test::Fault::ShortThenSilent, "timed out", true},
        WrongReply{"short_then_closed", plant_test::Fault::ShortThenClose, "reset by peer", true},
        WrongReply{"wrong_transaction", plant_test::Fault::WrongTransaction, "Invalid data", true},
        WrongReply{"wrong_function", plant_test::Fault::WrongFunction, "Invalid data", true},
        WrongReply{"wrong_count", plant_test::Fault::WrongCount, "Invalid data", true},
        WrongReply{"garbage", plant_test::Fault::Garbage, "", true},
        WrongReply{"wrong_protocol", plant_test::Fault::WrongProtocol, nullptr, false},
        WrongReply{"huge_length", plant_test::Fault::HugeLength, nullptr, false}),
    [](const auto& test) { return std::string(test.param.name); });

// `function` is the Modbus function code: 16 writes several registers and carries the outputs, 6
// writes one register and carries the heartbeat, 4 reads input registers and carries the readings.
struct Refusal {
    const char* name;
    int function;         // the request the device refuses with an exception
    const char* trouble;  // what the link line and the console say of it
};

class ModbusLinkRefusals : public ModbusLink, public ::testing::WithParamInterface<Refusal> {};

// A refused request is an answer on a working connection: the link stays up on
// its connection, readings read well stay measurements, and the request is
// tried again on every poll until the device takes it.
TEST_P(ModbusLinkRefusals, AreAnswersNotALostLink) {
    plant_test::Watchdog watchdog(60s);
    const Refusal& c = GetParam();
    plant_test::FaultServer server(plant_test::Fault::Exception, 700, c.function);
    ASSERT_GT(server.Port(), 0);
    plant::ModbusSettings m = Settings(server.Port());
    // Without a heartbeat address no beat is written, and the case that refuses function 6 would
    // have nothing to refuse.
    m.heartbeat = 50;
    StartLink(m);
    const std::string refused = up_line + " up; " + c.trouble;
    ASSERT_TRUE(WaitForLine(refused, 5s)) << Status();
    EXPECT_TRUE(loop->On(StatusAlert));
    // The difference from `before` counts only the tries made in the next second. About ten polls
    // fit into it at 100 ms each, and 6 leaves room for a slow machine.
    const int before = server.Requests(c.function);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Status(), refused);
    EXPECT_GE(server.Requests(c.function) - before, 6) << "retried on every 100 ms poll";
    // Refused reads leave no values to show, while refused writes must not touch the readings,
    // which stay at 70.0.
    if (c.function == 4)
        EXPECT_TRUE(AllNoReading(AllRaw())) << ::testing::PrintToString(AllRaw());
    else
        EXPECT_EQ(AllRaw(), std::vector<double>(12, 70.0));
    // A refused output write holds back the beat of the same poll, so the server must have seen no
    // request with function 6 at all.
    if (c.function == 16) {
        EXPECT_EQ(server.Requests(6), 0) << "a beat after refused outputs";
    }
    EXPECT_EQ(server.Connections(), 1);
    // The refusal came back on every poll, yet the console names it just once.
    EXPECT_EQ(Said("Plant link: " + std::string(c.trouble)), 1);

    server.Heal();
    ASSERT_TRUE(WaitForLine(up_line, 5s)) << Status();
    EXPECT_FALSE(loop->On(StatusAlert));
    ASSERT_TRUE(loop->WaitUntil([] { return Raw(1) == 70.0; }, 5s));
    // Builds the expected line from the trouble text: "writing outputs refused: Illegal data
    // address" is cut before " refused" and becomes "Plant link: writing outputs accepted again".
    std::string accepted = c.trouble;
    accepted = "Plant link: " + accepted.substr(0, accepted.find(" refused")) + " accepted again";
    EXPECT_EQ(Said(accepted), 1);
    // The console keeps every line, so this also finds an outage too short for the waits above to
    // notice.
    for (const std::string& line : Console())
        EXPECT_EQ(line.rfind("Plant link DOWN", 0), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ModbusLinkRefusals,
    ::testing::Values(Refusal{"outputs", 16, "writing outputs refused: Illegal data address"},
                      Refusal{"heartbeat", 6,
                              "writing the heartbeat refused: Illegal data address"},
                      Refusal{"readings", 4, "reading sensors refused: Illegal data address"}),
    [](const auto& test) { return std::string(test.param.name); });

// The line names the sensors without a reading while the link is up; the
// console says once when each is lost and once when it returns.
TEST_F(ModbusLink, NamesTheSensorsWithoutAReading) {
    plant_test::Watchdog watchdog(60s);
    plant_test::FaultServer server(plant_test::Fault::None, 700);
    StartLink(Settings(server.Port()));
    ASSERT_TRUE(WaitForLine(up_line, 5s)) << Status();
    // Index 0 is S01 and index 4 is S05. -1001 tenths are -100.1 F, just below the control's least
    // value of -100.
    std::vector<std::uint16_t> counts(12, 700);
    counts[0] = 0x8000;        // the fault code
    counts[4] = Count(-1001);  // below the range
    server.SetValues(counts);
    ASSERT_TRUE(WaitForLine(up_line + " up; no reading: S01, S05", 5s)) << Status();
    EXPECT_TRUE(loop->On(StatusAlert));
    // About five more polls bring the same two bad values; a link that reported on each poll would
    // add lines here and fail the comparison at the end.
    std::this_thread::sleep_for(500ms);
    // The single value stands for all twelve registers, so both bad ones read 70.0 F again.
    server.SetValues({700});
    ASSERT_TRUE(WaitForLine(up_line, 5s)) << Status();
    EXPECT_FALSE(loop->On(StatusAlert));
    std::this_thread::sleep_for(300ms);
    const std::string p = "Plant link: ";
    // The whole console is compared, which fixes the order of the lines and the fact that each
    // appears once.
    EXPECT_EQ(Console(),
              (std::vector<std::string>{up_line + ", connecting", up_line, p + "S01 has no reading",
                                        p + "S05 has no reading", p + "S01 reads again",
                                        p + "S05 reads again"}));
}

// What the twelve registers hold, and what the raw-reading controls then show:
// a value, or no reading (NaN).
struct RegisterData {
    const char* name;
    std::optional<double> min, max;      // the settings' bounds; unset: the control's range
    std::optional<std::uint16_t> fault;  // the settings' fault code; unset: 0x8000
    // `counts` and `expected` may be shorter than twelve; they are then repeated over the
    // registers, so six entries serve registers 1 to 6 and again 7 to 12. The two lists need the
    // same length to stay in step.
    std::vector<std::uint16_t> counts;   // tenths of a degree F, signed
    std::vector<double> expected;        // NaN: no reading
};

class ModbusReadings : public ModbusLink, public ::testing::WithParamInterface<RegisterData> {};

// The link is up and polls well; a register is a measurement only within the
// range and when it is not the fault code.
TEST_P(ModbusReadings, AreMeasurementsOnlyWhenPlausible) {
    plant_test::Watchdog watchdog(60s);
    const RegisterData& c = GetParam();
    plant_test::FaultServer server(plant_test::Fault::None, c.counts);
    ASSERT_GT(server.Port(), 0);
    plant::ModbusSettings m = Settings(server.Port());
    m.reading_min = c.min;
    m.reading_max = c.max;
    // An unset fault code leaves the default in place, while the bounds are assigned even when
    // unset, as they are optionals in the settings too.
    if (c.fault) m.fault_code = *c.fault;
    StartLink(m);
    ASSERT_TRUE(WaitForUp(5s)) << Status();
    const std::vector<double> expected = c.expected;
    ASSERT_TRUE(loop->WaitUntil(
        [&] {
            for (std::size_t s = 0; s < 12; ++s) {
                // `s` counts from 0 and the sensors from 1, hence the + 1 for `Raw`.
                const double e = expected[s % expected.size()];
                const double r = Raw(static_cast<int>(s) + 1);
                if (NoReading(e) ? !NoReading(r) : std::fabs(r - e) > 1e-9) return false;
            }
            return true;
        },
        5s))
        << ::testing::PrintToString(AllRaw());
    // Implausible values do not make the link down; the line names their sensors.
    std::string missing;
    // Builds the list the status line must show, with two digits for each sensor: index 8 gives
    // S09 and index 9 gives S10, joined by commas.
    for (std::size_t s = 0; s < 12; ++s) {
        if (!NoReading(expected[s % expected.size()])) continue;
        missing +=
            (missing.empty() ? "" : ", ") + std::string(s < 9 ? "S0" : "S") + std::to_string(s + 1);
    }
    EXPECT_EQ(Status(), missing.empty() ? up_line : up_line + " up; no reading: " + missing);
    EXPECT_EQ(loop->On(StatusAlert), !missing.empty());
}

// The values sit on both sides of each limit: 10000 tenths are 1000.0 F and still a reading, 10001
// are not. In the last case the fault code is 0xFFFF, so 0x8000 is no longer special, but as
// -3276.8 F it falls below the set min of 32 and gives no reading either.
INSTANTIATE_TEST_SUITE_P(
    Registers, ModbusReadings,
    ::testing::Values(
        // Zero lies within the control's range (-100..1000 F): a plausible 0.0 F.
        RegisterData{"zeros", {}, {}, {}, {0}, {0.0}},
        // A plant whose sensors never read below freezing says so and is safe from zeros.
        RegisterData{"zeros_below_a_set_min", 32.0, {}, {}, {0}, {kNone}},
        RegisterData{"fault_code", {}, {}, {}, {0x8000}, {kNone}},
        RegisterData{
            "control_range",
            {},
            {},
            {},
            {Count(10000), Count(10001), Count(-1000), Count(-1001), Count(32767), Count(705)},
            {1000.0, kNone, -100.0, kNone, kNone, 70.5}},
        RegisterData{"set_range_and_fault_code",
                     32.0,
                     300.0,
                     0xFFFF,
                     {Count(320), Count(319), Count(3000), Count(3001), 0xFFFF, 0x8000},
                     {32.0, kNone, 300.0, kNone, kNone, kNone}}),
    [](const auto& test) { return std::string(test.param.name); });

// Random register data is never shown as a temperature outside the range.
TEST_F(ModbusLink, RandomRegisterDataGivesNoImplausibleReading) {
    plant_test::Watchdog watchdog(60s);
    // The fixed seed gives the same register data on every run, so a failure can be repeated.
    std::mt19937 random(12);
    std::vector<std::uint16_t> counts(12);
    for (auto& c : counts) c = static_cast<std::uint16_t>(random());
    plant_test::FaultServer server(plant_test::Fault::None, counts);
    // Works out by itself what the link should accept: signed tenths within -100..1000 F that are
    // not the default fault code.
    const auto plausible = [&](std::size_t s) {
        const double value = static_cast<std::int16_t>(counts[s]) / 10.0;
        return value >= -100.0 && value <= 1000.0 && counts[s] != 0x8000;
    };
    StartLink(Settings(server.Port()));
    ASSERT_TRUE(WaitForUp(5s)) << Status();
    // Once a poll has come in, every plausible register reads.
    loop->WaitUntil(
        [&] {
            for (std::size_t s = 0; s < 12; ++s)
                if (plausible(s) && NoReading(Raw(static_cast<int>(s) + 1))) return false;
            return true;
        },
        5s);
    const std::vector<double> raw = AllRaw();
    int measured = 0;
    for (std::size_t s = 0; s < 12; ++s) {
        const double value = static_cast<std::int16_t>(counts[s]) / 10.0;
        if (plausible(s)) {
            EXPECT_NEAR(raw[s], value, 1e-9) << s;
            ++measured;
        } else {
            EXPECT_TRUE(NoReading(raw[s])) << s << ": " << raw[s];
        }
    }
    // The drawn data must hold at least one implausible register, or the test would have shown
    // nothing. Only 11001 of the 65536 possible values lie in the range, about one in six.
    EXPECT_LT(measured, 12);
}

// Before the first good poll there is no reading, not the panel file's value.
class ModbusLinkUnanswered : public ModbusLink, public ::testing::WithParamInterface<bool> {};

TEST_P(ModbusLinkUnanswered, HasNoReadings) {
    plant_test::Watchdog watchdog(60s);
    plant_test::FaultServer silent(plant_test::Fault::NeverAnswer, 700);
    // Two ways to have no plant: a server that takes the connection and stays silent, or a port on
    // which nothing listens.
    plant::ModbusSettings m = Settings(GetParam() ? silent.Port() : FreePort());
    m.response_timeout = 300ms;
    StartLink(m);
    // Checked straight after the start and again once the link is down: neither waiting for the
    // first poll nor failing it may show a value.
    EXPECT_TRUE(AllNoReading(AllRaw())) << ::testing::PrintToString(AllRaw());
    ASSERT_TRUE(WaitForDown(5s)) << Status();
    EXPECT_TRUE(loop->On(StatusAlert));
    EXPECT_TRUE(AllNoReading(AllRaw())) << ::testing::PrintToString(AllRaw());
}

INSTANTIATE_TEST_SUITE_P(Servers, ModbusLinkUnanswered, ::testing::Bool(), [](const auto& test) {
    return std::string(test.param ? "never_answers" : "not_there");
});

// The link beats the heartbeat while it polls; the plant's outputs fall to 0 %
// once the program is gone.
TEST_F(ModbusLink, BeatsTheHeartbeatSoThatThePlantStopsWithoutIt) {
    plant_test::Watchdog watchdog(60s);
    int port = 0;
    // The plant watches register 50 and drops its outputs when no beat arrives for 2500 ms.
    auto plant = StartPlant(port, {"--heartbeat", "50", "--heartbeat-timeout-ms", "2500"});
    ASSERT_TRUE(plant);
    plant::ModbusSettings m = Settings(port);
    m.heartbeat = 50;
    StartLink(m);
    ASSERT_TRUE(WaitForUp(5s)) << Status();
    loop->On([] {
        plant_test::SetOutput(2, 55.5);
        return 0;
    });
    const std::vector<std::uint16_t> driven{0, 555, 0, 0, 0, 0};
    // Reads the plant's first six holding registers until they match or the limit passes. The
    // final read decides, so a match that comes right at the end still counts.
    const auto until = [port](const std::vector<std::uint16_t>& want,
                              std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline && ReadHolding(port, 6) != want)
            std::this_thread::sleep_for(50ms);
        return ReadHolding(port, 6) == want;
    };
    ASSERT_TRUE(until(driven, 5s));
    const std::vector<std::uint16_t> first = ReadHolding(port, 1, 50);
    // Longer than the plant's 2.5 s timeout, so outputs that still stand afterwards prove that
    // beats arrived in the meantime.
    std::this_thread::sleep_for(3s);
    EXPECT_NE(ReadHolding(port, 1, 50), first) << "the heartbeat does not change";
    EXPECT_EQ(ReadHolding(port, 6), driven) << "the plant's watchdog tripped while linked";

    // Stands in for the end of the program: the loop goes first, then the link, and with it the
    // beats.
    loop->Quit();
    link->Stop();
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_TRUE(until(std::vector<std::uint16_t>(6, 0), 5s));
    // The outputs must fall because beats are missing, not because the connection closed, so they
    // may not drop at once.
    EXPECT_GE(std::chrono::steady_clock::now() - stopped, 1s) << "it waits for its timeout";
}

TEST_F(ModbusLink, AnUnknownHostIsANameLookupFailure) {
    plant_test::Watchdog watchdog(90s);
    plant::ModbusSettings m = Settings(502);
    // The top-level name `.invalid` is reserved and never resolves, so the link fails before it
    // gets to a port.
    m.host = "no-such-plant.invalid";
    StartLink(m);
    // Long enough for a resolver that waits out an unreachable name server.
    ASSERT_TRUE(WaitForDown(40s, "looking up the host no-such-plant.invalid: ")) << Status();
    // A name that cannot be found must not read like a host that turned the connection down.
    EXPECT_EQ(Status().find("refused"), std::string::npos) << Status();
}

// A resolver of the test's own: it gives `addresses` for any name, once opened.
class FakeResolver {
public:
    // With `open` false the calls wait inside the resolver, like a lookup that gets no answer,
    // until `Open` is called.
    explicit FakeResolver(std::vector<std::string> addresses, bool open = true)
        : state_(std::make_shared<State>()) {
        state_->addresses = std::move(addresses);
        state_->open = open;
    }
    // Releases calls that still wait, so that no thread stays blocked when a test ends early.
    ~FakeResolver() { Open(); }

    plant::Resolver Get() const {
        // The function holds its own share of the state, so a lookup that the link has left behind
        // can still finish after the `FakeResolver` is gone.
        return [state = state_](const std::string&,
                                const std::string&) -> ui::Result<std::vector<std::string>> {
            std::unique_lock lock(state->mutex);
            // Counted before the wait, so that a test can see a lookup that is still in progress.
            ++state->calls;
            state->changed.wait(lock, [&] { return state->open; });
            ++state->returned;
            state->changed.notify_all();
            return state->addresses;
        };
    }
    int Calls() const {
        std::lock_guard lock(state_->mutex);
        return state_->calls;
    }
    // Lets the calls return, and waits until they have.
    void Open() {
        std::unique_lock lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
        // `wait_for` gives up the mutex while it waits, which the calls need in order to return.
        // The 10 s limit keeps a stuck call from holding up the end of the test for good.
        state_->changed.wait_for(lock, 10s, [&] { return state_->returned == state_->calls; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> addresses;
        bool open = true;
        int calls = 0;
        int returned = 0;
    };
    std::shared_ptr<State> state_;
};

// Drives a `ModbusBackend` directly instead of through `PlantLink`, because the backend's
// constructor takes the resolver. `link` stays empty in these tests.
class ModbusLinkLookup : public ModbusLink {
protected:
    void TearDown() override {
        // The backend must stop before the base class ends the loop it reports to. After
        // `StopPromptly` this is a second `Stop`, so `Stop` has to allow being called twice.
        if (backend) backend->Stop();
        ModbusLink::TearDown();
    }
    void StartBackend(const plant::ModbusSettings& m, const FakeResolver& resolver) {
        up_line = "Plant link: " + m.Describe();
        context = std::make_shared<plant::LinkContext>(
            [this](const std::string& line) { console.push_back(line); });
        backend = std::make_unique<plant::ModbusBackend>(m, resolver.Get());
        loop = std::make_unique<plant_test::LoopThread>(driver);
        // Binding the panels and beginning are posted to the loop, since the loop's thread is
        // already running and the panels belong to it.
        loop->On([this] {
            EXPECT_TRUE(context->Panels().Bind().ok());
            backend->Begin(*context);
            return 0;
        });
    }
    // Stopping waits for no lookup in progress.
    void StopPromptly() {
        const auto stopping = std::chrono::steady_clock::now();
        backend->Stop();
        // 200 ms lies below the connect timeouts of 300 ms and 30 s used here, so a `Stop` that
        // sat out the lookup would fail.
        EXPECT_LT(std::chrono::steady_clock::now() - stopping, 200ms);
    }

    std::shared_ptr<plant::LinkContext> context;
    std::unique_ptr<plant::ModbusBackend> backend;
};

// The link connects to the addresses the lookup gives, the first that takes it.
TEST_F(ModbusLinkLookup, ConnectsToTheAddressesFound) {
    plant_test::Watchdog watchdog(60s);
    plant_test::FaultServer server(plant_test::Fault::None, 700);
    FakeResolver resolver({"127.0.0.2", "127.0.0.1"});  // nothing listens on the first
    plant::ModbusSettings m = Settings(server.Port());
    m.host = "plc-7";
    StartBackend(m, resolver);
    ASSERT_TRUE(WaitForLine(up_line, 5s)) << Status();
    // One lookup gave both addresses: moving on from the first, which refuses, to the second must
    // not ask the resolver again.
    EXPECT_EQ(resolver.Calls(), 1);
    StopPromptly();
}

// A lookup that does not answer is left after the connect timeout, waited for
// again by the next attempt rather than asked anew, and left at once on stopping.
TEST_F(ModbusLinkLookup, IsBoundedByTheConnectTimeout) {
    plant_test::Watchdog watchdog(60s);
    FakeResolver resolver({"127.0.0.1"}, false);
    plant::ModbusSettings m = Settings(FreePort());
    m.host = "plc-7";
    m.connect_timeout = 300ms;
    StartBackend(m, resolver);
    ASSERT_TRUE(WaitForDown(3s, "looking up the host plc-7: no answer within 300 ms")) << Status();
    // Time for more than one further attempt: each waits 300 ms for the lookup, with delays of 100
    // and then 200 ms between them. The count must still be 1.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(resolver.Calls(), 1);
    StopPromptly();
}

TEST_F(ModbusLinkLookup, InProgressIsLeftOnStopping) {
    plant_test::Watchdog watchdog(60s);
    FakeResolver resolver({"127.0.0.1"}, false);
    plant::ModbusSettings m = Settings(FreePort());
    m.connect_timeout = 30s;
    StartBackend(m, resolver);
    // Stopping earlier could come before the lookup had begun, and the test would then prove
    // nothing.
    ASSERT_TRUE(loop->WaitUntil([&] { return resolver.Calls() == 1; }, 5s));
    StopPromptly();
}

// Each wait is twice the one before, cut to the cap: 100, 200, 400, then 700 instead of 800, and
// 700 from there on. `Reset` goes back to the first wait.
TEST(ReconnectDelay, DoublesUpToTheCapAndStartsAgainOnceUp) {
    plant::ReconnectDelay delay(100ms, 700ms);
    std::vector<long> waits;
    for (int i = 0; i < 5; ++i) waits.push_back(static_cast<long>(delay.Next().count()));
    EXPECT_EQ(waits, (std::vector<long>{100, 200, 400, 700, 700}));
    delay.Reset();
    EXPECT_EQ(delay.Next(), 100ms);
}

}  // namespace
