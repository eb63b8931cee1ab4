#pragma once

// Six tanks, each heated by its output and losing heat to ambient (first order),
// each read by two sensors with a small fixed offset and seeded noise.

#include <array>
#include <chrono>
#include <cstdint>
#include <random>

namespace plant {

inline constexpr int kTankCount = 6;
inline constexpr int kSensorCount = 12;

using Seconds = std::chrono::duration<double>;
using Outputs = std::array<double, kTankCount>;     // percent, tank 1 first
using Readings = std::array<double, kSensorCount>;  // degrees F, S01 first

class ThermalModel {
public:
    static constexpr double kAmbientF = 70.0;
    // Where a tank settles with its output held at 100 %.
    static constexpr double kLimitF = 210.0;
    static constexpr double kNoiseF = 0.15;         // peak, uniform
    static constexpr double kLargestOffsetF = 0.4;  // peak, fixed per sensor

    explicit ThermalModel(std::uint64_t seed);

    // Outputs outside 0..100 are held at the nearer bound; a non-finite one is 0.
    void SetOutputs(const Outputs& percent);
    // Moves every tank on by `elapsed` under the outputs in force, exactly for
    // outputs held constant over the step, and draws new sensor noise.
    void Step(Seconds elapsed);

    double TankF(int tank) const { return tank_f_[static_cast<std::size_t>(tank)]; }
    static Seconds TimeConstant(int tank);
    const Readings& SensorReadings() const { return readings_; }

private:
    double Uniform(double peak);  // in [-peak, peak), the same on every platform
    void DrawReadings();

    std::mt19937_64 rng_;
    std::array<double, kTankCount> tank_f_{};
    Outputs outputs_{};
    std::array<double, kSensorCount> offset_f_{};
    Readings readings_{};
};

}  // namespace plant
