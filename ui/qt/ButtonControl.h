#pragma once

// A command button: a press runs its callback.

#include "ui/qt/ControlWidget.h"

class QPushButton;

namespace ui::qt {

class ButtonControl : public ControlWidget {
public:
    ButtonControl(const Panel& panel, const Control& control, QWidget* parent);

    void Refresh() override {}
    QWidget* Body() override;
    QPushButton* Button() const { return button_; }

private:
    QPushButton* button_;
};

}  // namespace ui::qt
