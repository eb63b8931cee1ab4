#include "treatment/Treatment.h"

#include "treatment/TankPanel.h"

using namespace ui;

namespace {

int OnSwitch(int event, std::size_t tank) {
    if (event == EVENT_COMMIT) treatment::Tratamiento(tank);
    return 0;
}

}  // namespace

QM_CALLBACK(Tratamiento_T1) { return OnSwitch(event, 0); }
QM_CALLBACK(Tratamiento_T2) { return OnSwitch(event, 1); }
QM_CALLBACK(Tratamiento_T3) { return OnSwitch(event, 2); }
QM_CALLBACK(Tratamiento_T4) { return OnSwitch(event, 3); }
QM_CALLBACK(Tratamiento_T5) { return OnSwitch(event, 4); }
QM_CALLBACK(Tratamiento_T6) { return OnSwitch(event, 5); }

void TratamientoT1() { treatment::Tratamiento(0); }
void TratamientoT2() { treatment::Tratamiento(1); }
void TratamientoT3() { treatment::Tratamiento(2); }
void TratamientoT4() { treatment::Tratamiento(3); }
void TratamientoT5() { treatment::Tratamiento(4); }
void TratamientoT6() { treatment::Tratamiento(5); }

QM_CALLBACK(Set_Point_And_Treatment_Time) {
    if (event == EVENT_TIMER_TICK) treatment::TreatmentTick();
    return 0;
}

QM_CALLBACK(BAceptar_Error_TT) {
    if (event == EVENT_COMMIT) treatment::AcceptInterrupted();
    return 0;
}
