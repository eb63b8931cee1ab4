// Each tank's controller: the step of every control tick, the mode switch and
// the manual output.

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "control/Control.h"
#include "control/PanelControls.h"
#include "control/Pid.h"
#include "core/Quelmara.h"

using namespace ui;

namespace {

std::chrono::milliseconds rideThrough = control::kDefaultRideThrough;

// "S01" for tank 1.
std::string FirstSensorName(std::size_t t) {
    char name[8];
    std::snprintf(name, sizeof name, "S%02zu", 2 * t + 1);
    return name;
}

// A sensor that is gone, not glitching, must not keep its heater on: after the
// ride-through the output is 0 %, and stays so until the reading returns.
void TakeOffWhenGone(std::size_t t, ControllerState& c) {
    const std::chrono::microseconds gone(MonotonicTime() - *c.NoReadingSince);
    if (!c.TakenOff && gone >= rideThrough) {
        c.TakenOff = true;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g",
                      std::chrono::duration<double>(rideThrough).count());
        std::cerr << "Tank " << t + 1 << ": " << FirstSensorName(t) << " has had no reading for "
                  << seconds << " s; its output is taken to 0 % until it reads again\n";
    }
    if (c.TakenOff) {
        c.MAN = 0.0F;
        SetCtrlVal(Panels.hMainPanel, kTankControls[t].Output, 0.0);
    }
}

}  // namespace

void control::SetRideThrough(std::chrono::milliseconds time) { rideThrough = time; }

void ControlaTanque(int n) {
    if (n < 1 || n > kTanks) return;
    const auto t = static_cast<std::size_t>(n - 1);
    ControllerState& c = Tanks[t].Controller;
    const TankControls& k = kTankControls[t];
    const double pv = control::FirstSensor(t).TS;
    // Counted whatever the mode, so a switch to automatic finds how long it has been.
    if (!std::isnan(pv))
        c.NoReadingSince.reset();
    else if (!c.NoReadingSince)
        c.NoReadingSince = MonotonicTime();
    if (c.Control == 1) {
        SetCtrlVal(Panels.hMainPanel, k.AutoLed, 1);
        SetCtrlAttribute(Panels.hMainPanel, k.Output, ATTR_DIMMED, 1);
        // A step without a finite result holds the last output. A sensor with
        // no reading (NaN) makes such a step; when the reading returns, the
        // history starts from it, the output in force and the set point of
        // this tick, as on a switch to automatic.
        if (std::isnan(pv)) {
            c.Held = true;
            TakeOffWhenGone(t, c);
        } else if (c.Held) {
            control::Preload(c, pv, c.SPR);
            c.Held = false;
            if (c.TakenOff) {
                c.TakenOff = false;
                std::cerr << "Tank " << n << ": " << FirstSensorName(t)
                          << " reads again; its output is regulated again from 0 %\n";
            }
        }
        if (control::AutomaticStep(c, pv, Config.Tank[t], Config.TMC))
            SetCtrlVal(Panels.hMainPanel, k.Output, static_cast<double>(c.MAN));
    } else {
        SetCtrlVal(Panels.hMainPanel, k.AutoLed, 0);
        SetCtrlAttribute(Panels.hMainPanel, k.Output, ATTR_DIMMED, 0);
        control::ManualStep(c);
    }
}

namespace {

// Preloads in either direction, so the next automatic tick continues from the
// output in force and takes the set point shown now as no change; a switch to
// manual drops the output to 0 at once. Either way the loop starts afresh.
int SwitchMode(int event, std::size_t t) {
    if (event != EVENT_COMMIT) return 0;
    ControllerState& c = Tanks[t].Controller;
    GetCtrlVal(Panels.hMainPanel, kTankControls[t].Mode, c.Control);
    double sp = 0.0;
    GetCtrlVal(Panels.hMainPanel, kTankControls[t].SetPoint, sp);
    control::Preload(c, control::FirstSensor(t).TS, sp);
    c.Held = false;
    c.TakenOff = false;
    if (c.Control == 0) {
        c.MAN = 0.0F;
        SetCtrlVal(Panels.hMainPanel, kTankControls[t].Output, 0.0);
    }
    return 0;
}

int TakeManualOutput(int event, std::size_t t) {
    if (event == EVENT_COMMIT)
        GetCtrlVal(Panels.hMainPanel, kTankControls[t].Output, Tanks[t].Controller.MAN);
    return 0;
}

}  // namespace

QM_CALLBACK(Control_T1) { return SwitchMode(event, 0); }
QM_CALLBACK(Control_T2) { return SwitchMode(event, 1); }
QM_CALLBACK(Control_T3) { return SwitchMode(event, 2); }
QM_CALLBACK(Control_T4) { return SwitchMode(event, 3); }
QM_CALLBACK(Control_T5) { return SwitchMode(event, 4); }
QM_CALLBACK(Control_T6) { return SwitchMode(event, 5); }

QM_CALLBACK(Manipulation_T1) { return TakeManualOutput(event, 0); }
QM_CALLBACK(Manipulation_T2) { return TakeManualOutput(event, 1); }
QM_CALLBACK(Manipulation_T3) { return TakeManualOutput(event, 2); }
QM_CALLBACK(Manipulation_T4) { return TakeManualOutput(event, 3); }
QM_CALLBACK(Manipulation_T5) { return TakeManualOutput(event, 4); }
QM_CALLBACK(Manipulation_T6) { return TakeManualOutput(event, 5); }
