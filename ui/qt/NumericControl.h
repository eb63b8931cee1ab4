#pragma once

// A numeric control (int, float or double): its label and its entry field,
// or a read-only display when the panel file makes it an indicator. Tall
// ones (the temperatures) show the number large, the label above it.

#include "ui/qt/ControlWidget.h"

namespace ui::qt {

class NumberField;

class NumericControl : public ControlWidget {
public:
    NumericControl(const Panel& panel, const Control& control, QWidget* parent);

    void Refresh() override;
    QWidget* Body() override;
    NumberField* Field() const { return field_; }

private:
    NumberField* field_;
};

}  // namespace ui::qt
