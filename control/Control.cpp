#include "control/Control.h"

#include "app/Quelmara.h"

// Placeholders until this subsystem is built.

QM_CALLBACK(Tiempo_del_Control) { return 0; }
QM_CALLBACK(Tiempo_del_cFP) { return 0; }
QM_CALLBACK(Control_T1) { return 0; }
QM_CALLBACK(Control_T2) { return 0; }
QM_CALLBACK(Control_T3) { return 0; }
QM_CALLBACK(Control_T4) { return 0; }
QM_CALLBACK(Control_T5) { return 0; }
QM_CALLBACK(Control_T6) { return 0; }
QM_CALLBACK(Manipulation_T1) { return 0; }
QM_CALLBACK(Manipulation_T2) { return 0; }
QM_CALLBACK(Manipulation_T3) { return 0; }
QM_CALLBACK(Manipulation_T4) { return 0; }
QM_CALLBACK(Manipulation_T5) { return 0; }
QM_CALLBACK(Manipulation_T6) { return 0; }
QM_CALLBACK(Temp_Real_S1) { return 0; }
QM_CALLBACK(Temp_Real_S2) { return 0; }
QM_CALLBACK(Temp_Real_S3) { return 0; }
QM_CALLBACK(Temp_Real_S4) { return 0; }
QM_CALLBACK(Temp_Real_S5) { return 0; }
QM_CALLBACK(Temp_Real_S6) { return 0; }
QM_CALLBACK(Temp_Real_S7) { return 0; }
QM_CALLBACK(Temp_Real_S8) { return 0; }
QM_CALLBACK(Temp_Real_S9) { return 0; }
QM_CALLBACK(Temp_Real_S10) { return 0; }
QM_CALLBACK(Temp_Real_S11) { return 0; }
QM_CALLBACK(Temp_Real_S12) { return 0; }
void ControlaTanque(int /*n*/) {}
