#pragma once

// Start-up callbacks: clock, window navigation and exit.

#include "ui/Runtime.h"

#include "core/Callback.h"

QM_CALLBACK(Clock_Time);
QM_CALLBACK(End_Program);
QM_CALLBACK(Open_Table_Windows);
QM_CALLBACK(Close_Table_Window);
QM_CALLBACK(Open_Config_Windows);
QM_CALLBACK(Open_Graph_Window_T1);
QM_CALLBACK(Open_Graph_Window_T2);
QM_CALLBACK(Open_Graph_Window_T3);
QM_CALLBACK(Open_Graph_Window_T4);
QM_CALLBACK(Open_Graph_Window_T5);
QM_CALLBACK(Open_Graph_Window_T6);
QM_CALLBACK(Close_GraphT1_Window);
QM_CALLBACK(Close_GraphT2_Window);
QM_CALLBACK(Close_GraphT3_Window);
QM_CALLBACK(Close_GraphT4_Window);
QM_CALLBACK(Close_GraphT5_Window);
QM_CALLBACK(Close_GraphT6_Window);
