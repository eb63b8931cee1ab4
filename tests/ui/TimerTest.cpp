#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "tests/support/TomlBuilder.h"
#include "ui/Runtime.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

struct Tick {
    int control;
    ui::WallTime at;
    ui::MonoTime mono;
};
std::vector<Tick> ticks;

int RecordTick(int /*panel*/, int control, int event, ui::CallbackData*, int, int) {
    const ui::Clock& clock = ui::Engine::Get().GetClock();
    if (event == ui::EVENT_TIMER_TICK)
        ticks.push_back({control, clock.WallNow(), clock.MonotonicNow()});
    return 0;
}

std::string TimerPanel(const std::vector<std::pair<int, double>>& timers) {
    testing_support::TomlBuilder toml;
    toml.Set("format", 1);
    testing_support::AddPanel(toml, "P", 1, "t", 10, 10);
    for (auto [number, interval] : timers)
        testing_support::AddControl(toml, "P_T" + std::to_string(number), number, "timer", "none")
            .Set("callback", "RecordTick")
            .Set("interval", interval);
    return toml.Text();
}

class TimerTest : public testing_support::EngineFixture {
protected:
    int Load(const std::vector<std::pair<int, double>>& timers) {
        ticks.clear();
        ui::Engine::Get().RegisterCallback("RecordTick", RecordTick);
        const std::string path = WriteFile("timers.uir", TimerPanel(timers));
        const int panel = ui::LoadPanel(0, path, 1);
        // Not an ASSERT, because a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_GT(panel, 0);
        return panel;
    }
};

TEST_F(TimerTest, OneSecondTimerTicksOnceInEveryClockSecondOfADay) {
    clock.Set(testing_support::kStartWall + 400ms);  // start between two seconds
    Load({{1, 1.0}});
    Advance(86400.0);
    ASSERT_EQ(ticks.size(), 86400u);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        ASSERT_EQ(ticks[i].at - testing_support::kStartWall,
                  std::chrono::seconds(static_cast<std::int64_t>(i + 1)))
            << "tick " << i;
}

TEST_F(TimerTest, HalfSecondTimerTicksTwiceASecond) {
    Load({{1, 0.5}});
    Advance(10.0);
    ASSERT_EQ(ticks.size(), 20u);
    EXPECT_EQ(ticks[0].at - testing_support::kStartWall, 500ms);
    EXPECT_EQ(ticks[19].at - testing_support::kStartWall, 10s);
}

TEST_F(TimerTest, SettingTheIntervalRestartsThePeriod) {
    const int panel = Load({{1, 1.0}});
    Advance(2.5);
    ASSERT_EQ(ticks.size(), 2u);
    ui::SetCtrlAttribute(panel, 1, ui::ATTR_INTERVAL, 3.0);
    ticks.clear();
    Advance(10.0);  // from 09:03:09.5 the next whole-second ticks come at :12, :15, :18
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[0].at - testing_support::kStartWall, 5s);
    EXPECT_EQ(ticks[1].at - ticks[0].at, 3s);
    double interval = 0;
    ui::GetCtrlAttribute(panel, 1, ui::ATTR_INTERVAL, interval);
    EXPECT_EQ(interval, 3.0);
}

class SuspendingInterval : public TimerTest, public ::testing::WithParamInterface<double> {};

TEST_P(SuspendingInterval, SuspendsTheTimerWithoutABusyLoop) {
    const int panel = Load({{1, 1.0}});
    ui::SetCtrlAttribute(panel, 1, ui::ATTR_INTERVAL, GetParam());
    // No value means there is no next tick to wait for, rather than a wait of zero that would
    // spin.
    EXPECT_FALSE(ui::Engine::Get().TimeToNextTick().has_value());
    Advance(3600.0);
    EXPECT_TRUE(ticks.empty());
    ui::SetCtrlAttribute(panel, 1, ui::ATTR_INTERVAL, 1.0);  // a valid interval wakes it
    Advance(1.0);
    EXPECT_EQ(ticks.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Intervals, SuspendingInterval,
                         ::testing::Values(0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity()));

// At 1 s timers 25, 3 and 1 are due; at 2 s timer 26 joins in its file position, before 1.
TEST_F(TimerTest, TicksDueTogetherFireInPanelFileOrder) {
    Load({{25, 1.0}, {3, 1.0}, {26, 2.0}, {1, 1.0}});
    Advance(2.0);
    std::vector<int> order;
    for (const Tick& t : ticks) order.push_back(t.control);
    EXPECT_EQ(order, (std::vector<int>{25, 3, 1, 25, 3, 26, 1}));
}

TEST_F(TimerTest, MissedTicksAreNotMadeUp) {
    Load({{1, 1.0}, {2, 0.25}});
    clock.Set(clock.WallNow() + 10s);  // the loop was stalled for ten seconds
    EXPECT_EQ(ui::Engine::Get().FireDueTimers(), 2);
    ticks.clear();
    Advance(1.0);
    EXPECT_EQ(ticks.size(), 5u);  // back to one tick a second and four a second
}

TEST_F(TimerTest, ABackwardClockStepRealignsWholeSecondTimers) {
    Load({{1, 1.0}});
    Advance(1.0);
    clock.Set(clock.WallNow() - 1h);
    ui::Engine::Get().RealignTimers();
    ticks.clear();
    Advance(2.0);
    EXPECT_EQ(ticks.size(), 2u);
}

// The wall clock is set while a whole-second timer runs: `at` after its last
// tick, by `step`. The driver realigns at every wake; here one comes every
// 100 ms. A step back of less than the interval keeps the next due second, so
// no wall second ticks twice; a step back of at least the interval (the
// boundary included) realigns, keeping the pace of the ticks.
struct StepCase {
    const char* name;
    double interval;
    microseconds at;
    microseconds step;
    microseconds next;  // wall time of the next tick, from the last one
    microseconds gap;   // monotonic time from the last tick to the next
};

class WallClockStep : public TimerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(WallClockStep, TicksEachWallSecondOnceOrKeepsThePace) {
    const StepCase& c = GetParam();
    const microseconds period = std::chrono::seconds(static_cast<std::int64_t>(c.interval));
    Load({{1, c.interval}});
    Advance(3 * c.interval);
    ASSERT_EQ(ticks.size(), 3u);
    const Tick last = ticks.back();
    Advance(std::chrono::duration<double>(c.at).count());
    clock.StepWall(c.step);
    for (int wake = 0; wake < 60; ++wake) {
        ui::Engine::Get().RealignTimers();
        Advance(0.1);
    }
    ASSERT_GE(ticks.size(), 5u);
    EXPECT_EQ(ticks[3].at - last.at, c.next);
    EXPECT_EQ(ticks[3].mono - last.mono, c.gap);
    // Then on: a period after the second of the tick before.
    for (std::size_t i = 4; i < ticks.size(); ++i) {
        const microseconds wall = ticks[i].at - ticks[i - 1].at;
        EXPECT_EQ(wall, period - ticks[i - 1].at.time_since_epoch() % 1s) << "tick " << i;
        EXPECT_EQ(ticks[i].mono - ticks[i - 1].mono, wall) << "tick " << i;
    }
}

constexpr microseconds kAfter = 200us;       // just after a tick
constexpr microseconds kBefore = 999'800us;  // just before the next
constexpr microseconds kMs = 1ms;
constexpr microseconds kS = 1s;

INSTANTIATE_TEST_SUITE_P(
    Steps, WallClockStep,
    ::testing::Values(
        StepCase{"Back1msJustAfter", 1.0, kAfter, -kMs, kS, kS + kMs},
        StepCase{"Back300msJustAfter", 1.0, kAfter, -300 * kMs, kS, kS + 300 * kMs},
        StepCase{"Back900msJustAfter", 1.0, kAfter, -900 * kMs, kS, kS + 900 * kMs},
        StepCase{"Back1sJustAfter", 1.0, kAfter, -kS, 0us, kS},
        StepCase{"Back30sJustAfter", 1.0, kAfter, -30 * kS, -29 * kS, kS},
        StepCase{"Forward300msJustAfter", 1.0, kAfter, 300 * kMs, kS, 700 * kMs},
        StepCase{"Forward30sJustAfter", 1.0, kAfter, 30 * kS, 30 * kS + kAfter, kAfter},
        StepCase{"Back1msJustBefore", 1.0, kBefore, -kMs, kS, kS + kMs},
        StepCase{"Back300msJustBefore", 1.0, kBefore, -300 * kMs, kS, kS + 300 * kMs},
        StepCase{"Back900msJustBefore", 1.0, kBefore, -900 * kMs, kS, kS + 900 * kMs},
        StepCase{"Back1sJustBefore", 1.0, kBefore, -kS, 0us, kS},
        StepCase{"Back30sJustBefore", 1.0, kBefore, -30 * kS, -29 * kS, kS},
        StepCase{"Forward300msJustBefore", 1.0, kBefore, 300 * kMs, kS + 300 * kMs - kAfter,
                 kBefore},
        StepCase{"Forward30sJustBefore", 1.0, kBefore, 30 * kS, 31 * kS - kAfter, kBefore},
        // The rule is the interval's, not a second's.
        StepCase{"TwoSecondsBack1500msJustAfter", 2.0, kAfter, -1500 * kMs, 2 * kS, 3500 * kMs},
        StepCase{"TwoSecondsBack2sJustAfter", 2.0, kAfter, -2 * kS, 0us, 2 * kS}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
