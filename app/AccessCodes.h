#pragma once

// The start code and the two access codes.

#include "ui/Runtime.h"

#include "core/Callback.h"

QM_CALLBACK(Start_Access_Code);
QM_CALLBACK(Cal_Access_Code);
QM_CALLBACK(New_Cal_Access_Code);
QM_CALLBACK(Retype_New_Cal_Access_Code);
QM_CALLBACK(Control_Access_Code);
QM_CALLBACK(New_Control_Access_Code);
QM_CALLBACK(Retype_New_Control_Access_Code);

// Entry's reading of the access-code file: the codes in force from
// "Qmsys.txt", offset taken off. A file that cannot be opened or is damaged is
// reported (console text and quit request) and leaves no code in force.
void LoadAccessCodes();

// Dims the calibration group and the settings group again, as a close of the
// configuration window does; the code entries and retype fields stay as they are.
void LockGuardedInputs();
