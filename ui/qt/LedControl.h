#pragma once

// A lamp: a round light, lit in its panel-file colour when the value is 1,
// grey when 0, with its label beside it (below it on tall lamps).

#include "ui/qt/ControlWidget.h"

namespace ui::qt {

class LedControl : public ControlWidget {
public:
    LedControl(const Panel& panel, const Control& control, QWidget* parent);

    void Refresh() override { update(); }
    bool Lit() const { return Model().int_value != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui::qt
