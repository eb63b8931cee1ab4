#pragma once

// A click that gives an entry field the keyboard selects all the field holds,
// as Tab does, so that what the operator types replaces the value instead of
// joining it (a click before a 0, then 2, must not give 20). A click into the
// field that already has the keyboard places the cursor as usual.

#include <QObject>

class QLineEdit;
class QWidget;

namespace ui::qt {

class ClickSelectsAll : public QObject {
public:
    // `field` takes the keyboard; `edit` is its text, where the click lands
    // (the field itself, or a spin box's line edit).
    ClickSelectsAll(QWidget* field, QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* field_;
    QLineEdit* edit_;
    bool taken_ = false;  // the keyboard came by a click that is not over yet
};

}  // namespace ui::qt
