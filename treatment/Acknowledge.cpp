#include "treatment/TankPanel.h"

using namespace ui;

namespace treatment {

void AcceptInterrupted() {
    for (const TankMembers& tank : kTankMembers) SetCtrlVal(Panels.hErrorTTPanel, tank.ErrorLed, 0);
    // The latch alone decides: the switch may have been turned on again since.
    for (std::size_t i = 0; i < kTanks; ++i) {
        TreatmentState& t = Tanks[i].Treatment;
        if (t.TCOM4 != 1) continue;
        t.TCOM = 0;
        t.TCOM4 = 0;
        WriteSetPoint(kTankMembers[i], Config.Tank[i].SP1);
        WriteTimeTexts(kTankMembers[i], kFinished);
    }
    HidePanel(Panels.hErrorTTPanel);
}

}  // namespace treatment
