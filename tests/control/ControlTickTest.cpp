// The control tick: readings, correction, set points, low and high alarms.

#include "control/PanelControls.h"
#include "tests/control/ControlFixture.h"

namespace control_test {
namespace {

using control::kSensorControls;

class ControlTick : public ControlFixture {};

// The tick copies each offset control into ERS and subtracts it from the raw reading, so this test
// sets the controls directly and needs no calibration commit. Sensor S06 (s = 5) gets raw 105 and
// offset 1.25, so TS and its display must both show 103.75. Quarter steps are exact in binary,
// which is why plain equality works here.
TEST_F(ControlTick, CorrectsAndShowsEverySensor) {
    for (std::size_t s = 0; s < kSensors; ++s) {
        Raw(kSensorControls[s].Raw, 100.0 + static_cast<double>(s));
        ui::SetCtrlVal(Panels.hConfigPanel, kSensorControls[s].Offset,
                       0.25 * static_cast<double>(s));
    }
    Tick();
    for (std::size_t s = 0; s < kSensors; ++s) {
        SCOPED_TRACE(s + 1);
        const double raw = 100.0 + static_cast<double>(s);
        const double offset = 0.25 * static_cast<double>(s);
        EXPECT_EQ(Sensors[s].TLS, raw);
        EXPECT_EQ(Sensors[s].ERS, offset);
        EXPECT_EQ(Sensors[s].TS, raw - offset);
        EXPECT_EQ(Double(Panels.hMainPanel, kSensorControls[s].Display), raw - offset);
    }
}

TEST_F(ControlTick, ReadsEverySetPointBackAtEachTick) {
    for (std::size_t t = 0; t < kTanks; ++t)
        SetPoint(kTankControls[t].SetPoint, 140.0 + static_cast<double>(t));
    Tick();
    for (std::size_t t = 0; t < kTanks; ++t)
        EXPECT_EQ(Tanks[t].Controller.SPR, 140.0 + static_cast<double>(t)) << "tank " << t + 1;

    // Writing the control alone leaves the record untouched: tank 3 keeps 140 + 2 = 142 in SPR
    // until a tick copies the new value over.
    SetPoint(MAINPANEL_SETPOINT_T3, 155.5);
    EXPECT_EQ(Tanks[2].Controller.SPR, 142.0);  // not before the next tick
    Tick();
    EXPECT_EQ(Tanks[2].Controller.SPR, 155.5);
}

// Neither call may reach the control step. A reading of 250 would raise tank 1's high alarm and
// beep if a tick were processed, so the zero flag and silent beeper show that a commit event is
// ignored and that the other timer callback does no control work.
TEST_F(ControlTick, OtherEventsDoNothing) {
    Raw(CONFIGPANEL_RAW_S01, 250.0);
    EXPECT_EQ(Tiempo_del_Control(0, 0, ui::EVENT_COMMIT, nullptr, 0, 0), 0);
    EXPECT_EQ(Tiempo_del_cFP(0, 0, ui::EVENT_TIMER_TICK, nullptr, 0, 0), 0);
    EXPECT_EQ(Sensors[0].TLS, 0.0);
    EXPECT_EQ(Tanks[0].ComATmax, 0);
    EXPECT_EQ(beeper.count, 0);
}

// One tank's two readings against the two limits.
struct AlarmCase {
    const char* name;
    double first, second;  // S03 and S04 of tank 2
    // Tank 2's switch: at 0 the tank can't enter the low alarm, while the high alarm ignores it.
    int micro;
    // Low limit, met at or below it, and high limit, met at or above it.
    double talarma, tmax;
    // Expected flags, 0 or 1, which also serve as the expected lamp values and decide whether each
    // panel is shown; beeps counts one per alarm kind raised in the single tick.
    int low, high, beeps;
};

class Alarm : public ControlFixture, public ::testing::WithParamInterface<AlarmCase> {};

TEST_P(Alarm, RaisesByTheLimitsInclusive) {
    const AlarmCase& c = GetParam();
    Config.TALARMA = c.talarma;
    Config.TMAX = c.tmax;
    // The other tanks are switched off and below the high limit: in no alarm.
    for (const auto& k : kSensorControls) Raw(k.Raw, c.tmax - 1.0);
    // These writes must follow the loop, which also fills S03 and S04. No offset is set, so the
    // corrected values compared with the limits equal these readings.
    Raw(CONFIGPANEL_RAW_S03, c.first);
    Raw(CONFIGPANEL_RAW_S04, c.second);
    Tanks[1].Treatment.Micro = c.micro;
    Tick();
    EXPECT_EQ(Tanks[1].ComATmin, c.low);
    EXPECT_EQ(Tanks[1].ComATmax, c.high);
    EXPECT_EQ(Int(Panels.hAlarmTminPanel, ALARMTMINPANEL_LED_T2), c.low);
    EXPECT_EQ(Int(Panels.hAlarmTmaxPanel, ALARMTMAXPANEL_LED_T2), c.high);
    EXPECT_EQ(Shown(Panels.hAlarmTminPanel), c.low == 1);
    EXPECT_EQ(Shown(Panels.hAlarmTmaxPanel), c.high == 1);
    EXPECT_EQ(beeper.count, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, Alarm,
    ::testing::Values(AlarmCase{"ExactlyAtLowLimit", 150.0, 160.0, 1, 150.0, 200.0, 1, 0, 1},
                      AlarmCase{"JustAboveLowLimit", 150.001, 160.0, 1, 150.0, 200.0, 0, 0, 0},
                      AlarmCase{"SecondSensorLow", 160.0, 149.0, 1, 150.0, 200.0, 1, 0, 1},
                      AlarmCase{"BothSensorsLowBeepOnce", 140.0, 149.0, 1, 150.0, 200.0, 1, 0, 1},
                      AlarmCase{"SwitchOffNeverLow", 100.0, 100.0, 0, 150.0, 200.0, 0, 0, 0},
                      AlarmCase{"ExactlyAtHighLimit", 200.0, 160.0, 0, 150.0, 200.0, 0, 1, 1},
                      AlarmCase{"SecondSensorHigh", 160.0, 201.0, 1, 150.0, 200.0, 0, 1, 1},
                      AlarmCase{"JustBelowHighLimit", 199.999, 160.0, 1, 150.0, 200.0, 0, 0, 0},
                      AlarmCase{"BeforeSettingsHighAt200", 200.0, 20.0, 0, 0.0, 200.0, 0, 1, 1},
                      AlarmCase{"OverlappingLimitsBoth", 180.0, 180.0, 1, 190.0, 170.0, 1, 1, 2}),
    [](const auto& test) { return std::string(test.param.name); });

// The low alarm skips a tank whose switch is off, so its flag and lamp keep their last values. The
// panel is hidden only when every switch is off or when a tank that is on recovers from its alarm,
// and the four ticks below walk through the first of these.
TEST_F(ControlTick, LowAlarmPanelFollowsTheSwitches) {
    Config.TALARMA = 150.0;
    for (const auto& k : kSensorControls) Raw(k.Raw, 160.0);
    Raw(CONFIGPANEL_RAW_S01, 140.0);  // tank 1 low
    Tanks[0].Treatment.Micro = 1;
    Tanks[1].Treatment.Micro = 1;
    Tick();
    ASSERT_TRUE(Shown(Panels.hAlarmTminPanel));
    ASSERT_EQ(beeper.count, 1);

    // Tank 1 switched off while in alarm: its flag and lamp freeze, and no
    // tank that is on clears the panel.
    Tanks[0].Treatment.Micro = 0;
    Tick();
    EXPECT_TRUE(Shown(Panels.hAlarmTminPanel));
    EXPECT_EQ(Tanks[0].ComATmin, 1);
    EXPECT_EQ(Int(Panels.hAlarmTminPanel, ALARMTMINPANEL_LED_T1), 1);
    EXPECT_EQ(beeper.count, 1);

    // Tank 3 joins at exactly the limit, which counts as low. Only it adds a beep, taking the
    // count from 1 to 2, because tank 1 is still switched off.
    Tanks[2].Treatment.Micro = 1;
    Raw(CONFIGPANEL_RAW_S06, 150.0);  // tank 3 low by its second sensor
    Tick();
    EXPECT_TRUE(Shown(Panels.hAlarmTminPanel));
    EXPECT_EQ(Int(Panels.hAlarmTminPanel, ALARMTMINPANEL_LED_T1), 1);
    EXPECT_EQ(Int(Panels.hAlarmTminPanel, ALARMTMINPANEL_LED_T3), 1);
    EXPECT_EQ(beeper.count, 2);

    for (TankRecord& t : Tanks) t.Treatment.Micro = 0;
    Tick();
    // With all switches off the panel goes away, but the flags and lamps of tanks 1 and 3 stay at
    // 1, so a hidden panel doesn't mean cleared tank state.
    EXPECT_FALSE(Shown(Panels.hAlarmTminPanel));
    EXPECT_EQ(Int(Panels.hAlarmTminPanel, ALARMTMINPANEL_LED_T1), 1);
    EXPECT_EQ(Int(Panels.hAlarmTminPanel, ALARMTMINPANEL_LED_T3), 1);
    EXPECT_EQ(Tanks[2].ComATmin, 1);
    EXPECT_EQ(beeper.count, 2);
}

TEST_F(ControlTick, LowAlarmClearsWhenTheLastTankRecovers) {
    Config.TALARMA = 150.0;
    for (const auto& k : kSensorControls) Raw(k.Raw, 160.0);
    Raw(CONFIGPANEL_RAW_S01, 140.0);
    Tanks[0].Treatment.Micro = 1;
    Tick();
    ASSERT_TRUE(Shown(Panels.hAlarmTminPanel));
    // The switch stays on here, so the tank is evaluated again and its flag and lamp do clear,
    // unlike after a switch-off. Half a degree above the limit is enough; there is no dead band.
    Raw(CONFIGPANEL_RAW_S01, 150.5);
    Tick();
    EXPECT_FALSE(Shown(Panels.hAlarmTminPanel));
    EXPECT_EQ(Tanks[0].ComATmin, 0);
    EXPECT_EQ(Int(Panels.hAlarmTminPanel, ALARMTMINPANEL_LED_T1), 0);
}

// The limit is the one the fresh configuration starts with, and no switch is turned on, since the
// high alarm doesn't need one.
TEST_F(ControlTick, HighAlarmPanelStaysUntilTheLastTankClears) {
    Raw(CONFIGPANEL_RAW_S03, 205.0);  // tank 2
    Raw(CONFIGPANEL_RAW_S10, 210.0);  // tank 5
    Tick();
    ASSERT_TRUE(Shown(Panels.hAlarmTmaxPanel));
    EXPECT_EQ(beeper.count, 2);

    Raw(CONFIGPANEL_RAW_S03, 190.0);
    Tick();
    EXPECT_TRUE(Shown(Panels.hAlarmTmaxPanel));
    EXPECT_EQ(Int(Panels.hAlarmTmaxPanel, ALARMTMAXPANEL_LED_T2), 0);
    EXPECT_EQ(Int(Panels.hAlarmTmaxPanel, ALARMTMAXPANEL_LED_T5), 1);
    // Tank 5 is still high and beeps again on this tick, while tank 2 is silent: 2 + 1 = 3.
    EXPECT_EQ(beeper.count, 3);

    Raw(CONFIGPANEL_RAW_S10, 190.0);
    Tick();
    EXPECT_FALSE(Shown(Panels.hAlarmTmaxPanel));
    EXPECT_EQ(Tanks[4].ComATmax, 0);
    EXPECT_EQ(beeper.count, 3);
}

TEST_F(ControlTick, BeepsOncePerTankAndAlarmKind) {
    Config.TALARMA = 190.0;
    Config.TMAX = 170.0;  // readings between the two are in both alarms
    for (const auto& k : kSensorControls) Raw(k.Raw, 180.0);
    for (TankRecord& t : Tanks) t.Treatment.Micro = 1;
    Tanks[5].Treatment.Micro = 0;  // tank 6 only in the high alarm
    Tick();
    // Five tanks are in both alarms and tank 6 in one, giving 11 beeps. The second tick doubles
    // that to 22, because a standing alarm beeps again at each tick.
    EXPECT_EQ(beeper.count, 5 * 2 + 1);
    Tick();
    EXPECT_EQ(beeper.count, 2 * (5 * 2 + 1));
}

}  // namespace
}  // namespace control_test
