/*
 * Steps the thermal model by the clock time between ticks, under the outputs read at the earlier
 * tick, and then writes its readings. If the outputs cannot be read, the model keeps those it has.
 */
#include "plant/SimulatedBackend.h"

#include "plant/LinkContext.h"
#include "ui/Engine.h"

namespace plant {

SimulatedBackend::SimulatedBackend(const SimulatedSettings& settings)
    : seed_(settings.seed), model_(settings.seed) {}

void SimulatedBackend::Begin(LinkContext& link) {
    last_step_ = ui::Engine::Get().GetClock().MonotonicNow();
    link.Status().Simulated("simulated plant (seed " + std::to_string(seed_) + ")");
    link.Panels().WriteReadings(model_.SensorReadings());
}

void SimulatedBackend::AfterTick(LinkContext& link) {
    const ui::MonoTime now = ui::Engine::Get().GetClock().MonotonicNow();
    // With no time elapsed the readings stay as they were; a count of 250,000 gives 0.25 s.
    if (last_step_ && now > *last_step_)
        model_.Step(Seconds(1e-6 * static_cast<double>((now - *last_step_).count())));
    last_step_ = now;
    // The outputs read now hold until the next tick.
    if (const std::optional<Outputs> outputs = link.Panels().ReadOutputs())
        model_.SetOutputs(*outputs);
    link.Panels().WriteReadings(model_.SensorReadings());
}

}  // namespace plant
