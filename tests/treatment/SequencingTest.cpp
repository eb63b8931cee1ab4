/*
 * Drives the treatment tick by tick and checks the status, set point, countdown, alerts and chart
 * that result. A treatment holds SP1 for MinSP1 minutes, ramps to SP2 over MinSP1aSP2 minutes and
 * then holds again, while the countdown runs beside this profile and ends the treatment on its
 * own. Ticks are counted from the switch-on, so the one inside StartTank, which comes before it,
 * does not count. Many expectations hinge on a single tick, and one more or less moves them into
 * another phase.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

#include "treatment/TreatmentFixture.h"

namespace treatment_test {
namespace {

class Profile : public TreatmentTest {
protected:
    void Settings(int hold, int ramp) {
        TankConfig& c = Config.Tank[0];
        c.SP1 = 150.0;
        c.SP2 = 100.0;
        c.MinSP1 = hold;
        c.MinSP1aSP2 = ramp;
    }
};

TEST_F(TreatmentTest, FirstTickWritesIdleAndEveryDurationText) {
    for (int n = 1; n <= kTanks; ++n) EXPECT_EQ(Status(n), "");
    Duration(2, 5);
    Duration(3, 120);
    Tick();
    for (int n = 1; n <= kTanks; ++n) EXPECT_EQ(Status(n), "IDLE");
    EXPECT_EQ(Text(MAINPANEL_DURTEXT_T1), " 0 MIN");
    EXPECT_EQ(Text(MAINPANEL_DURTEXT_T2), " 5 MIN");
    EXPECT_EQ(Text(MAINPANEL_DURTEXT_T3), "120 MIN");
}

TEST_F(Profile, HoldsRampsAndHoldsAgain) {
    Settings(1, 1);
    StartTank(1, 10);
    const double step = (150.0 - 100.0) / 60.0;
    // Tick 60 is already RAMP but still shows 150, as the ramp begins with step 0. Tick 90 shows
    // 150 - 30 * 50 / 60 = 125, tick 120 reaches 100, and tick 121 is the first in SP2.
    for (int k = 1; k <= 130; ++k) {
        Tick();
        const char* status = k < 60 ? "SP1" : k <= 120 ? "RAMP" : "SP2";
        const double display = k < 60 ? 150.0 : 150.0 - step * std::min(k - 60, 60);
        ASSERT_EQ(Status(1), status) << "tick " << k;
        ASSERT_NEAR(SetPoint(1), display, 1e-9) << "tick " << k;
    }
    EXPECT_NEAR(SetPoint(1), 100.0, 1e-9);
    EXPECT_EQ(State(1).SP1COM, 60);
    EXPECT_EQ(State(1).SP1COM2, 61);
    // An edit of set point 1 writes the display at once; the hold leaves it.
    ui::SetCtrlVal(Panels.hMainPanel, MAINPANEL_SETPOINT_T1, 175.0);
    Tick(5);
    EXPECT_EQ(SetPoint(1), 175.0);
}

struct PhaseCase {
    int hold, ramp, ticks;
    const char* status;
    double display;
};

void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << "hold " << c.hold << " ramp " << c.ramp << " tick " << c.ticks;
}

class ShortPhases : public Profile, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(ShortPhases, StatusAndSetPoint) {
    const PhaseCase& c = GetParam();
    Settings(c.hold, c.ramp);
    // Gives the display a known value, so that it does not begin on whatever the panel loaded
    // with.
    ui::SetCtrlVal(Panels.hMainPanel, MAINPANEL_SETPOINT_T1, 150.0);
    StartTank(1, 10);
    Tick(c.ticks);
    EXPECT_EQ(Status(1), c.status);
    EXPECT_EQ(SetPoint(1), c.display);
}

// Ticks 59 and 60 lie on either side of the end of a one-minute hold; with no hold the same change
// comes on tick 1. A ramp of zero still spends one RAMP tick, which writes SP2, whereas a negative
// one has no RAMP tick at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortPhases,
    ::testing::Values(PhaseCase{0, 1, 1, "RAMP", 150.0},   // no hold: the ramp starts at SP1
                      PhaseCase{1, -1, 59, "SP1", 150.0},  // negative ramp: skipped,
                      PhaseCase{1, -1, 60, "SP2", 150.0},  // the display keeps SP1
                      PhaseCase{1, 0, 60, "RAMP", 100.0},  // ramp of no length: one step
                      PhaseCase{1, 0, 61, "SP2", 100.0},   // straight to SP2
                      PhaseCase{0, 0, 1, "RAMP", 100.0}, PhaseCase{0, 0, 2, "SP2", 100.0}));

TEST_F(Profile, RampTimeSetToZeroMidRampHoldsTheLastValue) {
    Settings(0, 1);
    StartTank(1, 10);
    // With no hold, tick 31 is step 30 of 60, so the display stands at 125. It must stay there,
    // not jump to SP2, when the ramp time becomes zero.
    Tick(31);
    const double last = SetPoint(1);
    Config.Tank[0].MinSP1aSP2 = 0;
    Tick();
    EXPECT_EQ(Status(1), "SP2");
    EXPECT_EQ(SetPoint(1), last);
}

TEST_F(Profile, SetPointThatIsNotFiniteNeverReachesTheDisplay) {
    Settings(1, 1);
    Config.Tank[0].SP1 = std::numeric_limits<double>::quiet_NaN();
    // 42 is neither set point, so it survives only if no tick writes the display. The 70 ticks
    // cover the hold and the start of the ramp, where a NaN would spread through the
    // interpolation.
    ui::SetCtrlVal(Panels.hMainPanel, MAINPANEL_SETPOINT_T1, 42.0);
    StartTank(1, 10);
    Tick(70);
    EXPECT_EQ(SetPoint(1), 42.0);
}

TEST_F(TreatmentTest, CountdownOfNinetyMinutesEndsOnItsTick) {
    // The countdown is loaded with one second extra, so the first tick shows the full 5400
    // seconds. Tick 5400 shows one second left, and tick 5401 ends the treatment.
    StartTank(1, 90);
    Tick();
    EXPECT_EQ(Text(MAINPANEL_REMAINING_T1), " 1  :  30  :   0");
    EXPECT_EQ(Text(MAINPANEL_DURTEXT_T1), "90 MIN");
    Tick();
    EXPECT_EQ(Text(MAINPANEL_REMAINING_T1), " 1  :  29  :  59");
    Tick(5398);
    EXPECT_EQ(Text(MAINPANEL_REMAINING_T1), " 0  :   0  :   1");
    EXPECT_EQ(State(1).TCOM, 1);
    Tick();
    EXPECT_EQ(TimeTexts1(), "Treatment Finish|Treatment Finish|Treatment Finish");
    EXPECT_EQ(Status(1), "ENDED");
    EXPECT_EQ(State(1).TCOM, 0);
    EXPECT_EQ(State(1).TCOM2, 1);
    Tick();
    EXPECT_EQ(Status(1), "IDLE");
}

TEST_F(TreatmentTest, TreatmentOfNoMinutesEndsOnTheFirstTick) {
    StartTank(1, 0);
    // Only the extra second was loaded, and this tick uses it up.
    Tick();
    EXPECT_EQ(Status(1), "ENDED");
    EXPECT_EQ(Text(MAINPANEL_REMAINING_T1), "Treatment Finish");
}

struct DurationCase {
    int shown;  // as a panel file with a wider range would let it through
    int minutes;
    const char* text;
};

void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.shown << " min"; }

class DurationOutsideRange : public TreatmentTest,
                             public ::testing::WithParamInterface<DurationCase> {};

TEST_P(DurationOutsideRange, IsHeldToWhatTheRecordCanCount) {
    const DurationCase& c = GetParam();
    // Written straight to the control, since Duration insists that the commit is accepted.
    ui::SetCtrlVal(Panels.hMainPanel, MAINPANEL_DURATION_T1, c.shown);
    Tick();
    EXPECT_EQ(State(1).TT, c.minutes);
    EXPECT_EQ(Text(MAINPANEL_DURTEXT_T1), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, DurationOutsideRange,
                         ::testing::Values(DurationCase{-5, 0, " 0 MIN"},
                                           DurationCase{1500, 999, "999 MIN"}));

TEST_F(TreatmentTest, EndAlertBlinksAndItsPhaseCarriesToTheNextTreatment) {
    Config.Tank[0].SP1 = 150.0;
    StartTank(1, 0);
    const int lamp[] = {1, 0, 1};  // ticks 1 to 3 of the alert
    for (int expected : lamp) {
        // Counted afresh for each tick, so one expected value serves for both the lamp and the
        // beeps.
        beeper.count = 0;
        Tick();
        EXPECT_EQ(Int(Panels.hMainPanel, MAINPANEL_TREATLED_T1), expected);
        EXPECT_EQ(beeper.count, expected);
    }
    // The changed SP1 shows that switching off reads the setting again.
    Config.Tank[0].SP1 = 160.0;
    Switch(1, 0);  // on a lit tick
    EXPECT_EQ(SetPoint(1), 160.0);
    EXPECT_EQ(State(1).TCOM2, 0);
    beeper.count = 0;
    Tick(3);
    EXPECT_EQ(beeper.count, 0);
    EXPECT_EQ(Int(Panels.hMainPanel, MAINPANEL_TREATLED_T1), 0);

    // Switching off stops the alert without resetting its phase: the last alert tick was lit, so
    // the next one is dark.
    Switch(1, 1);
    Tick();  // the treatment ends and its alert starts dark
    EXPECT_EQ(Int(Panels.hMainPanel, MAINPANEL_TREATLED_T1), 0);
    EXPECT_EQ(beeper.count, 0);
    Tick();
    EXPECT_EQ(Int(Panels.hMainPanel, MAINPANEL_TREATLED_T1), 1);
    EXPECT_EQ(beeper.count, 1);
}

TEST_F(Profile, SwitchOffFreezesTheTreatmentAndRaisesTheErrorEveryTick) {
    Settings(1, 1);
    StartTank(1, 90);
    Tick(70);
    const double rampValue = SetPoint(1);
    Switch(1, 0);
    EXPECT_EQ(Status(1), "RAMP");  // until the next tick
    EXPECT_EQ(Text(MAINPANEL_REMAINING_T1), "No Treatment at this Time");
    // A copy, whereas t below refers to the live record; the comparisons need the values from
    // before the ticks.
    const TreatmentState before = State(1);
    beeper.count = 0;
    Tick(3);
    const TreatmentState& t = State(1);
    EXPECT_EQ(Status(1), "ERROR");
    EXPECT_EQ(TimeTexts1(), "Error|Error|Error");
    EXPECT_EQ(beeper.count, 3);
    EXPECT_EQ(Int(Panels.hErrorTTPanel, ERRORTTPANEL_LED_T1), 1);
    EXPECT_EQ(Int(Panels.hMainPanel, MAINPANEL_TREATLED_T1), 0);
    EXPECT_TRUE(ErrorPanelShown());
    EXPECT_EQ(t.TCOM4, 1);
    EXPECT_EQ(t.TCOM, 1);
    EXPECT_EQ(t.SP1COM, before.SP1COM);
    EXPECT_EQ(t.SP1COM2, before.SP1COM2);
    EXPECT_EQ(t.HH * 3600 + t.MM * 60 + t.SS, before.HH * 3600 + before.MM * 60 + before.SS);
    EXPECT_EQ(t.SSS, before.SSS);
    EXPECT_EQ(SetPoint(1), rampValue);
}

TEST_F(TreatmentTest, ChartSwitchPlotsOnEveryTickWithOrWithoutTreatment) {
    // No tank is switched on, so the three points come from the chart switch alone, one for each
    // tick.
    Tanks[0].SGraph = 1;
    Tick(3);
    const ui::Control* chart =
        ui::Engine::Get().FindPanel(Panels.hGraphPanelT1)->Find(GRAPHPANELT1_CHART);
    EXPECT_EQ(chart->chart.total_points, 3);
}

}  // namespace
}  // namespace treatment_test
