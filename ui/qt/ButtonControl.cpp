/*
 * Shows a control as one push button and turns its clicks into operator presses, identified by
 * panel handle and control number.
 */
#include "ui/qt/ButtonControl.h"

#include <QBoxLayout>
#include <QPushButton>
#include <algorithm>

#include "ui/qt/Look.h"
#include "ui/qt/ModelText.h"
#include "ui/qt/OperatorInput.h"

namespace ui::qt {

ButtonControl::ButtonControl(const Panel& panel, const Control& control, QWidget* parent)
    : ControlWidget(panel, control, parent),
      button_(new QPushButton(FromModelText(control.def->label), this)) {
    // The size asked for is half the height, at most 14: height 20 gives 10, 28 or more gives 14.
    button_->setFont(Look::Fit(Look::Sized(std::min(14, Def().height / 2), true), button_->text(),
                               Def().width - 26));
    // Enter presses a button that has the keyboard, as the space bar does.
    button_->setAutoDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
    // The click handler captures plain integers by value, so a later click does not rely on the
    // constructor's references.
    const int panelHandle = panel.handle;
    const int number = Def().number;
    connect(button_, &QPushButton::clicked, this,
            [panelHandle, number] { OperatorInput::Press(panelHandle, number); });
}

QWidget* ButtonControl::Body() { return button_; }

}  // namespace ui::qt
