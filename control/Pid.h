#pragma once

// The controller's law on one tank's state, free of panels: the incremental
// PID step of automatic mode, the clearing of manual mode and the preload of
// a mode switch.

#include "core/Quelmara.h"

namespace control {

// The automatic step on `c`, with PV `pv` and set point `c.SPR`, sample time
// `tmc`. Computes in double, stores in float. Returns false, leaving `c`
// untouched, when the step has no finite result: `tmc` not above 0, `Td`
// below 0, or a temperature, set point or result that is not finite. So the
// output and the histories only ever hold finite values.
bool AutomaticStep(ControllerState& c, double pv, const TankConfig& p, float tmc);

// Clears entries 1 to 9 of the histories and the derivative state.
void ManualStep(ControllerState& c);

// Fills entries 0 to 8 of Y with `pv`, of M with `c.MAN` and of RE with the set
// point `sp`, so the next step sees neither a temperature nor a set-point
// change. A PV or set point that is not finite as a float leaves Y or RE as it is.
void Preload(ControllerState& c, double pv, double sp);

}  // namespace control
