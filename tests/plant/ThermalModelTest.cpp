/*
 * Checks the thermal model and the register scaling as plain calculations, with no engine, panels
 * or clock. A test sets the outputs, advances the model by a Step of its own choosing, then reads
 * tank temperatures or sensor readings; outputs take effect over the steps that follow. The
 * register tests convert between 16-bit counts and values in both directions, then try values that
 * no register can hold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plant/RegisterBlock.h"
#include "plant/ThermalModel.h"

namespace {

using plant::Outputs;
using plant::Seconds;
using plant::ThermalModel;

// The preheat decides where a tank starts: cases that should cool are preheated at 100 so that
// they have heat to lose, and cases that should warm start from 0.
struct Approach {
    const char* name;
    // May lie outside 0 to 100 or be NaN; the model has to cope with it.
    double output_percent;   // held from the start
    double preheat_percent;  // held for 3600 s before
    double settles_f;
};

class ThermalModelApproach : public ::testing::TestWithParam<Approach> {};

// Every tank moves monotonically towards where its output settles it, and never past it.
TEST_P(ThermalModelApproach, MovesMonotonicallyTowardsTheSettlingTemperature) {
    const Approach& c = GetParam();
    ThermalModel model(1);
    model.SetOutputs(Outputs{c.preheat_percent, c.preheat_percent, c.preheat_percent,
                             c.preheat_percent, c.preheat_percent, c.preheat_percent});
    model.Step(Seconds(3600));
    Outputs held{};
    held.fill(c.output_percent);
    model.SetOutputs(held);
    for (int tank = 0; tank < plant::kTankCount; ++tank) {
        const double start = model.TankF(tank);
        SCOPED_TRACE(tank);
        // Works on a copy, so each tank is followed from the same preheated state.
        ThermalModel m = model;
        double last = start;
        for (int step = 0; step < 600; ++step) {
            m.Step(Seconds(10));
            const double now = m.TankF(tank);
            // The distance to the settling temperature may shrink or stay, never grow; 1e-12
            // allows for rounding once the tank has all but arrived.
            EXPECT_LE(std::fabs(now - c.settles_f), std::fabs(last - c.settles_f) + 1e-12);
            last = now;
        }
        // After 600 steps of 10 s, at most 2 % of the starting distance may remain, which an
        // exponential approach meets with any time constant up to about 1500 s.
        EXPECT_NEAR(last, c.settles_f, 0.02 * std::fabs(start - c.settles_f) + 1e-9);
    }
}

// The settling temperature is linear in the output, so 50 lands midway between ambient and limit.
// Outputs beyond either end count as that end, and NaN counts as off, so a missing value never
// heats a tank.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ThermalModelApproach,
    ::testing::Values(Approach{"full_heats_to_limit", 100, 0, ThermalModel::kLimitF},
                      Approach{"off_cools_to_ambient", 0, 100, ThermalModel::kAmbientF},
                      Approach{"half_settles_midway", 50, 0,
                               (ThermalModel::kAmbientF + ThermalModel::kLimitF) / 2},
                      Approach{"above_full_is_full", 150, 0, ThermalModel::kLimitF},
                      Approach{"below_off_is_off", -20, 100, ThermalModel::kAmbientF},
                      Approach{"not_a_number_is_off", std::numeric_limits<double>::quiet_NaN(), 100,
                               ThermalModel::kAmbientF}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ThermalModel, SensorsReadTheirTankWithSmallOffsetAndNoise) {
    ThermalModel model(7);
    model.SetOutputs(Outputs{100, 0, 0, 0, 0, 0});
    for (int step = 0; step < 100; ++step) {
        model.Step(Seconds(5));
        // Sensors count from 0 here, two to a tank: 0 and 1 read tank 0, 10 and 11 read tank 5.
        // The bound is checked while tank 0 is heating, so readings may not lag behind it either.
        for (int s = 0; s < plant::kSensorCount; ++s)
            EXPECT_LE(
                std::fabs(model.SensorReadings()[static_cast<std::size_t>(s)] - model.TankF(s / 2)),
                ThermalModel::kLargestOffsetF + ThermalModel::kNoiseF);
    }
}

TEST(ThermalModel, TheSameSeedGivesTheSameReadings) {
    ThermalModel a(42), b(42), c(43);
    bool differs = false;
    for (int step = 0; step < 50; ++step) {
        const Outputs out{double(step), 50, 100, 0, 25, 75};
        for (ThermalModel* m : {&a, &b, &c}) {
            m->SetOutputs(out);
            m->Step(Seconds(1.5));
        }
        EXPECT_EQ(a.SensorReadings(), b.SensorReadings());
        // Two seeds might agree at some step, so one difference in the whole run is enough,
        // whereas a and b must match at every step.
        differs = differs || a.SensorReadings() != c.SensorReadings();
    }
    EXPECT_TRUE(differs);
}

// Checked in both directions, so the value must be exactly what the count stands for.
struct Conversion {
    plant::RegisterBlock block;
    std::uint16_t count;
    double value;
};

class RegisterConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(RegisterConversion, CountsAndValuesMatch) {
    const Conversion& c = GetParam();
    // 0.1 has no exact binary form, so the value is compared to within a few units in the last
    // place, while the count must match exactly.
    EXPECT_DOUBLE_EQ(c.block.ToValue(c.count), c.value);
    EXPECT_EQ(c.block.ToCount(c.value), c.count);
}

// The last three fields are scale, offset and whether the count is signed. Signed, 0xFFFF is -1
// and gives -0.1; unsigned, it is 65535 and gives 6553.5.
constexpr plant::RegisterBlock kTenthsSigned{plant::RegisterTable::Input, 0, 0.1, 0.0, true};
constexpr plant::RegisterBlock kTenthsUnsigned{plant::RegisterTable::Holding, 0, 0.1, 0.0, false};
// The offset is added after scaling: 300 * 0.5 - 40 = 110.
constexpr plant::RegisterBlock kKelvinish{plant::RegisterTable::Input, 0, 0.5, -40.0, false};

INSTANTIATE_TEST_SUITE_P(Blocks, RegisterConversion,
                         ::testing::Values(Conversion{kTenthsSigned, 712, 71.2},
                                           Conversion{kTenthsSigned, 0xFFFF, -0.1},
                                           Conversion{kTenthsSigned, 0x8000, -3276.8},
                                           Conversion{kTenthsUnsigned, 0xFFFF, 6553.5},
                                           Conversion{kTenthsUnsigned, 1000, 100.0},
                                           Conversion{kKelvinish, 300, 110.0}));

TEST(RegisterBlock, CountsOutsideTheRegisterAreHeldAtItsBounds) {
    EXPECT_EQ(kTenthsUnsigned.ToCount(-5.0), 0);
    EXPECT_EQ(kTenthsUnsigned.ToCount(1e12), 65535);
    EXPECT_EQ(kTenthsUnsigned.ToCount(std::numeric_limits<double>::quiet_NaN()), 0);
    // Infinity goes to 0 like NaN, not to the upper bound as the large but finite 1e12 does.
    EXPECT_EQ(kTenthsUnsigned.ToCount(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(kTenthsSigned.ToCount(-1e12), 0x8000);
    // Rounds to the nearest count: 42.46 / 0.1 is 424.6, which gives 425 where cutting off would
    // give 424.
    EXPECT_EQ(kTenthsUnsigned.ToCount(42.46), 425);
}

}  // namespace
