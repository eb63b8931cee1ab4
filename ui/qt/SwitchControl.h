#pragma once

// An on/off switch control: its label and a two-state switch. A click
// commits the other state; the switch shows the model's value.

#include "ui/qt/ControlWidget.h"

namespace ui::qt {

class ToggleSwitch;

class SwitchControl : public ControlWidget {
public:
    SwitchControl(const Panel& panel, const Control& control, QWidget* parent);

    void Refresh() override;
    QWidget* Body() override;
    ToggleSwitch* Switch() const { return switch_; }

private:
    ToggleSwitch* switch_;
};

}  // namespace ui::qt
