#pragma once

// The controls and texts that tell one sensor or one tank apart in the
// control tick, the controller and the calibration.

#include <array>

#include "core/Quelmara.h"

namespace control {

struct SensorControls {
    int Raw;            // configuration panel: raw reading from the plant
    int Offset;         // configuration panel: the offset's only store
    int Reference;      // configuration panel: true temperature typed for a calibration
    int Display;        // main panel: corrected temperature
    const char* Label;  // table cell and printed line of a calibration
};

struct TankControls {
    int SetPoint;  // main panel
    int Mode;
    int Output;
    int AutoLed;
    int LowLed;   // low-alarm panel
    int HighLed;  // high-alarm panel
};

extern const std::array<SensorControls, kSensors> kSensorControls;  // [0] is S01
extern const std::array<TankControls, kTanks> kTankControls;        // [0] is tank 1

// The controlled and charted sensor of tank `tank` (0 is tank 1), and its second one.
inline SensorRecord& FirstSensor(std::size_t tank) { return Sensors[2 * tank]; }
inline SensorRecord& SecondSensor(std::size_t tank) { return Sensors[2 * tank + 1]; }

}  // namespace control
