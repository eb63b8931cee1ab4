#pragma once

// Treatment start and stop, the per-second sequencing and the error acknowledgement.

#include "ui/Runtime.h"

#include "core/Callback.h"

QM_CALLBACK(Tratamiento_T1);
QM_CALLBACK(Tratamiento_T2);
QM_CALLBACK(Tratamiento_T3);
QM_CALLBACK(Tratamiento_T4);
QM_CALLBACK(Tratamiento_T5);
QM_CALLBACK(Tratamiento_T6);
QM_CALLBACK(Set_Point_And_Treatment_Time);
QM_CALLBACK(BAceptar_Error_TT);

void TratamientoT1();
void TratamientoT2();
void TratamientoT3();
void TratamientoT4();
void TratamientoT5();
void TratamientoT6();
