// The Qt driver: posted work, wake-ups from other threads, timer rounds on
// the virtual clock, no timer while all are suspended, popups during which
// the timers tick, and two bounded checks of whole-second ticks on the real
// clock, one with a step back of the wall clock. Its precise timer when the
// descriptor cannot be armed.

#include <sys/timerfd.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "tests/qt/QtFixture.h"
#include "ui/qt/ButtonControl.h"
#include "ui/qt/QtPopups.h"
#include "ui/qt/TickSchedule.h"

namespace {

using namespace qt_testing;
using std::chrono::milliseconds;

std::vector<ui::WallTime> ticks;

int CountTick(int, int, int event, ui::CallbackData*, int, int) {
    if (event == ui::EVENT_TIMER_TICK) ticks.push_back(ui::Engine::Get().GetClock().WallNow());
    if (ticks.size() == 3) ui::QuitUserInterface(0);
    return 0;
}

int entries = 0;
int ticksInPopup = 0;

int PopupOnCommit(int, int, int event, ui::CallbackData*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ++entries;
    const auto before = ticks.size();
    ui::MessagePopup("Code", "Wrong code");
    ticksInPopup = static_cast<int>(ticks.size() - before);
    return 0;
}

int JustCount(int, int, int event, ui::CallbackData*, int, int) {
    if (event == ui::EVENT_TIMER_TICK) ticks.push_back(ui::Engine::Get().GetClock().WallNow());
    return 0;
}

// A timer (control 2) and, when asked, a button whose callback opens a popup (control 3).
std::string TimerPanel(double interval, const std::string& callback, bool button = true) {
    testing_support::TomlBuilder toml;
    AddTestPanel(toml);
    AddTestControl(toml, "P_TIMER", 2, "timer", "none")
        .Set("interval", interval)
        .Set("callback", callback);
    if (button)
        AddTestControl(toml, "P_ASK", 3, "button", "none", 10, 60, 100, 30)
            .Set("label", "Ask")
            .Set("callback", "PopupOnCommit");
    return toml.Text();
}

class DriverTest : public QtFixture {
protected:
    void SetUp() override {
        QtFixture::SetUp();
        ticks.clear();
        entries = 0;
        ticksInPopup = -1;
        ui::Engine& e = ui::Engine::Get();
        e.RegisterCallback("CountTick", CountTick);
        e.RegisterCallback("JustCount", JustCount);
        e.RegisterCallback("PopupOnCommit", PopupOnCommit);
    }

    // Moves the virtual clock on in small steps while the loop runs, telling
    // the driver as any dispatch would.
    void DriveClock(QObject* owner, std::chrono::microseconds step) {
        auto* t = new QTimer(owner);
        QObject::connect(t, &QTimer::timeout, [this, step] {
            clock.Set(clock.WallNow() + step);
            driver->AfterDispatch();
        });
        t->start(1);
    }
};

TEST_F(DriverTest, PostedWorkRunsWhenTheLoopStartsAndAQuitEndsIt) {
    bool ran = false;
    ui::Engine::Get().Post([&] {
        ran = true;
        ui::QuitUserInterface(0);
    });
    EXPECT_EQ(ui::RunUserInterface(), 0);
    EXPECT_TRUE(ran);
}

TEST_F(DriverTest, WorkPostedFromAnotherThreadRunsOnTheLoopThread) {
    std::thread::id ranOn;
    std::thread poster;
    QTimer::singleShot(0, [&] {
        poster = std::thread([&] {
            ui::Engine::Get().Post([&] {
                ranOn = std::this_thread::get_id();
                ui::QuitUserInterface(0);
            });
        });
    });
    ui::RunUserInterface();
    poster.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(DriverTest, NoTimerRunsWhileEveryTimerIsSuspended) {
    const int panel = LoadText(TimerPanel(1.0, "JustCount"));
    ASSERT_EQ(ui::SetCtrlAttribute(panel, 2, ui::ATTR_INTERVAL, 0.0), 0);
    driver->AfterDispatch();
    EXPECT_FALSE(driver->Armed().has_value());
    ASSERT_EQ(ui::SetCtrlAttribute(panel, 2, ui::ATTR_INTERVAL, 1.0), 0);
    driver->AfterDispatch();
    ASSERT_TRUE(driver->Armed().has_value());
    EXPECT_EQ(*driver->Armed(), ui::qt::TickSchedule::kLongest);
}

TEST_F(DriverTest, TimerRoundsFireAtTheirDueTimeAndAQuitInATickEndsTheLoop) {
    clock.Set(testing_support::kStartWall + milliseconds(400));
    LoadText(TimerPanel(1.0, "CountTick"));
    QObject owner;
    DriveClock(&owner, milliseconds(20));
    ui::RunUserInterface();
    ASSERT_EQ(ticks.size(), 3u);
    // Never before its second, and within it: late only by the time the test's
    // fast clock runs on while the driver's round is on its way (a loaded
    // machine may delay that round by some milliseconds of real time).
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const ui::WallTime second =
            testing_support::kStartWall + std::chrono::seconds(static_cast<std::int64_t>(i + 1));
        EXPECT_GE(ticks[i], second) << "tick " << i;
        EXPECT_LT(ticks[i], second + std::chrono::seconds(1)) << "tick " << i;
    }
    EXPECT_FALSE(driver->Armed().has_value());  // nothing ticks after the quit
}

TEST_F(DriverTest, TimersTickDuringAPopupAndItsControlCannotEnterAgain) {
    ui::qt::QtPopups qtPopups;  // real message boxes, with their own loop
    ui::Engine::Get().SetPopups(&qtPopups);
    const int panel = LoadText(TimerPanel(1.0, "JustCount"));
    ShowActive(panel);
    QObject owner;
    QTimer::singleShot(0, &owner, [&] {
        QTest::mouseClick(Widget<ui::qt::ButtonControl>(panel, 3)->Button(), Qt::LeftButton);
    });
    // Inside the message box's own loop: time passes, the button is pressed
    // again, then the operator acknowledges.
    QTimer::singleShot(5, &owner, [&] {
        DriveClock(&owner, milliseconds(250));
        QTimer::singleShot(100, &owner, [&] {
            QTest::mouseClick(Widget<ui::qt::ButtonControl>(panel, 3)->Button(), Qt::LeftButton);
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Wrong code");
            EXPECT_EQ(box->windowTitle(), "Code");
            box->button(QMessageBox::Ok)->click();
            QTimer::singleShot(0, &owner, [] { ui::QuitUserInterface(0); });
        });
    });
    ui::RunUserInterface();
    ui::Engine::Get().SetPopups(&popups);
    EXPECT_EQ(entries, 1);
    EXPECT_GE(ticksInPopup, 2);
    EXPECT_EQ(qtPopups.Shown(), 1);
}

struct WaitCase {
    const char* name;
    std::int64_t into_second;  // µs: where the clock stands in its second
    double interval;
    std::optional<std::int64_t> wait;  // µs
};

class TickScheduleTest : public testing_support::EngineFixture,
                         public testing::WithParamInterface<WaitCase> {};

int Tick(int, int, int, ui::CallbackData*, int, int) { return 0; }

TEST_P(TickScheduleTest, WaitsUntilJustAfterTheDueTime) {
    const WaitCase& c = GetParam();
    ui::Engine::Get().RegisterCallback("JustCount", Tick);
    clock.Set(testing_support::kStartWall + std::chrono::microseconds(c.into_second));
    ASSERT_GT(ui::LoadPanel(0, WriteFile("t.uir", TimerPanel(1.0, "JustCount", false)), 1), 0);
    ASSERT_EQ(ui::SetCtrlAttribute(1, 2, ui::ATTR_INTERVAL, c.interval), 0);
    const auto wait = ui::qt::TickSchedule::NextWait(ui::Engine::Get());
    ASSERT_EQ(wait.has_value(), c.wait.has_value());
    if (wait) {
        EXPECT_EQ(wait->count(), *c.wait);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, TickScheduleTest,
    testing::Values(WaitCase{"WholeSecondFromMidSecond", 400'000, 1.0, 600'000},
                    WaitCase{"WholeSecondFromTheBoundary", 0, 1.0, 1'000'000},
                    WaitCase{"AFractionOfAMillisecondIsKept", 999'800, 1.0, 200},
                    WaitCase{"TenSecondsWaitsAtMostASecond", 0, 10.0, 1'000'000},
                    WaitCase{"Monotonic", 0, 0.25, 250'000},
                    WaitCase{"ZeroSuspends", 0, 0.0, std::nullopt},
                    WaitCase{"NegativeSuspends", 0, -1.0, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(TickScheduleTest, AWallClockStepBackIsNoticedAtTheNextWait) {
    ui::Engine::Get().RegisterCallback("JustCount", Tick);
    clock.Set(testing_support::kStartWall);
    ASSERT_GT(ui::LoadPanel(0, WriteFile("t.uir", TimerPanel(1.0, "JustCount", false)), 1), 0);
    clock.Set(testing_support::kStartWall - std::chrono::hours(1) +
              milliseconds(500));  // an hour back
    const auto wait = ui::qt::TickSchedule::NextWait(ui::Engine::Get());
    ASSERT_TRUE(wait.has_value());
    EXPECT_EQ(wait->count(), 500'000);
}

// The one check on the real clock, bounded to about three seconds: a
// one-second timer ticks once in every wall second, just after its start.
TEST_F(DriverTest, OneSecondTimerTicksJustAfterEachWallSecond) {
    ui::SystemClock real;
    ui::Engine::Get().SetClock(&real);
    LoadText(TimerPanel(1.0, "JustCount"));
    QTimer::singleShot(3200, [] { ui::QuitUserInterface(0); });
    ui::RunUserInterface();
    ui::Engine::Get().SetClock(&clock);
    ASSERT_GE(ticks.size(), 3u);
    ASSERT_LE(ticks.size(), 4u);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const std::chrono::microseconds into =
            ticks[i].time_since_epoch() % std::chrono::seconds(1);
        EXPECT_LT(into, milliseconds(150))
            << "tick " << i << " came " << into << " after its second";
        if (i > 0) {
            EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(ticks[i]) -
                          std::chrono::floor<std::chrono::seconds>(ticks[i - 1]),
                      std::chrono::seconds(1))
                << "tick " << i;
        }
    }
}

// The real clock, whose wall time steps back half a minute 1.5 s in: the
// driver notices it at its next wake, as the new second begins, and that
// second's tick still comes, without a stop of a whole second.
TEST_F(DriverTest, AStepBackOfTheWallClockStopsNoTick) {
    class SteppingClock final : public ui::Clock {
    public:
        ui::WallTime WallNow() const override {
            return real.WallNow() -
                   (real.MonotonicNow() >= at ? std::chrono::seconds(30) : std::chrono::seconds(0));
        }
        ui::MonoTime MonotonicNow() const override { return real.MonotonicNow(); }
        ui::SystemClock real;
        ui::MonoTime at = real.MonotonicNow() + milliseconds(1500);
    } stepping;
    std::vector<ui::MonoTime> monotonic;
    ui::Engine::Get().SetClock(&stepping);
    ui::Engine::Get().AddTickListener([&](const ui::Panel&, const ui::Control&) {
        monotonic.push_back(stepping.MonotonicNow());
    });
    LoadText(TimerPanel(1.0, "JustCount"));
    QTimer::singleShot(3200, [] { ui::QuitUserInterface(0); });
    ui::RunUserInterface();
    ui::Engine::Get().SetClock(&clock);
    ASSERT_GE(monotonic.size(), 3u);
    for (std::size_t i = 1; i < monotonic.size(); ++i) {
        const std::chrono::microseconds gap = monotonic[i] - monotonic[i - 1];
        EXPECT_GT(gap, milliseconds(500)) << "tick " << i;
        EXPECT_LT(gap, milliseconds(1500)) << "tick " << i;
    }
}

bool armsFail = false;

int Arm(int fd, int flags, const itimerspec* spec, itimerspec* old) {
    if (!armsFail) return timerfd_settime(fd, flags, spec, old);
    errno = ENOMEM;
    return -1;
}

// While the descriptor cannot be armed, Qt's timer wakes in its place, never
// before its time, and an arm made before the failure does not end a later
// wake early. The console says so once; a good arm takes over again.
TEST(PreciseTimerTest, AWakeThatCannotBeArmedComesFromQtsTimer) {
    using namespace std::chrono;
    int fired = 0;
    ui::qt::PreciseTimer timer([&] { ++fired; }, Arm);
    auto wakeAfter = [&](milliseconds wait) {
        const int before = fired;
        const auto start = steady_clock::now();
        timer.Start(wait);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fired > before; }, 5000));
        EXPECT_EQ(fired, before + 1);
        EXPECT_GE(steady_clock::now() - start, wait);
    };
    testing::internal::CaptureStderr();
    armsFail = false;
    timer.Start(milliseconds(300));  // left on the descriptor when the arms fail
    armsFail = true;
    wakeAfter(milliseconds(20));
    wakeAfter(milliseconds(600));  // outlasts the arm of 300 ms
    armsFail = false;
    wakeAfter(milliseconds(20));
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string line =
        "timers: the timer descriptor could not be armed (Cannot allocate memory); Qt's timer "
        "stands in, rounds may come up to a millisecond late\n";
    EXPECT_EQ(said, line);
}

}  // namespace
