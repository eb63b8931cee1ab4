#include "ui/qt/ClickSelectsAll.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

namespace ui::qt {

ClickSelectsAll::ClickSelectsAll(QLineEdit* edit) : QObject(edit), edit_(edit) {
    edit->installEventFilter(this);
}

bool ClickSelectsAll::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched != edit_ || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
                             type != QEvent::MouseButtonRelease))
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (type == QEvent::MouseButtonPress) {
        held_ = mouse->button() == Qt::LeftButton && !edit_->isModified();
        if (!held_) return false;
        // The press has given the field the keyboard already; left to the line
        // edit, it would put the cursor where it landed.
        edit_->selectAll();
        pressed_at_ = at;
        return true;
    }
    // A hand's tremble while the button is down would move the cursor and undo
    // the selection; a real drag selects as usual.
    if (type == QEvent::MouseMove && held_ &&
        (at - pressed_at_).manhattanLength() < QApplication::startDragDistance())
        return true;
    held_ = false;
    return false;
}

}  // namespace ui::qt
