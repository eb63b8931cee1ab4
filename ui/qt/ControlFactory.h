#pragma once

// Makes the widget that fits a control's kind; timers have none.

#include "ui/qt/ControlWidget.h"

namespace ui::qt {

// Null for a control that is not drawn (a timer).
ControlWidget* MakeControlWidget(const Panel& panel, const Control& control, QWidget* parent);

}  // namespace ui::qt
