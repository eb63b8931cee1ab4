#pragma once

// The controls and texts that tell one sensor apart in the control tick, the
// controller and the calibration; a tank's controls are in core/TankControls.h.

#include <array>

#include "core/Quelmara.h"
#include "core/TankControls.h"

namespace control {

struct SensorControls {
    int Raw;            // configuration panel: raw reading from the plant
    int Offset;         // configuration panel: the offset's only store
    int Reference;      // configuration panel: true temperature typed for a calibration
    int Display;        // main panel: corrected temperature
    const char* Label;  // table cell and printed line of a calibration
};

extern const std::array<SensorControls, kSensors> kSensorControls;  // [0] is S01

// The controlled and charted sensor of tank `tank` (0 is tank 1), and its second one.
inline SensorRecord& FirstSensor(std::size_t tank) { return Sensors[2 * tank]; }
inline SensorRecord& SecondSensor(std::size_t tank) { return Sensors[2 * tank + 1]; }

}  // namespace control
