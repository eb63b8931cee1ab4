/*
 * Declares the handlers that the entry button, the settings window's close button and its inputs
 * call when they get an event. QM_CALLBACK supplies the whole signature, so a semicolon after it
 * gives a declaration here and a body after it gives the definition. The engine can look a button
 * up by its callback's name as text, so a rename has to reach those strings too.
 */
#pragma once

// Entry, the settings window and its 65 inputs.

#include "ui/Runtime.h"

#include "app/Callback.h"

QM_CALLBACK(Enter_Main_Control_Window);
QM_CALLBACK(Close_Config_Window);
// Ten groups of six follow, T1 to T6, and then five inputs with no tank suffix: 10 * 6 + 5 = 65,
// which matches kSettingsCount. The order here does not set the order in the settings file;
// SettingsInFileOrder does that.
QM_CALLBACK(Set_Point_1_T1);
QM_CALLBACK(Set_Point_1_T2);
QM_CALLBACK(Set_Point_1_T3);
QM_CALLBACK(Set_Point_1_T4);
QM_CALLBACK(Set_Point_1_T5);
QM_CALLBACK(Set_Point_1_T6);
QM_CALLBACK(Set_Point_2_T1);
QM_CALLBACK(Set_Point_2_T2);
QM_CALLBACK(Set_Point_2_T3);
QM_CALLBACK(Set_Point_2_T4);
QM_CALLBACK(Set_Point_2_T5);
QM_CALLBACK(Set_Point_2_T6);
QM_CALLBACK(Min_SP_1_T1);
QM_CALLBACK(Min_SP_1_T2);
QM_CALLBACK(Min_SP_1_T3);
QM_CALLBACK(Min_SP_1_T4);
QM_CALLBACK(Min_SP_1_T5);
QM_CALLBACK(Min_SP_1_T6);
QM_CALLBACK(Rampa_SP1_A_SP2_T1);
QM_CALLBACK(Rampa_SP1_A_SP2_T2);
QM_CALLBACK(Rampa_SP1_A_SP2_T3);
QM_CALLBACK(Rampa_SP1_A_SP2_T4);
QM_CALLBACK(Rampa_SP1_A_SP2_T5);
QM_CALLBACK(Rampa_SP1_A_SP2_T6);
QM_CALLBACK(Man_Cero_T1);
QM_CALLBACK(Man_Cero_T2);
QM_CALLBACK(Man_Cero_T3);
QM_CALLBACK(Man_Cero_T4);
QM_CALLBACK(Man_Cero_T5);
QM_CALLBACK(Man_Cero_T6);
QM_CALLBACK(Man_Low_Hi_T1);
QM_CALLBACK(Man_Low_Hi_T2);
QM_CALLBACK(Man_Low_Hi_T3);
QM_CALLBACK(Man_Low_Hi_T4);
QM_CALLBACK(Man_Low_Hi_T5);
QM_CALLBACK(Man_Low_Hi_T6);
QM_CALLBACK(Smoothing_Const_T1);
QM_CALLBACK(Smoothing_Const_T2);
QM_CALLBACK(Smoothing_Const_T3);
QM_CALLBACK(Smoothing_Const_T4);
QM_CALLBACK(Smoothing_Const_T5);
QM_CALLBACK(Smoothing_Const_T6);
QM_CALLBACK(Set_Gain_T1);
QM_CALLBACK(Set_Gain_T2);
QM_CALLBACK(Set_Gain_T3);
QM_CALLBACK(Set_Gain_T4);
QM_CALLBACK(Set_Gain_T5);
QM_CALLBACK(Set_Gain_T6);
QM_CALLBACK(Set_Derivative_T1);
QM_CALLBACK(Set_Derivative_T2);
QM_CALLBACK(Set_Derivative_T3);
QM_CALLBACK(Set_Derivative_T4);
QM_CALLBACK(Set_Derivative_T5);
QM_CALLBACK(Set_Derivative_T6);
QM_CALLBACK(Set_Reset_T1);
QM_CALLBACK(Set_Reset_T2);
QM_CALLBACK(Set_Reset_T3);
QM_CALLBACK(Set_Reset_T4);
QM_CALLBACK(Set_Reset_T5);
QM_CALLBACK(Set_Reset_T6);
QM_CALLBACK(Printing_Sampling);
QM_CALLBACK(Set_Temp_Alarm);
QM_CALLBACK(Set_Temp_Max);
QM_CALLBACK(Set_Temp_Min);
QM_CALLBACK(Samplint_Time);
