/*
 * Moves the tanks towards the temperatures their outputs settle at, then draws fresh readings. One
 * generator serves both the fixed offsets and the noise, so the order of draws decides the values
 * a seed gives.
 */
#include "plant/ThermalModel.h"

#include <algorithm>
#include <cmath>

namespace plant {

ThermalModel::ThermalModel(std::uint64_t seed) : rng_(seed) {
    tank_f_.fill(kAmbientF);
    for (double& offset : offset_f_) offset = Uniform(kLargestOffsetF);
    DrawReadings();
}

void ThermalModel::SetOutputs(const Outputs& percent) {
    for (std::size_t i = 0; i < outputs_.size(); ++i)
        outputs_[i] = std::isfinite(percent[i]) ? std::clamp(percent[i], 0.0, 100.0) : 0.0;
}

Seconds ThermalModel::TimeConstant(int tank) {
    // Tanks differ a little, so that the plant does not move in lockstep.
    return Seconds(480.0 + 60.0 * tank);
}

void ThermalModel::Step(Seconds elapsed) {
    // Written this way round, the test turns away a NaN as well as zero and negative times.
    if (!(elapsed.count() > 0.0)) return;
    for (int t = 0; t < kTankCount; ++t) {
        const auto i = static_cast<std::size_t>(t);
        // An output of 50 settles at 70 + 140 x 0.5 = 140 degrees F.
        const double settle = kAmbientF + (kLimitF - kAmbientF) * outputs_[i] / 100.0;
        const double decay = std::exp(-elapsed / TimeConstant(t));
        tank_f_[i] = settle + (tank_f_[i] - settle) * decay;
    }
    DrawReadings();
}

double ThermalModel::Uniform(double peak) {
    // 53 random bits as a fraction: std's distributions differ between libraries.
    const double unit = static_cast<double>(rng_() >> 11) * 0x1.0p-53;
    return (2.0 * unit - 1.0) * peak;
}

void ThermalModel::DrawReadings() {
    // Two sensors share a tank: s = 0 and 1 read tank 0, s = 10 and 11 read tank 5.
    for (std::size_t s = 0; s < readings_.size(); ++s)
        readings_[s] = tank_f_[s / 2] + offset_f_[s] + Uniform(kNoiseF);
}

}  // namespace plant
