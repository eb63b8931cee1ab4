#include "ui/qt/PanelWindow.h"

#include <QCloseEvent>
#include <iostream>

#include "ui/qt/ControlFactory.h"
#include "ui/qt/ControlWidget.h"
#include "ui/qt/ModelText.h"
#include "ui/qt/OperatorInput.h"

namespace ui::qt {

PanelWindow::PanelWindow(const Panel& panel, QWidget* over)
    : QWidget(over, Qt::Window), panel_(panel.handle) {
    const PanelDef& d = *panel.def;
    setObjectName(QString::fromStdString(d.constant));
    setWindowTitle(FromModelText(d.title));
    setFixedSize(d.width, d.height);
    setAutoFillBackground(true);
    for (const Control& c : panel.controls) {
        if (ControlWidget* w = MakeControlWidget(panel, c, this)) controls_[c.def->number] = w;
        if (!d.close_callback.empty() && c.def->kind == ControlKind::Button &&
            c.def->callback == d.close_callback && close_button_ == 0)
            close_button_ = c.def->number;
    }
    if (!d.close_callback.empty() && close_button_ == 0)
        std::cerr << d.constant << ": no button carries the close callback " << d.close_callback
                  << "; the window's close box does nothing\n";

    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (close_button_ != 0) flags |= Qt::WindowCloseButtonHint;
    if (over == nullptr) flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
}

ControlWidget* PanelWindow::Find(int number) const {
    const auto it = controls_.find(number);
    return it == controls_.end() ? nullptr : it->second;
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    // The model decides what is shown: the window goes only when the close
    // callback hides it (or ends the program).
    event->ignore();
    if (close_button_ != 0) OperatorInput::Press(panel_, close_button_);
}

}  // namespace ui::qt
