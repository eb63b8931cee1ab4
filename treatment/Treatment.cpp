/*
 * Connects the panel's events to the treatment routines: a commit of a switch starts or stops its
 * tank, a timer tick advances all tanks, and a commit on the error panel accepts the interruption.
 * Other events are ignored.
 */
#include "treatment/Treatment.h"

#include "treatment/TankPanel.h"

using namespace ui;

namespace {

int OnSwitch(int event, void (*routine)()) {
    if (event == EVENT_COMMIT) routine();
    return 0;
}

}  // namespace

// These take the switch as it stands, so code can call them without an event; the index is the
// tank number less one.
void TratamientoT1() { treatment::Tratamiento(0); }
void TratamientoT2() { treatment::Tratamiento(1); }
void TratamientoT3() { treatment::Tratamiento(2); }
void TratamientoT4() { treatment::Tratamiento(3); }
void TratamientoT5() { treatment::Tratamiento(4); }
void TratamientoT6() { treatment::Tratamiento(5); }

QM_CALLBACK(Tratamiento_T1) { return OnSwitch(event, TratamientoT1); }
QM_CALLBACK(Tratamiento_T2) { return OnSwitch(event, TratamientoT2); }
QM_CALLBACK(Tratamiento_T3) { return OnSwitch(event, TratamientoT3); }
QM_CALLBACK(Tratamiento_T4) { return OnSwitch(event, TratamientoT4); }
QM_CALLBACK(Tratamiento_T5) { return OnSwitch(event, TratamientoT5); }
QM_CALLBACK(Tratamiento_T6) { return OnSwitch(event, TratamientoT6); }

QM_CALLBACK(Set_Point_And_Treatment_Time) {
    if (event == EVENT_TIMER_TICK) treatment::TreatmentTick();
    return 0;
}

QM_CALLBACK(BAceptar_Error_TT) {
    if (event == EVENT_COMMIT) treatment::AcceptInterrupted();
    return 0;
}
