/*
 * Gives callbacks and functions of the records subsystem empty bodies: the callbacks ignore their
 * event and return 0, the functions do nothing. Charts.cpp, Logging.cpp, Report.cpp and
 * SampleTable.cpp define the same names, so a program can link this file or those, not both.
 */
#include "records/Records.h"

#include "app/Quelmara.h"

// Placeholders until this subsystem is built.

QM_CALLBACK(Printer_On_Off) { return 0; }
QM_CALLBACK(Read_Data) { return 0; }
QM_CALLBACK(BPrint) { return 0; }
QM_CALLBACK(Printer_And_Tab_Time) { return 0; }
QM_CALLBACK(Switch_de_Grafica_T1) { return 0; }
QM_CALLBACK(Switch_de_Grafica_T2) { return 0; }
QM_CALLBACK(Switch_de_Grafica_T3) { return 0; }
QM_CALLBACK(Switch_de_Grafica_T4) { return 0; }
QM_CALLBACK(Switch_de_Grafica_T5) { return 0; }
QM_CALLBACK(Switch_de_Grafica_T6) { return 0; }
void ImprimeValoresEnLaTabla() {}
void AvanzaTabla() {}
void SalvaTabla() {}
void TomaMuestra() {}
void ImprimirenImpresora() {}
void ImprimeEvento(std::initializer_list<std::string_view> /*lines*/) {}
void GraficaT1() {}
void GraficaT2() {}
void GraficaT3() {}
void GraficaT4() {}
void GraficaT5() {}
void GraficaT6() {}
