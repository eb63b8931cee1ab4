#pragma once

// The entry field of a numeric control that holds a code: it shows dots for
// whatever it holds, typed, committed or written by the system, so no code
// (nor a wrong one a digit off) is ever on the screen. It commits as a number
// field does: on Enter (also unchanged) and when focus moves on to another
// control of the panel after the text was changed.

#include <QLineEdit>
#include <functional>

#include "ui/Model.h"

namespace ui::qt {

class SecretField : public QLineEdit {
public:
    SecretField(const Control& control, QWidget* parent);

    void OnCommit(std::function<void(double)> commit) { commit_ = std::move(commit); }
    void ShowModelValue();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Commit();

    const Control& control_;
    std::function<void(double)> commit_;
    bool edited_ = false;
};

}  // namespace ui::qt
