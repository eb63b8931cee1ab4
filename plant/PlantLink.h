#pragma once

// The link between the plant and the supervisor's raw-reading and output
// controls: the built-in simulated plant, or Modbus TCP when configured.

namespace plant {

// Starts the link configured in the working directory (the simulated plant
// when none is). Call once the panels are loaded and before the loop runs is
// not possible from outside main, so it hooks itself to the first timer tick.
void StartPlantLink();

// Stops the link and joins its thread, if any.
void StopPlantLink();

}  // namespace plant
