#include "ui/qt/PanelWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <iostream>

#include "ui/qt/ControlFactory.h"
#include "ui/qt/ControlWidget.h"
#include "ui/qt/Look.h"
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

    // A panel over another is a dialog of it for the window manager: it stays
    // above it, has no task-bar entry and is minimised with it. One that the
    // operator cannot close gets no title bar: window managers draw a close
    // box on every title bar (openbox does), and the panel shows its own heading.
    // So does one that must not be minimised: openbox minimises a dialog with
    // the window it belongs to and every other dialog of it, and draws a
    // minimise box on every title bar.
    Qt::WindowFlags flags = (over != nullptr ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    const bool titled = d.title_bar && (close_button_ != 0 || over == nullptr);
    if (titled) flags |= Qt::WindowTitleHint;
    // Qt gives a window with a close box a title bar.
    if (titled && close_button_ != 0) flags |= Qt::WindowCloseButtonHint;
    if (over == nullptr) flags |= Qt::WindowMinimizeButtonHint;
    // The alarms stay in view whatever window the operator clicks or raises.
    if (d.alert) flags |= Qt::WindowStaysOnTopHint;
    framed_ = (flags & Qt::WindowTitleHint) != 0;
    setWindowFlags(flags);
    if (d.modal && over != nullptr) setWindowModality(Qt::WindowModal);
    if (d.alert) setAttribute(Qt::WA_ShowWithoutActivating);
    if (!d.color.empty()) {
        QPalette tinted = palette();
        tinted.setColor(QPalette::Window, QColor(QString::fromStdString(d.color)));
        setPalette(tinted);
    }
}

ControlWidget* PanelWindow::Find(int number) const {
    const auto it = controls_.find(number);
    return it == controls_.end() ? nullptr : it->second;
}

bool PanelWindow::event(QEvent* event) {
    // While a modal panel over this one is up, the keyboard goes to it: a
    // click here must not put the focus on a control that takes no input.
    if (event->type() == QEvent::WindowActivate) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != this && modal->parentWidget() == this) {
            QTimer::singleShot(0, modal, [modal] {
                modal->raise();
                modal->activateWindow();
            });
        }
    }
    return QWidget::event(event);
}

void PanelWindow::paintEvent(QPaintEvent* /*event*/) {
    // Without the window manager's frame the panel draws its own edge.
    if (framed_) return;
    QPainter p(this);
    p.setPen(QPen(Look::Active(), 2));
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void PanelWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes a window over the main panel as its Close button does; the
    // keyboard goes to the button first, so that a field being typed into
    // commits as it does when the button is clicked.
    if (event->key() == Qt::Key_Escape && parentWidget() != nullptr && close_button_ != 0 &&
        event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (ControlWidget* button = Find(close_button_); button != nullptr && button->isEnabled())
            button->Body()->setFocus(Qt::OtherFocusReason);
        OperatorInput::Press(panel_, close_button_);
        return;
    }
    QWidget::keyPressEvent(event);
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    // The model decides what is shown: the window goes only when the close
    // callback hides it (or ends the program).
    event->ignore();
    if (close_button_ != 0) OperatorInput::Press(panel_, close_button_);
}

}  // namespace ui::qt
