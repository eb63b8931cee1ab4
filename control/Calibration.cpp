// Calibration of a sensor against a typed reference: a sample row before, the
// new offset into its control, a label row, a sample row after.

#include <cmath>
#include <iostream>

#include "control/Control.h"
#include "control/PanelControls.h"
#include "core/Quelmara.h"
#include "records/Records.h"

using namespace ui;

namespace {

int Calibrate(int event, std::size_t s) {
    if (event != EVENT_COMMIT) return 0;
    SensorRecord& sensor = Sensors[s];
    const control::SensorControls& k = control::kSensorControls[s];

    GetCtrlVal(Panels.hConfigPanel, k.Reference, sensor.TRS);
    // Against no reading there is nothing to calibrate: the offset stays and
    // no calibration is recorded.
    if (std::isnan(sensor.TLS)) {
        std::cerr << k.Label << ": the sensor has no reading; its offset is kept\n";
        return 0;
    }
    TomaMuestra();
    // Against the raw reading of the last tick; offsets never add up.
    sensor.ERS = sensor.TLS - sensor.TRS;
    SetCtrlVal(Panels.hConfigPanel, k.Offset, sensor.ERS);
    sensor.TS = sensor.TLS - sensor.ERS;
    SetCtrlVal(Panels.hMainPanel, k.Display, sensor.TS);

    SetTableCellVal(Panels.hTablePanel, TABLEPANEL_TABLE, MakePoint(1, Table.contadortabla + 1),
                    k.Label);
    AvanzaTabla();
    if (Table.printonoff == 1) ImprimeEvento({k.Label});
    TomaMuestra();
    return 0;
}

}  // namespace

QM_CALLBACK(Temp_Real_S1) { return Calibrate(event, 0); }
QM_CALLBACK(Temp_Real_S2) { return Calibrate(event, 1); }
QM_CALLBACK(Temp_Real_S3) { return Calibrate(event, 2); }
QM_CALLBACK(Temp_Real_S4) { return Calibrate(event, 3); }
QM_CALLBACK(Temp_Real_S5) { return Calibrate(event, 4); }
QM_CALLBACK(Temp_Real_S6) { return Calibrate(event, 5); }
QM_CALLBACK(Temp_Real_S7) { return Calibrate(event, 6); }
QM_CALLBACK(Temp_Real_S8) { return Calibrate(event, 7); }
QM_CALLBACK(Temp_Real_S9) { return Calibrate(event, 8); }
QM_CALLBACK(Temp_Real_S10) { return Calibrate(event, 9); }
QM_CALLBACK(Temp_Real_S11) { return Calibrate(event, 10); }
QM_CALLBACK(Temp_Real_S12) { return Calibrate(event, 11); }
