#pragma once

// Control tick, alarms, PID loops, manual mode and sensor calibration.

#include <chrono>

#include "ui/Runtime.h"

#include "core/Callback.h"

QM_CALLBACK(Tiempo_del_Control);
QM_CALLBACK(Tiempo_del_cFP);
// Either direction preloads the history with the output in force; manual then zeroes the output.
QM_CALLBACK(Control_T1);
QM_CALLBACK(Control_T2);
QM_CALLBACK(Control_T3);
QM_CALLBACK(Control_T4);
QM_CALLBACK(Control_T5);
QM_CALLBACK(Control_T6);
QM_CALLBACK(Manipulation_T1);
QM_CALLBACK(Manipulation_T2);
QM_CALLBACK(Manipulation_T3);
QM_CALLBACK(Manipulation_T4);
QM_CALLBACK(Manipulation_T5);
QM_CALLBACK(Manipulation_T6);
// The offset is the last tick's raw reading minus the typed reference: 81.5 against 80 stores 1.5.
// A NaN reading keeps the old offset.
QM_CALLBACK(Temp_Real_S1);
QM_CALLBACK(Temp_Real_S2);
QM_CALLBACK(Temp_Real_S3);
QM_CALLBACK(Temp_Real_S4);
QM_CALLBACK(Temp_Real_S5);
QM_CALLBACK(Temp_Real_S6);
QM_CALLBACK(Temp_Real_S7);
QM_CALLBACK(Temp_Real_S8);
QM_CALLBACK(Temp_Real_S9);
QM_CALLBACK(Temp_Real_S10);
QM_CALLBACK(Temp_Real_S11);
QM_CALLBACK(Temp_Real_S12);

// The controller step of tank n (1..6).
void ControlaTanque(int n);

namespace control {

// How long a tank in automatic holds its output while its controlled sensor
// has no reading; after that its output is 0 % until the reading returns.
inline constexpr std::chrono::milliseconds kDefaultRideThrough{10'000};
void SetRideThrough(std::chrono::milliseconds time);

}  // namespace control
