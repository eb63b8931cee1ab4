#include "ui/qt/ClickSelectsAll.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace ui::qt {

ClickSelectsAll::ClickSelectsAll(QWidget* field, QLineEdit* edit)
    : QObject(field), field_(field), edit_(edit) {
    field->installEventFilter(this);
    if (edit != field) edit->installEventFilter(this);
}

bool ClickSelectsAll::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
            if (watched == field_)
                taken_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            break;
        case QEvent::FocusOut:
            if (watched == field_) taken_ = false;
            break;
        case QEvent::MouseButtonPress: {
            // The click has given the keyboard already; in a window that is not
            // active yet, that focus is announced only once the window manager
            // activates it, after this press.
            const bool taken =
                taken_ || (!field_->isActiveWindow() && field_->window()->focusWidget() == field_);
            taken_ = false;
            if (watched != edit_ || !taken ||
                static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                break;
            edit_->selectAll();
            return true;  // the press would put the cursor where it landed
        }
        default:
            break;
    }
    return false;
}

}  // namespace ui::qt
