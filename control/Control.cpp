// The control tick: the twelve temperatures, the set points, the low and high
// alarms with their panels, then the six controllers.

#include "control/Control.h"

#include <cmath>

#include "control/PanelControls.h"
#include "core/Quelmara.h"

using namespace ui;
using control::kSensorControls;

namespace {

bool NoTank(int TankRecord::*flag) {
    for (const TankRecord& t : Tanks)
        if (t.*flag != 0) return false;
    return true;
}

// A sensor with no reading is NaN, which is never at or beyond a limit; a tank
// with neither sensor reading has nothing to decide on and keeps its alarm.
bool NoReadings(std::size_t t) {
    return std::isnan(control::FirstSensor(t).TS) && std::isnan(control::SecondSensor(t).TS);
}

bool AllSwitchesOff() {
    for (const TankRecord& t : Tanks)
        if (t.Treatment.Micro != 0) return false;
    return true;
}

// All raw readings are taken before the first offset.
void ReadTemperatures() {
    for (std::size_t s = 0; s < kSensors; ++s)
        GetCtrlVal(Panels.hConfigPanel, kSensorControls[s].Raw, Sensors[s].TLS);
    for (std::size_t s = 0; s < kSensors; ++s)
        GetCtrlVal(Panels.hConfigPanel, kSensorControls[s].Offset, Sensors[s].ERS);
    for (SensorRecord& s : Sensors) s.TS = s.TLS - s.ERS;
    for (std::size_t s = 0; s < kSensors; ++s)
        SetCtrlVal(Panels.hMainPanel, kSensorControls[s].Display, Sensors[s].TS);
}

void ReadSetPoints() {
    for (std::size_t t = 0; t < kTanks; ++t)
        GetCtrlVal(Panels.hMainPanel, kTankControls[t].SetPoint, Tanks[t].Controller.SPR);
}

// Raises or clears one tank's alarm of one kind. The panel is shown again on
// every tick of an alarm, and hidden only when no tank's flag is left.
void Signal(std::size_t t, bool alarm, int panel, int led, int TankRecord::*flag) {
    if (alarm) {
        SetCtrlVal(panel, led, 1);
        DisplayPanel(panel);
        SystemBeep();
        Tanks[t].*flag = 1;
    } else {
        SetCtrlVal(panel, led, 0);
        Tanks[t].*flag = 0;
        if (NoTank(flag)) HidePanel(panel);
    }
}

// Evaluated only for tanks whose treatment switch is on: a tank switched off
// keeps its flag and its lamp.
void LowAlarm() {
    for (std::size_t t = 0; t < kTanks; ++t) {
        if (Tanks[t].Treatment.Micro != 1 || NoReadings(t)) continue;
        const bool low = control::FirstSensor(t).TS <= Config.TALARMA ||
                         control::SecondSensor(t).TS <= Config.TALARMA;
        Signal(t, low, Panels.hAlarmTminPanel, kTankControls[t].LowLed, &TankRecord::ComATmin);
    }
    if (AllSwitchesOff()) HidePanel(Panels.hAlarmTminPanel);
}

void HighAlarm() {
    for (std::size_t t = 0; t < kTanks; ++t) {
        if (NoReadings(t)) continue;
        const bool high =
            control::FirstSensor(t).TS >= Config.TMAX || control::SecondSensor(t).TS >= Config.TMAX;
        Signal(t, high, Panels.hAlarmTmaxPanel, kTankControls[t].HighLed, &TankRecord::ComATmax);
    }
}

}  // namespace

QM_CALLBACK(Tiempo_del_Control) {
    if (event != EVENT_TIMER_TICK) return 0;
    ReadTemperatures();
    ReadSetPoints();
    LowAlarm();
    HighAlarm();
    for (int n = 1; n <= kTanks; ++n) ControlaTanque(n);
    return 0;
}

// The second control timer carries no work.
QM_CALLBACK(Tiempo_del_cFP) { return 0; }
