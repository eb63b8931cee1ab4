/*
 * Lays out a numeric control from its definition and connects its entry field to the engine. The
 * constructor makes exactly one of the two fields and leaves the other pointer null, which is how
 * later calls tell them apart. Committed values go out through OperatorInput::Commit.
 */
#include "ui/qt/NumericControl.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "ui/qt/Look.h"
#include "ui/qt/NumberField.h"
#include "ui/qt/OperatorInput.h"
#include "ui/qt/SecretField.h"

namespace ui::qt {

NumericControl::NumericControl(const Panel& panel, const Control& control, QWidget* parent)
    : ControlWidget(panel, control, parent) {
    const ControlDef& d = Def();
    QWidget* body = nullptr;
    if (d.secret && !d.indicator)
        body = secret_ = new SecretField(control, this);
    else
        body = field_ = new NumberField(control, this);
    const bool tall = d.height >= 44;
    QLabel* caption = MakeCaption(13);
    const int fieldHeight = tall && caption != nullptr ? d.height - 18 : d.height;
    // Integer pixels: a captioned control 60 high leaves 42 for the field and gets size 29, while
    // one 24 high gets 12.
    body->setFont(Look::Sized(tall ? fieldHeight * 7 / 10 : std::min(14, fieldHeight - 12), tall));
    if (tall && field_ != nullptr) field_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Wide enough for the longest number of the range, the rest for the label.
    const QFontMetrics fm(body->font());
    int digits = 3;
    for (const auto& bound : {d.min, d.max}) {
        if (!bound) continue;
        const QString text = field_ != nullptr ? field_->textFromValue(*bound)
                                               : QString::number(static_cast<long long>(*bound));
        digits = std::max<int>(digits, static_cast<int>(text.size()));
    }
    const int needed = fm.horizontalAdvance(QString(digits, '0')) + (d.indicator ? 10 : 30);
    // The field takes at least two fifths of the width, so 80 of 200, and leaves 40 over.
    // std::clamp needs its lower bound not above the upper, so d.width must be at least 88.
    const int bodyWidth = std::clamp(std::max(needed, d.width * 2 / 5), 48, d.width - 40);
    PlaceWithCaption(caption, body, tall, bodyWidth);

    // Copied as plain numbers because the callback outlives this constructor's reference
    // parameters.
    const int panelHandle = panel.handle;
    const int number = d.number;
    auto commit = [panelHandle, number](double value) {
        OperatorInput::Commit(panelHandle, number, value);
    };
    if (field_ != nullptr)
        field_->OnCommit(commit);
    else
        secret_->OnCommit(commit);
}

void NumericControl::Refresh() {
    if (field_ != nullptr)
        field_->ShowModelValue();
    else
        secret_->ShowModelValue();
}

QWidget* NumericControl::Body() {
    if (field_ != nullptr) return field_;
    return secret_;
}

}  // namespace ui::qt
