#pragma once

// The whole program's panels on a fresh run-time (virtual clock, recording
// services), fresh process data, and helpers that act as the plant and the
// operator. Each test runs in a folder of its own for the files it writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "control/Control.h"
#include "core/Quelmara.h"
#include "tests/support/ProgramFixture.h"
#include "ui/Engine.h"

namespace control_test {

// The plant, the operator and the panels as tests see them.

inline void Tick() {
    Tiempo_del_Control(Panels.hMainPanel, MAINPANEL_TMCTIMER_A, ui::EVENT_TIMER_TICK, nullptr, 0,
                       0);
}

// The plant puts a raw reading into the configuration panel.
inline void Raw(int control, double value) { ui::SetCtrlVal(Panels.hConfigPanel, control, value); }
inline void SetPoint(int control, double value) {
    ui::SetCtrlVal(Panels.hMainPanel, control, value);
}

// The operator's commit, refused as the panel would refuse it.
inline ui::InputResult Commit(int panel, int control, double value) {
    return ui::Engine::Get().CommitNumber(panel, control, value);
}

inline double Double(int panel, int control) {
    double v = 0;
    EXPECT_EQ(ui::GetCtrlVal(panel, control, v), 0);
    return v;
}
inline float Float(int panel, int control) {
    float v = 0;
    EXPECT_EQ(ui::GetCtrlVal(panel, control, v), 0);
    return v;
}
inline int Int(int panel, int control) {
    int v = 0;
    EXPECT_EQ(ui::GetCtrlVal(panel, control, v), 0);
    return v;
}
inline bool Shown(int panel) { return ui::Engine::Get().FindPanel(panel)->shown; }
inline bool Dimmed(int panel, int control) {
    return ui::Engine::Get().FindPanel(panel)->Find(control)->dimmed;
}
inline std::string Cell(int column, int row) {
    std::string text;
    EXPECT_EQ(
        ui::GetTableCellVal(Panels.hTablePanel, TABLEPANEL_TABLE, ui::MakePoint(column, row), text),
        0);
    return text;
}

// The whole program's panels on a fresh run-time, in a folder of its own.
using ControlFixture = testing_support::ProgramFixture;

}  // namespace control_test
