#pragma once

// The link's controls, found by constant: the twelve raw readings on the
// configuration panel, the six outputs and the link status line on the main
// panel. Values move through the run-time, on the loop's thread only.

#include <array>
#include <optional>
#include <string_view>

#include "plant/Measurement.h"
#include "plant/ThermalModel.h"
#include "ui/Result.h"

namespace plant {

class PanelIo {
public:
    // True once every control is found; false while the panels are not loaded
    // yet; an error when a loaded panel lacks one of the controls.
    ui::Result<bool> Bind();
    bool Bound() const { return bound_; }

    // Writing runs no callback. A NaN is a sensor with no reading.
    void WriteReadings(const Readings& readings_f);
    void WriteNoReadings();
    // The raw-reading control's range of a sensor (from 0), unbounded where it has none.
    ReadingLimits RawRange(std::size_t sensor) const;
    std::optional<Outputs> ReadOutputs() const;
    // Does nothing when the main panel has no status line. `alert` makes it
    // stand out.
    void SetStatusLine(std::string_view text, bool alert);

private:
    struct Place {
        int panel = 0;
        int control = 0;
    };

    bool bound_ = false;
    std::array<Place, kSensorCount> raw_{};
    std::array<ReadingLimits, kSensorCount> raw_range_{};
    std::array<Place, kTankCount> output_{};
    std::optional<Place> status_;
};

}  // namespace plant
