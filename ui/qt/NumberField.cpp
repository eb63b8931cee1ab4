#include "ui/qt/NumberField.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <cmath>

#include <algorithm>
#include <optional>

#include "ui/qt/ClickSelectsAll.h"

namespace ui::qt {
namespace {

QString RangeText(const ControlDef& d, int decimals) {
    auto number = [&](double v) { return QLocale::c().toString(v, 'f', decimals); };
    if (d.min && d.max) return QStringLiteral("Range %1 to %2").arg(number(*d.min), number(*d.max));
    if (d.min) return QStringLiteral("At least %1").arg(number(*d.min));
    if (d.max) return QStringLiteral("At most %1").arg(number(*d.max));
    return {};
}

}  // namespace

NumberField::NumberField(const Control& control, QWidget* parent)
    : QDoubleSpinBox(parent), control_(control) {
    const ControlDef& d = *control.def;
    setLocale(QLocale::c());
    setKeyboardTracking(false);
    setAccelerated(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int decimals = d.type == ValueType::Int ? 0 : std::clamp(d.precision, 0, 12);
    setDecimals(decimals);
    // Any number may be typed; the run-time coerces it to the control's range
    // and the field then shows what was stored (a typed 1200 becomes the
    // maximum, not a silently truncated 120).
    if (d.type == ValueType::Int)
        setRange(-2147483648.0, 2147483647.0);
    else
        setRange(-1e15, 1e15);
    setSingleStep(d.step > 0.0 ? d.step : 1.0);
    setToolTip(RangeText(d, decimals));
    if (d.indicator) {
        setReadOnly(true);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        setFocusPolicy(Qt::NoFocus);
        setProperty("indicator", true);
    } else {
        setFocusPolicy(Qt::StrongFocus);
        new ClickSelectsAll(lineEdit());
    }
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { edited_ = true; });
    ShowModelValue();
}

double NumberField::ModelValue() const { return control_.Number(); }

void NumberField::ShowModelValue() {
    const double v = ModelValue();
    const bool same = shown_ && (*shown_ == v || (std::isnan(*shown_) && std::isnan(v)));
    if (same && !edited_ && value() == shown_box_) return;
    const QSignalBlocker block(this);
    const bool had = no_value_;
    no_value_ = std::isnan(v);
    setValue(no_value_ ? 0.0 : v);
    if (no_value_ != had)
        lineEdit()->setText(textFromValue(value()));  // the same number, another text
    edited_ = false;
    lineEdit()->setModified(false);  // the stored value: a click selects it
    shown_ = v;
    shown_box_ = value();
}

QString NumberField::textFromValue(double value) const {
    return no_value_ ? QStringLiteral("----") : QDoubleSpinBox::textFromValue(value);
}

std::optional<double> NumberField::TypedValue() {
    QString text = cleanText();
    int pos = 0;
    if (validate(text, pos) != QValidator::Acceptable) return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

void NumberField::Commit(double value) {
    if (commit_) commit_(value);
    ShowModelValue();
}

void NumberField::stepBy(int steps) {
    if (isReadOnly() || !isEnabled()) return;
    // From what was typed, if anything, so that an edit and a step agree.
    const double base = edited_ ? TypedValue().value_or(ModelValue()) : ModelValue();
    if (std::isnan(base)) return;  // no value to step from
    Commit(base + steps * singleStep());
}

void NumberField::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDoubleSpinBox::keyPressEvent(event);
        return;
    }
    event->accept();
    if (isReadOnly()) return;
    if (!edited_) {
        // Enter on an unchanged field commits the value it holds, if it holds one.
        if (!std::isnan(ModelValue())) Commit(ModelValue());
        return;
    }
    if (const auto typed = TypedValue())
        Commit(*typed);
    else
        ShowModelValue();  // no number: the stored value stays
    selectAll();
}

void NumberField::focusOutEvent(QFocusEvent* event) {
    // Leaving for another control of the panel commits; another window coming
    // up (an alarm) or a menu does not: the edit waits, half-typed, for the operator.
    const bool withinPanel =
        event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    if (edited_ && !isReadOnly() && !withinPanel) {
        // The spin box's own handling would reformat the half-typed text.
        QCoreApplication::sendEvent(lineEdit(), event);
        QWidget::focusOutEvent(event);  // NOLINT(bugprone-parent-virtual-call): past the spin box
        return;
    }
    if (edited_ && !isReadOnly()) {
        if (const auto typed = TypedValue())
            Commit(*typed);
        else
            ShowModelValue();
    }
    QDoubleSpinBox::focusOutEvent(event);
}

void NumberField::wheelEvent(QWheelEvent* event) {
    // Scrolling over a panel must never change a set value.
    event->ignore();
}

}  // namespace ui::qt
