#include "ui/qt/SecretField.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpressionValidator>

#include "ui/qt/ClickSelectsAll.h"

namespace ui::qt {

SecretField::SecretField(const Control& control, QWidget* parent)
    : QLineEdit(parent), control_(control) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]{0,10}"), this));
    setFocusPolicy(Qt::StrongFocus);
    setProperty("secret", true);  // drawn as the other entry fields
    setEchoMode(QLineEdit::Password);
    new ClickSelectsAll(this);
    connect(this, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    ShowModelValue();
}

void SecretField::ShowModelValue() {
    setText(QLocale::c().toString(control_.Number(), 'f',
                                  control_.def->type == ValueType::Int ? 0 : 1));
    edited_ = false;
}

void SecretField::Commit() {
    bool ok = false;
    const double typed = QLocale::c().toDouble(text(), &ok);
    if (commit_ && (ok || !edited_)) commit_(edited_ ? typed : control_.Number());
    ShowModelValue();
}

void SecretField::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    Commit();
    selectAll();
}

void SecretField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    selectAll();  // a code is typed whole: what the field held goes with the first key
}

void SecretField::focusOutEvent(QFocusEvent* event) {
    // As a number field: another window coming up leaves the edit waiting.
    const bool withinPanel =
        event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    if (edited_ && withinPanel) Commit();
    QLineEdit::focusOutEvent(event);
}

}  // namespace ui::qt
