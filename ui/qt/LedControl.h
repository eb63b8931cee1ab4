#pragma once

// A lamp: a round light, lit in its panel-file colour when the value is 1,
// grey when 0, with its label beside it (below it on tall lamps).

#include <QFont>
#include <QRectF>

#include "ui/qt/ControlWidget.h"

namespace ui::qt {

class LedControl : public ControlWidget {
public:
    LedControl(const Panel& panel, const Control& control, QWidget* parent);

    void Refresh() override;
    bool Lit() const { return Model().int_value != 0; }
    // The label's font: the lamps' size, smaller only where the label has no room.
    QFont LabelFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool LabelBelow() const;
    QRectF Lamp() const;

    bool shown_lit_;  // as last drawn: a write of the same state repaints nothing
};

}  // namespace ui::qt
