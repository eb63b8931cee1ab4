#include "app/Navigation.h"

#include "core/Quelmara.h"

using namespace ui;

QM_CALLBACK(Clock_Time) {
    if (event != EVENT_TIMER_TICK) return 0;
    SetCtrlVal(Panels.hMainPanel, MAINPANEL_CLOCK, AscTime(CurrentTime()));
    return 0;
}

QM_CALLBACK(End_Program) {
    if (event == EVENT_COMMIT) QuitUserInterface(0);
    return 0;
}

namespace {

int Show(int event, int panel) {
    if (event == EVENT_COMMIT) DisplayPanel(panel);
    return 0;
}

int Hide(int event, int panel) {
    if (event == EVENT_COMMIT) HidePanel(panel);
    return 0;
}

}  // namespace

QM_CALLBACK(Open_Table_Windows) { return Show(event, Panels.hTablePanel); }
QM_CALLBACK(Close_Table_Window) { return Hide(event, Panels.hTablePanel); }
QM_CALLBACK(Open_Config_Windows) { return Show(event, Panels.hConfigPanel); }

QM_CALLBACK(Open_Graph_Window_T1) { return Show(event, Panels.hGraphPanelT1); }
QM_CALLBACK(Open_Graph_Window_T2) { return Show(event, Panels.hGraphPanelT2); }
QM_CALLBACK(Open_Graph_Window_T3) { return Show(event, Panels.hGraphPanelT3); }
QM_CALLBACK(Open_Graph_Window_T4) { return Show(event, Panels.hGraphPanelT4); }
QM_CALLBACK(Open_Graph_Window_T5) { return Show(event, Panels.hGraphPanelT5); }
QM_CALLBACK(Open_Graph_Window_T6) { return Show(event, Panels.hGraphPanelT6); }

QM_CALLBACK(Close_GraphT1_Window) { return Hide(event, Panels.hGraphPanelT1); }
QM_CALLBACK(Close_GraphT2_Window) { return Hide(event, Panels.hGraphPanelT2); }
QM_CALLBACK(Close_GraphT3_Window) { return Hide(event, Panels.hGraphPanelT3); }
QM_CALLBACK(Close_GraphT4_Window) { return Hide(event, Panels.hGraphPanelT4); }
QM_CALLBACK(Close_GraphT5_Window) { return Hide(event, Panels.hGraphPanelT5); }
QM_CALLBACK(Close_GraphT6_Window) { return Hide(event, Panels.hGraphPanelT6); }
