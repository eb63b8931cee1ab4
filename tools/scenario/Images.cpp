#include "tools/scenario/Images.h"

namespace scenario {

ui::ImageService* ScenarioImages() { return nullptr; }

}  // namespace scenario
