/*
 * Shows a model text in a label, with an optional caption above or beside it. The constructor
 * picks the preferred font and the layout from the control's size, and Refresh then shrinks the
 * font only as the current text needs.
 */
#include "ui/qt/TextControl.h"

#include <QLabel>
#include <algorithm>

#include "ui/qt/Look.h"
#include "ui/qt/ModelText.h"

namespace ui::qt {

TextControl::TextControl(const Panel& panel, const Control& control, QWidget* parent)
    : ControlWidget(panel, control, parent), value_(new QLabel(this)) {
    const ControlDef& d = Def();
    value_->setProperty("role", "value");
    value_->setTextFormat(Qt::PlainText);
    value_->setTextInteractionFlags(Qt::NoTextInteraction);
    QLabel* caption = MakeCaption(13);
    const bool above = caption != nullptr && d.height >= 40;
    const int valueHeight = above ? d.height - 17 : d.height;
    // Half the value's height, held to 12 to 17: a captioned control 50 high leaves 33 and gets
    // 16.
    font_ = Look::Sized(std::clamp(valueHeight / 2, 12, 17), caption == nullptr);
    value_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PlaceWithCaption(caption, value_, above, d.width / 2);
    Refresh();
    RefreshAlert();
}

// shown_ starts without a value, so the constructor's call draws even an empty text.
void TextControl::Refresh() {
    // The same text again: no shaping, no layout, no repaint.
    if (shown_ == Model().text_value) return;
    shown_ = Model().text_value;
    const QString text = DisplayText(*shown_);
    value_->setText(text);
    // Long texts get a smaller font rather than losing their end.
    const int room = Def().label.empty() || Def().height >= 40 ? Def().width : Def().width / 2;
    // Only the first line is measured; starting from font_ each time lets a shorter text grow
    // back.
    const QFont fitted = Look::Fit(font_, text.section('\n', 0, 0), room - 2);
    if (fitted != value_->font()) value_->setFont(fitted);
}

void TextControl::RefreshAlert() {
    value_->setStyleSheet(
        Model().alert
            ? QStringLiteral("QLabel { background: %1; color: white; padding-left: 4px; }")
                  .arg(Look::LampOn("red").name())
            : QString());
}

QString TextControl::Shown() const { return value_->text(); }

QWidget* TextControl::Body() { return value_; }

}  // namespace ui::qt
