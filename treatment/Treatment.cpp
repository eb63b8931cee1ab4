#include "treatment/Treatment.h"

#include "app/Quelmara.h"

// Placeholders until this subsystem is built.

QM_CALLBACK(Tratamiento_T1) { return 0; }
QM_CALLBACK(Tratamiento_T2) { return 0; }
QM_CALLBACK(Tratamiento_T3) { return 0; }
QM_CALLBACK(Tratamiento_T4) { return 0; }
QM_CALLBACK(Tratamiento_T5) { return 0; }
QM_CALLBACK(Tratamiento_T6) { return 0; }
QM_CALLBACK(Set_Point_And_Treatment_Time) { return 0; }
QM_CALLBACK(BAceptar_Error_TT) { return 0; }
void TratamientoT1() {}
void TratamientoT2() {}
void TratamientoT3() {}
void TratamientoT4() {}
void TratamientoT5() {}
void TratamientoT6() {}
