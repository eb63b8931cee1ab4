#include "ui/qt/ClickSelectsAll.h"

#include <QLineEdit>
#include <QMouseEvent>

namespace ui::qt {

ClickSelectsAll::ClickSelectsAll(QLineEdit* edit) : QObject(edit), edit_(edit) {
    edit->installEventFilter(this);
}

bool ClickSelectsAll::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ || event->type() != QEvent::MouseButtonPress ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || edit_->isModified())
        return false;
    // The press has given the field the keyboard already; left to the line
    // edit, it would put the cursor where it landed.
    edit_->selectAll();
    return true;
}

}  // namespace ui::qt
