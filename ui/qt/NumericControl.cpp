#include "ui/qt/NumericControl.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "ui/qt/Look.h"
#include "ui/qt/NumberField.h"
#include "ui/qt/OperatorInput.h"

namespace ui::qt {

NumericControl::NumericControl(const Panel& panel, const Control& control, QWidget* parent)
    : ControlWidget(panel, control, parent), field_(new NumberField(control, this)) {
    const ControlDef& d = Def();
    const bool tall = d.height >= 44;
    QLabel* caption = MakeCaption(13);
    const int fieldHeight = tall && caption != nullptr ? d.height - 18 : d.height;
    field_->setFont(
        Look::Sized(tall ? fieldHeight * 7 / 10 : std::min(14, fieldHeight - 12), tall));
    if (tall) field_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Wide enough for the longest number of the range, the rest for the label.
    const QFontMetrics fm(field_->font());
    int digits = 3;
    for (const auto& bound : {d.min, d.max})
        if (bound)
            digits = std::max<int>(digits, static_cast<int>(field_->textFromValue(*bound).size()));
    const int needed = fm.horizontalAdvance(QString(digits, '0')) + (d.indicator ? 10 : 30);
    const int bodyWidth = std::clamp(std::max(needed, d.width * 2 / 5), 48, d.width - 40);
    PlaceWithCaption(caption, field_, tall, bodyWidth);

    const int panelHandle = panel.handle;
    const int number = d.number;
    field_->OnCommit(
        [panelHandle, number](double value) { OperatorInput::Commit(panelHandle, number, value); });
}

void NumericControl::Refresh() { field_->ShowModelValue(); }

QWidget* NumericControl::Body() { return field_; }

}  // namespace ui::qt
