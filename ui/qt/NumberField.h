#pragma once

// The entry field of a numeric control. It commits on Enter, on an arrow step
// and when focus leaves after the operator changed the text; the value shown
// is always the model's, set back after every commit. A NaN is a value that
// is not there (a sensor with no reading) and shows as "----".

#include <QDoubleSpinBox>
#include <functional>
#include <optional>

#include "ui/Model.h"

namespace ui::qt {

class NumberField : public QDoubleSpinBox {
public:
    NumberField(const Control& control, QWidget* parent);

    // Called with the value the operator committed.
    void OnCommit(std::function<void(double)> commit) { commit_ = std::move(commit); }
    // Shows the model's value and forgets any unfinished edit.
    void ShowModelValue();

    void stepBy(int steps) override;
    QString textFromValue(double value) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double ModelValue() const;
    // The typed value, or empty when the text is no number.
    std::optional<double> TypedValue();
    void Commit(double value);

    const Control& control_;
    std::function<void(double)> commit_;
    bool edited_ = false;
    bool no_value_ = false;  // the model holds NaN
    // The model's value as last shown and the box's value then: the same
    // value again, with no edit since, costs nothing.
    std::optional<double> shown_;
    double shown_box_ = 0.0;
};

}  // namespace ui::qt
