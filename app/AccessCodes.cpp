#include "app/AccessCodes.h"

#include "app/Quelmara.h"

// Placeholders until this subsystem is built.

QM_CALLBACK(Start_Access_Code) { return 0; }
QM_CALLBACK(Cal_Access_Code) { return 0; }
QM_CALLBACK(New_Cal_Access_Code) { return 0; }
QM_CALLBACK(Retype_New_Cal_Access_Code) { return 0; }
QM_CALLBACK(Control_Access_Code) { return 0; }
QM_CALLBACK(New_Control_Access_Code) { return 0; }
QM_CALLBACK(Retype_New_Control_Access_Code) { return 0; }
