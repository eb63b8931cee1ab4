// The six controllers: the automatic step, manual mode and the mode switch.

#include <chrono>
#include <cmath>
#include <limits>

#include "control/PanelControls.h"
#include "tests/control/ControlFixture.h"

namespace control_test {
namespace {

using control::kSensorControls;

// Tank 1 driven through its controls: PV is S01, set point its display.
class Controller : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        Config.TMC = 1.0F;
    }
    void TearDown() override {
        control::SetRideThrough(control::kDefaultRideThrough);
        ControlFixture::TearDown();
    }
    // Time passes without a tick.
    void Later(double seconds) { clock.Set(clock.WallNow() + testing_support::Span(seconds)); }
    static TankConfig& Params() { return Config.Tank[0]; }
    static ControllerState& State() { return Tanks[0].Controller; }

    static void Plant(double pv, double spr) {
        Raw(CONFIGPANEL_RAW_S01, pv);
        SetPoint(MAINPANEL_SETPOINT_T1, spr);
    }
    // A tick in manual at `pv`, the operator's output, then the switch to auto.
    static void StartAutomatic(double pv, double spr, double output) {
        Plant(pv, spr);
        Tick();
        ASSERT_EQ(Commit(Panels.hMainPanel, MAINPANEL_OUTPUT_T1, output), ui::InputResult::Done);
        ASSERT_EQ(Commit(Panels.hMainPanel, MAINPANEL_MODE_T1, 1), ui::InputResult::Done);
    }
    static float Output() { return Float(Panels.hMainPanel, MAINPANEL_OUTPUT_T1); }
};

struct FirstTickCase {
    float mcref;
    float first, firstM0, second;
};

class FirstAutomaticTick : public Controller,
                           public ::testing::WithParamInterface<FirstTickCase> {};

// The set point in force at the switch is no set-point change, whatever its
// weight: the first tick adds only the integral of the error of 50. A change
// of the set point by 10 after the switch counts with its weight.
TEST_P(FirstAutomaticTick, StartsFromTheOutputInForce) {
    const FirstTickCase& c = GetParam();
    Params() = TankConfig{.MCREF = c.mcref, .Kc = 2.0F, .Td = 0.0F, .Ti = 0.01F};
    StartAutomatic(100.0, 150.0, 20.0);
    Tick();
    EXPECT_NEAR(State().MAN, c.first, 1e-4);
    EXPECT_NEAR(State().M[0], c.firstM0, 1e-4);
    EXPECT_EQ(Output(), State().MAN);
    EXPECT_EQ(State().Md, 0.0F);
    EXPECT_EQ(Int(Panels.hMainPanel, MAINPANEL_AUTOLED_T1), 1);
    EXPECT_TRUE(Dimmed(Panels.hMainPanel, MAINPANEL_OUTPUT_T1));
    EXPECT_EQ(Commit(Panels.hMainPanel, MAINPANEL_OUTPUT_T1, 50.0), ui::InputResult::Dimmed);
    Plant(100.0, 160.0);
    Tick();
    EXPECT_NEAR(State().MAN, c.second, 1e-4);
    EXPECT_EQ(Output(), State().MAN);
}

INSTANTIATE_TEST_SUITE_P(SetPointWeight, FirstAutomaticTick,
                         ::testing::Values(FirstTickCase{0.0F, 20.5F, 20.5F, 21.6F},
                                           FirstTickCase{1.0F, 20.5F, 20.5F, 41.6F}));

TEST_F(Controller, ConstantErrorRaisesTheOutputEachTick) {
    Params() = TankConfig{.Kc = 2.0F, .Ti = 0.01F};
    StartAutomatic(100.0, 150.0, 20.0);
    Tick();
    for (int tick = 1; tick <= 5; ++tick) {
        Tick();
        EXPECT_NEAR(State().MAN, 20.5F + static_cast<float>(tick), 1e-4) << "tick " << tick;
    }
}

struct ClampCase {
    float computed, man;
};

class Clamp : public Controller, public ::testing::WithParamInterface<ClampCase> {};

// With no gain the computed output is the previous one, clamped into 0..100;
// without integral action the history keeps the unclamped value.
TEST_P(Clamp, ClampsTheOutputInclusive) {
    State().Control = 1;
    State().M[0] = GetParam().computed;
    ControlaTanque(1);
    EXPECT_EQ(State().MAN, GetParam().man);
    EXPECT_EQ(Output(), GetParam().man);
    EXPECT_EQ(State().M[0], GetParam().computed);
}

INSTANTIATE_TEST_SUITE_P(Limits, Clamp,
                         ::testing::Values(ClampCase{-5.0F, 0.0F}, ClampCase{130.0F, 100.0F},
                                           ClampCase{0.0F, 0.0F}, ClampCase{100.0F, 100.0F},
                                           ClampCase{42.5F, 42.5F}));

struct SaturationCase {
    float ti;
    float savedAtLimit;  // M[0] on the tick that saturates
    float nextOutput;    // after an increment of -2
};

class Saturation : public Controller, public ::testing::WithParamInterface<SaturationCase> {};

// The set point follows PV, so the error is 0 and only the PV change acts.
TEST_P(Saturation, LeavesTheLimitOnlyWithIntegralAction) {
    const SaturationCase& c = GetParam();
    Params() = TankConfig{.Kc = 2.0F, .Ti = c.ti};
    StartAutomatic(100.0, 100.0, 95.0);
    Plant(80.0, 80.0);  // +40
    Tick();
    EXPECT_EQ(State().MAN, 100.0F);
    EXPECT_EQ(State().M[0], c.savedAtLimit);
    Plant(81.0, 81.0);  // -2
    Tick();
    EXPECT_NEAR(State().MAN, c.nextOutput, 1e-4);
    EXPECT_EQ(Output(), State().MAN);
}

INSTANTIATE_TEST_SUITE_P(Reset, Saturation,
                         ::testing::Values(SaturationCase{0.01F, 100.0F, 98.0F},
                                           SaturationCase{0.0F, 135.0F, 100.0F}));

TEST_F(Controller, DerivativeActsOnPvThroughItsFilter) {
    Params() = TankConfig{.MCREF = 0.0F, .Kc = 2.0F, .Td = 10.0F, .Ti = 0.0F};
    StartAutomatic(100.0, 100.0, 40.0);
    Tick();
    ASSERT_NEAR(State().MAN, 40.0F, 1e-5);
    EXPECT_EQ(State().Ta, 1.0F);

    Plant(102.0, 100.0);
    Tick();
    EXPECT_NEAR(State().Md, 12.642F, 1e-3);
    EXPECT_NEAR(State().MAN, 10.715F, 1e-3);
    Tick();
    EXPECT_NEAR(State().Md, -7.992F, 1e-3);
    EXPECT_NEAR(State().MAN, 26.698F, 1e-3);
    EXPECT_EQ(Output(), State().MAN);
}

TEST_F(Controller, NoDerivativeTimeIsPi) {
    Params() = TankConfig{.Kc = 2.0F, .Td = 0.0F};
    StartAutomatic(100.0, 100.0, 40.0);
    for (double pv : {100.0, 130.0, 90.0, 90.0}) {
        Plant(pv, 100.0);
        Tick();
        EXPECT_EQ(State().Md, 0.0F);
        EXPECT_EQ(State().Ta, 0.0F);
    }
}

TEST_F(Controller, ManualDropsTheOutputAndKeepsTheTypedOne) {
    Params() = TankConfig{.Kc = 2.0F, .Ti = 0.01F};
    StartAutomatic(100.0, 150.0, 20.0);
    Tick();
    ASSERT_NEAR(Output(), 20.5F, 1e-4);

    ASSERT_EQ(Commit(Panels.hMainPanel, MAINPANEL_MODE_T1, 0), ui::InputResult::Done);
    EXPECT_EQ(State().Control, 0);
    EXPECT_EQ(State().MAN, 0.0F);  // at once, before any tick
    EXPECT_EQ(Output(), 0.0F);
    Tick();
    EXPECT_EQ(Int(Panels.hMainPanel, MAINPANEL_AUTOLED_T1), 0);
    EXPECT_FALSE(Dimmed(Panels.hMainPanel, MAINPANEL_OUTPUT_T1));

    ASSERT_EQ(Commit(Panels.hMainPanel, MAINPANEL_OUTPUT_T1, 35.0), ui::InputResult::Done);
    EXPECT_EQ(State().MAN, 35.0F);
    Tick();
    Tick();
    EXPECT_EQ(State().MAN, 35.0F);
    EXPECT_EQ(Output(), 35.0F);
}

TEST_F(Controller, ManualStepClearsAllButTheNewestEntries) {
    ControllerState& c = State();
    for (std::size_t i = 0; i < 10; ++i)
        c.Y[i] = c.M[i] = c.E[i] = c.RE[i] = 7.0F + static_cast<float>(i);
    c.Md = 3.0F;
    c.Ta = 1.5F;
    c.MAN = 12.0F;
    ControlaTanque(1);
    EXPECT_EQ(c.Y[0], 7.0F);
    EXPECT_EQ(c.M[0], 7.0F);
    EXPECT_EQ(c.E[0], 7.0F);
    EXPECT_EQ(c.RE[0], 7.0F);
    for (std::size_t i = 1; i < 10; ++i) {
        EXPECT_EQ(c.Y[i], 0.0F);
        EXPECT_EQ(c.M[i], 0.0F);
        EXPECT_EQ(c.E[i], 0.0F);
        EXPECT_EQ(c.RE[i], 0.0F);
    }
    EXPECT_EQ(c.Md, 0.0F);
    EXPECT_EQ(c.Ta, 1.5F);
    EXPECT_EQ(c.MAN, 12.0F);
}

// Each tank regulates its own first sensor with its own settings, into its
// own output; the second sensor plays no part.
TEST_F(Controller, EachTankUsesItsOwnSensorSettingsAndControls) {
    for (std::size_t t = 0; t < kTanks; ++t) {
        Config.Tank[t] = TankConfig{.Kc = 1.0F + static_cast<float>(t), .Ti = 0.01F};
        Raw(kSensorControls[2 * t].Raw, 100.0 + static_cast<double>(t));
        Raw(kSensorControls[2 * t + 1].Raw, -50.0);
        SetPoint(kTankControls[t].SetPoint, 150.0);
    }
    Tick();
    for (std::size_t t = 0; t < kTanks; ++t) {
        ASSERT_EQ(Commit(Panels.hMainPanel, kTankControls[t].Output, 10.0), ui::InputResult::Done);
        ASSERT_EQ(Commit(Panels.hMainPanel, kTankControls[t].Mode, 1), ui::InputResult::Done);
    }
    Tick();
    for (std::size_t t = 0; t < kTanks; ++t) {
        SCOPED_TRACE(t + 1);
        const double tank = static_cast<double>(t);
        const double expected = 10.0 + (1.0 + tank) * 0.005 * (50.0 - tank);
        EXPECT_NEAR(Tanks[t].Controller.MAN, expected, 1e-4);
        EXPECT_EQ(Float(Panels.hMainPanel, kTankControls[t].Output), Tanks[t].Controller.MAN);
        EXPECT_EQ(Int(Panels.hMainPanel, kTankControls[t].AutoLed), 1);
    }
}

// A fault that leaves the step without a finite result.
struct HoldCase {
    const char* name;
    void (*fault)();
    void (*mend)();
};

class Hold : public Controller, public ::testing::WithParamInterface<HoldCase> {};

// The step holds the last output: output, its control and the histories stay
// as they were and finite; once the fault is gone the loop goes on from there.
TEST_P(Hold, HoldsTheLastOutput) {
    Params() = TankConfig{.Kc = 2.0F, .Td = 10.0F, .Ti = 0.01F};
    StartAutomatic(100.0, 150.0, 20.0);
    Tick();
    Tick();
    const ControllerState before = State();
    const float output = Output();

    GetParam().fault();
    Tick();
    Tick();
    const ControllerState& c = State();
    EXPECT_EQ(c.MAN, before.MAN);
    EXPECT_EQ(Output(), output);
    EXPECT_EQ(c.Y, before.Y);
    EXPECT_EQ(c.M, before.M);
    EXPECT_EQ(c.E, before.E);
    EXPECT_EQ(c.RE, before.RE);
    EXPECT_EQ(c.Md, before.Md);
    EXPECT_EQ(c.Ta, before.Ta);
    EXPECT_EQ(Int(Panels.hMainPanel, MAINPANEL_AUTOLED_T1), 1);
    EXPECT_TRUE(Dimmed(Panels.hMainPanel, MAINPANEL_OUTPUT_T1));

    GetParam().mend();
    Tick();
    EXPECT_TRUE(std::isfinite(c.MAN));
    EXPECT_TRUE(std::isfinite(c.Md));
    EXPECT_NEAR(c.MAN, before.MAN + 1.0F, 1e-3);
    EXPECT_EQ(Output(), c.MAN);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Faults, Hold,
    ::testing::Values(
        HoldCase{"NoSampleTime", [] { Config.TMC = 0.0F; }, [] { Config.TMC = 1.0F; }},
        HoldCase{"NegativeSampleTime", [] { Config.TMC = -1.0F; }, [] { Config.TMC = 1.0F; }},
        HoldCase{"NegativeDerivativeTime", [] { Config.Tank[0].Td = -5.0F; },
                 [] { Config.Tank[0].Td = 10.0F; }},
        HoldCase{"PvNotANumber", [] { Raw(CONFIGPANEL_RAW_S01, kNaN); },
                 [] { Raw(CONFIGPANEL_RAW_S01, 100.0); }},
        HoldCase{"PvBeyondFloat", [] { Raw(CONFIGPANEL_RAW_S01, 1e300); },
                 [] { Raw(CONFIGPANEL_RAW_S01, 100.0); }},
        HoldCase{"SetPointInfinite", [] { SetPoint(MAINPANEL_SETPOINT_T1, kInf); },
                 [] { SetPoint(MAINPANEL_SETPOINT_T1, 150.0); }},
        HoldCase{"ResultOverflows",
                 [] {
                     Config.Tank[0].Kc = 3e38F;
                     Config.Tank[0].Ti = 1.0F;
                 },
                 [] {
                     Config.Tank[0].Kc = 2.0F;
                     Config.Tank[0].Ti = 0.01F;
                 }},
        HoldCase{"GainNotANumber",
                 [] { Config.Tank[0].Kc = std::numeric_limits<float>::quiet_NaN(); },
                 [] { Config.Tank[0].Kc = 2.0F; }}),
    [](const auto& test) { return std::string(test.param.name); });

// A switch to automatic while PV is not a number leaves the temperature
// history as it was: the loop holds, and starts again once PV is back.
TEST_F(Controller, PreloadKeepsTheHistoryFinite) {
    Params() = TankConfig{.Kc = 2.0F, .Ti = 0.01F};
    Raw(CONFIGPANEL_RAW_S01, kNaN);
    SetPoint(MAINPANEL_SETPOINT_T1, 150.0);
    Tick();
    ASSERT_EQ(Commit(Panels.hMainPanel, MAINPANEL_OUTPUT_T1, 20.0), ui::InputResult::Done);
    ASSERT_EQ(Commit(Panels.hMainPanel, MAINPANEL_MODE_T1, 1), ui::InputResult::Done);
    for (float y : State().Y) EXPECT_TRUE(std::isfinite(y));
    Tick();
    EXPECT_EQ(State().MAN, 20.0F);
    Raw(CONFIGPANEL_RAW_S01, 100.0);
    Tick();
    EXPECT_TRUE(std::isfinite(State().MAN));
    EXPECT_EQ(State().Y[0], 100.0F);
    EXPECT_EQ(Output(), State().MAN);
}

// A set point that moved while the reading was away is no set-point change
// when it returns: without integral action the output stays where it was held.
TEST_F(Controller, ReturnOfTheReadingTakesTheSetPointOfItsTick) {
    Params() = TankConfig{.MCREF = 1.0F, .Kc = 2.0F, .Ti = 0.0F};
    StartAutomatic(100.0, 100.0, 40.0);
    Tick();
    ASSERT_EQ(Output(), 40.0F);
    Plant(kNaN, 106.0);
    Tick();
    Plant(100.0, 106.0);
    Tick();
    EXPECT_EQ(Output(), 40.0F);
    Plant(100.0, 107.0);
    Tick();
    EXPECT_NEAR(Output(), 42.0F, 1e-4);
}

// A glitch shorter than the ride-through holds the output; a reading gone for
// the whole ride-through (counted from the first tick without it) takes the
// output to 0 % and keeps it there, and its return regulates from 0 %.
TEST_F(Controller, AReadingGoneForTheRideThroughTakesTheOutputToZero) {
    control::SetRideThrough(std::chrono::seconds(3));
    Params() = TankConfig{.Kc = 2.0F, .Ti = 0.01F};
    StartAutomatic(100.0, 150.0, 20.0);
    Tick();
    ASSERT_NEAR(Output(), 20.5F, 1e-4);

    Raw(CONFIGPANEL_RAW_S01, kNaN);
    Tick();
    Later(2.5);
    Tick();
    Raw(CONFIGPANEL_RAW_S01, 100.0);
    Tick();
    ASSERT_NEAR(Output(), 21.5F, 1e-4);

    Raw(CONFIGPANEL_RAW_S01, kNaN);
    Tick();
    Later(2.9);
    Tick();
    EXPECT_NEAR(Output(), 21.5F, 1e-4);
    Later(0.1);
    Tick();
    EXPECT_EQ(Output(), 0.0F);
    EXPECT_EQ(State().MAN, 0.0F);
    Later(600.0);
    Tick();
    EXPECT_EQ(Output(), 0.0F);

    Raw(CONFIGPANEL_RAW_S01, 100.0);
    Tick();
    EXPECT_NEAR(Output(), 1.0F, 1e-4);  // 2 x 0.005 x (50 + 50)
}

// Manual mode is the operator's, whatever the sensor; a switch to automatic
// finds how long the reading has been gone.
TEST_F(Controller, ManualKeepsItsOutputWithoutAReading) {
    Params() = TankConfig{.Kc = 2.0F, .Ti = 0.01F};
    Plant(kNaN, 150.0);
    Tick();
    ASSERT_EQ(Commit(Panels.hMainPanel, MAINPANEL_OUTPUT_T1, 35.0), ui::InputResult::Done);
    Later(60.0);
    Tick();
    EXPECT_EQ(Output(), 35.0F);
    EXPECT_EQ(State().MAN, 35.0F);

    ASSERT_EQ(Commit(Panels.hMainPanel, MAINPANEL_MODE_T1, 1), ui::InputResult::Done);
    Tick();
    EXPECT_EQ(Output(), 0.0F);
}

}  // namespace
}  // namespace control_test
