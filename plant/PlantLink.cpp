#include "plant/PlantLink.h"

namespace plant {

void StartPlantLink() {}
void StopPlantLink() {}

}  // namespace plant
