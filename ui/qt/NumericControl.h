#pragma once

// A numeric control (int, float or double): its label and its entry field,
// or a read-only display when the panel file makes it an indicator. Tall
// ones (the temperatures) show the number large, the label above it. A code
// (secret) gets a field that shows only dots.

#include "ui/qt/ControlWidget.h"

namespace ui::qt {

class NumberField;
class SecretField;

class NumericControl : public ControlWidget {
public:
    NumericControl(const Panel& panel, const Control& control, QWidget* parent);

    void Refresh() override;
    QWidget* Body() override;
    NumberField* Field() const { return field_; }  // null for a code

private:
    NumberField* field_ = nullptr;
    SecretField* secret_ = nullptr;
};

}  // namespace ui::qt
