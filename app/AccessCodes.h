#pragma once

// The start code and the two access codes.

#include "ui/Runtime.h"

#include "app/Callback.h"

QM_CALLBACK(Start_Access_Code);
QM_CALLBACK(Cal_Access_Code);
QM_CALLBACK(New_Cal_Access_Code);
QM_CALLBACK(Retype_New_Cal_Access_Code);
QM_CALLBACK(Control_Access_Code);
QM_CALLBACK(New_Control_Access_Code);
QM_CALLBACK(Retype_New_Control_Access_Code);
