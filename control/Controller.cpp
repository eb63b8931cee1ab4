// Each tank's controller: the step of every control tick, the mode switch and
// the manual output.

#include <cmath>

#include "app/Quelmara.h"
#include "control/Control.h"
#include "control/Members.h"
#include "control/Pid.h"

using namespace ui;
using control::kTankControls;

void ControlaTanque(int n) {
    if (n < 1 || n > kTanks) return;
    const auto t = static_cast<std::size_t>(n - 1);
    ControllerState& c = Tanks[t].Controller;
    const control::TankControls& k = kTankControls[t];
    if (c.Control == 1) {
        SetCtrlVal(Panels.hMainPanel, k.AutoLed, 1);
        SetCtrlAttribute(Panels.hMainPanel, k.Output, ATTR_DIMMED, 1);
        // A step without a finite result holds the last output. A sensor with
        // no reading (NaN) makes such a step; when the reading returns, the
        // history starts from it, the held output and the set point of this
        // tick, as on a switch to automatic.
        const double pv = control::FirstSensor(t).TS;
        if (std::isnan(pv)) {
            c.Held = true;
        } else if (c.Held) {
            control::Preload(c, pv, c.SPR);
            c.Held = false;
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
// manual drops the output to 0 at once.
int SwitchMode(int event, std::size_t t) {
    if (event != EVENT_COMMIT) return 0;
    ControllerState& c = Tanks[t].Controller;
    GetCtrlVal(Panels.hMainPanel, kTankControls[t].Mode, c.Control);
    double sp = 0.0;
    GetCtrlVal(Panels.hMainPanel, kTankControls[t].SetPoint, sp);
    control::Preload(c, control::FirstSensor(t).TS, sp);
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
