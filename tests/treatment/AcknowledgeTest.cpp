/*
 * Checks what accepting the treatment error does to tanks in different states. A tank switched off
 * in mid-treatment is latched (TCOM4) by the next tick, not by the switch, and the accept ends
 * just the latched tanks. The order of Switch, Tick and Accept therefore decides the outcome. An
 * accept also darkens the lamps and hides the panel when nothing is latched.
 */
#include <gtest/gtest.h>

#include "treatment/TreatmentFixture.h"

namespace treatment_test {
namespace {

class Acknowledge : public TreatmentTest {
protected:
    void SetUp() override {
        TreatmentTest::SetUp();
        for (TankConfig& c : Config.Tank) {
            c.SP1 = 150.0;
            c.SP2 = 100.0;
            c.MinSP1 = 1;
            c.MinSP1aSP2 = 1;
        }
    }
    // Tank n interrupted in its ramp and latched by a tick.
    void Interrupt(int n) {
        // With a hold and a ramp of one minute each, tick 70 falls in the ramp, ten steps below
        // SP1.
        StartTank(n, 90);
        Tick(70);
        Switch(n, 0);
        Tick();
    }
    static int ErrorLed(int n) { return Int(Panels.hErrorTTPanel, kErrorLed[n - 1]); }
};

TEST_F(Acknowledge, EndsTheInterruptedTreatment) {
    Interrupt(1);
    Tick(2);
    Accept();
    for (int n = 1; n <= kTanks; ++n) EXPECT_EQ(ErrorLed(n), 0);
    EXPECT_FALSE(ErrorPanelShown());
    EXPECT_EQ(TimeTexts1(), "Treatment Finish|Treatment Finish|Treatment Finish");
    // The interruption left the display on its ramp value, about 141.67, so 150 shows that the
    // accept wrote SP1 back.
    EXPECT_EQ(SetPoint(1), 150.0);
    EXPECT_EQ(State(1).TCOM, 0);
    EXPECT_EQ(State(1).TCOM4, 0);
    EXPECT_EQ(Status(1), "ERROR");  // until the next tick
    beeper.count = 0;
    Tick();
    EXPECT_EQ(Status(1), "IDLE");
    EXPECT_FALSE(ErrorPanelShown());
    EXPECT_EQ(beeper.count, 0);
}

TEST_F(Acknowledge, OneAcceptEndsTwoInterruptedTanks) {
    Duration(5, 90);
    // The tick inside StartTank also gives tank 5 the duration set above.
    StartTank(2, 90);
    Switch(5, 1);
    Tick(5);
    Switch(2, 0);
    Switch(5, 0);
    beeper.count = 0;
    Tick(2);
    // Two latched tanks beep once each on both ticks.
    EXPECT_EQ(beeper.count, 4);
    EXPECT_EQ(ErrorLed(2), 1);
    EXPECT_EQ(ErrorLed(5), 1);
    EXPECT_EQ(ErrorLed(1), 0);
    Accept();
    EXPECT_EQ(State(2).TCOM, 0);
    EXPECT_EQ(State(5).TCOM, 0);
    for (int n = 1; n <= kTanks; ++n) EXPECT_EQ(ErrorLed(n), 0);
    EXPECT_FALSE(ErrorPanelShown());
}

TEST_F(Acknowledge, WithoutALatchOnlyDarkensTheLampsAndHidesThePanel) {
    StartTank(3, 90);
    Tick(5);
    ui::SetCtrlVal(Panels.hErrorTTPanel, ERRORTTPANEL_LED_T4, 1);
    ui::DisplayPanel(Panels.hErrorTTPanel);

    Accept(ui::EVENT_TIMER_TICK);  // not a commit: nothing happens
    EXPECT_EQ(ErrorLed(4), 1);
    EXPECT_TRUE(ErrorPanelShown());

    Accept();
    EXPECT_EQ(ErrorLed(4), 0);
    EXPECT_FALSE(ErrorPanelShown());
    EXPECT_EQ(State(3).TCOM, 1);
    EXPECT_NE(Text(MAINPANEL_REMAINING_T3), "Treatment Finish");
}

TEST_F(Acknowledge, RestartBeforeTheAcceptIsEndedByItWhileTheSwitchStaysOn) {
    Interrupt(4);
    Switch(4, 1);
    const TreatmentState& t = State(4);
    // Switching on again reloads the counters but keeps the latch, so the later accept still ends
    // this new run.
    EXPECT_EQ(t.SP1COM, 0);
    EXPECT_EQ(t.SP1COM2, 0);
    EXPECT_EQ(t.MM, 90);
    EXPECT_EQ(t.SSS, 0);
    EXPECT_EQ(t.TCOM4, 1);
    Tick(5);
    EXPECT_EQ(Status(4), "SP1");
    EXPECT_EQ(ErrorLed(4), 1);
    EXPECT_TRUE(ErrorPanelShown());

    Accept();
    Tick();
    EXPECT_EQ(Status(4), "IDLE");
    EXPECT_EQ(t.TCOM, 0);
    EXPECT_EQ(t.TCOM4, 0);
    EXPECT_EQ(Text(MAINPANEL_REMAINING_T4), "Treatment Finish");
    EXPECT_EQ(SetPoint(4), 150.0);
    EXPECT_EQ(Int(Panels.hMainPanel, MAINPANEL_TREATLED_T4), 1);
    EXPECT_TRUE(Dimmed(MAINPANEL_DURATION_T4));
    // Five ticks before the accept and one after it.
    EXPECT_EQ(t.SSS, 6);  // the switch-on time goes on counting

    Switch(4, 0);
    Tick();
    EXPECT_EQ(Status(4), "IDLE");
    EXPECT_FALSE(ErrorPanelShown());
    Accept();  // a second accept leaves the tank alone
    EXPECT_EQ(Text(MAINPANEL_REMAINING_T4), "No Treatment at this Time");
}

TEST_F(Acknowledge, LeavesATankSwitchedOffSinceTheLastTickForTheNextTick) {
    Interrupt(1);
    StartTank(3, 90);
    Tick(3);
    Switch(3, 0);
    Accept();
    // No tick has seen this switch-off yet, so TCOM4 is still clear and the accept passes the tank
    // by.
    EXPECT_EQ(State(3).TCOM, 1);
    EXPECT_EQ(State(3).TCOM4, 0);
    EXPECT_EQ(Text(MAINPANEL_REMAINING_T3), "No Treatment at this Time");
    Tick();
    EXPECT_EQ(Status(3), "ERROR");
    EXPECT_EQ(ErrorLed(3), 1);
    EXPECT_TRUE(ErrorPanelShown());
    EXPECT_EQ(Status(1), "IDLE");
}

}  // namespace
}  // namespace treatment_test
