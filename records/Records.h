#pragma once

// Sample table, table images, printed report, logging timer and strip charts.

#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ui/Runtime.h"

#include "core/Callback.h"

QM_CALLBACK(Printer_On_Off);
QM_CALLBACK(Read_Data);
QM_CALLBACK(BPrint);
QM_CALLBACK(Printer_And_Tab_Time);
QM_CALLBACK(Switch_de_Grafica_T1);
QM_CALLBACK(Switch_de_Grafica_T2);
QM_CALLBACK(Switch_de_Grafica_T3);
QM_CALLBACK(Switch_de_Grafica_T4);
QM_CALLBACK(Switch_de_Grafica_T5);
QM_CALLBACK(Switch_de_Grafica_T6);

void ImprimeValoresEnLaTabla();
void AvanzaTabla();
void SalvaTabla();
// At the end of the program: saves the table as SalvaTabla does when it holds
// rows written since the last save, and does nothing otherwise.
void SaveTableAtExit();
// At start, with the panels loaded: begins with no image kept and writes the
// images of the rows that the journal of the last run holds and no image does.
void WriteJournalOfLastRun();
void TomaMuestra();
void ImprimirenImpresora();
// Prints the heading and the event's lines as one print group.
void ImprimeEvento(std::initializer_list<std::string_view> lines);
void GraficaT1();
void GraficaT2();
void GraficaT3();
void GraficaT4();
void GraficaT5();
void GraficaT6();

// Stores the current time in Table.HFT[Table.contadortabla] and returns its
// asctime text, newline included: the time stamp of a row or a printed line.
std::string StampTableTime();

// The image file of a table saved at `t`: the folder, then the local date and
// time with every blank and colon made "_", then ".bmp".
std::string TableImagePath(std::time_t t);
