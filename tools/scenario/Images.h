#pragma once

#include "ui/Services.h"

namespace scenario {

// The image writer that scenarios use; null while there is none.
ui::ImageService* ScenarioImages();

}  // namespace scenario
