#pragma once

// A titled box drawn behind the controls it holds (a tank's column).

#include "ui/qt/ControlWidget.h"

namespace ui::qt {

class FrameControl : public ControlWidget {
public:
    FrameControl(const Panel& panel, const Control& control, QWidget* parent);

    void Refresh() override {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui::qt
