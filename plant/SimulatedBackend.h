#pragma once

// The built-in plant: the thermal model stepped by the run-time's clock after
// every timer tick, so that it also runs, deterministically, on a virtual clock.

#include <optional>

#include "plant/LinkSettings.h"
#include "plant/PlantBackend.h"
#include "plant/ThermalModel.h"
#include "ui/Model.h"

namespace plant {

class SimulatedBackend final : public PlantBackend {
public:
    explicit SimulatedBackend(const SimulatedSettings& settings);

    void Begin(LinkContext& link) override;
    void AfterTick(LinkContext& link) override;

private:
    std::uint64_t seed_;
    ThermalModel model_;
    std::optional<ui::MonoTime> last_step_;
};

}  // namespace plant
