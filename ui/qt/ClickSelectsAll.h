#pragma once

// A click into an entry field that shows its stored value selects all of it,
// as Tab does, so that what the operator types replaces the value instead of
// joining it (a click before a 0, then 2, must not give 20), whether or not
// the field had the keyboard already. Once the operator has typed into the
// field, a click places the cursor in what was typed, as usual.

#include <QObject>
#include <QPoint>

class QLineEdit;

namespace ui::qt {

class ClickSelectsAll : public QObject {
public:
    // `edit` is the field's text, where the click lands (the field itself, or
    // a spin box's line edit); its modified flag tells an edit under way.
    explicit ClickSelectsAll(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    bool held_ = false;  // the button is down from a press that selected all
    QPoint pressed_at_;
};

}  // namespace ui::qt
