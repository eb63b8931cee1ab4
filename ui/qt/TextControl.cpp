#include "ui/qt/TextControl.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <algorithm>

#include "ui/qt/Look.h"
#include "ui/qt/ModelText.h"

namespace ui::qt {
namespace {

constexpr int kSmallest = 9;  // pixels: still read at a glance

}  // namespace

TextControl::TextControl(const Panel& panel, const Control& control, QWidget* parent)
    : ControlWidget(panel, control, parent), value_(new QLabel(this)) {
    const ControlDef& d = Def();
    value_->setProperty("role", "value");
    value_->setTextFormat(Qt::PlainText);
    value_->setTextInteractionFlags(Qt::NoTextInteraction);
    QLabel* caption = MakeCaption(13);
    const bool above = caption != nullptr && d.height >= 40;
    value_height_ = above ? d.height - 17 : d.height;
    font_ = Look::Sized(std::clamp(value_height_ / 2, 12, 17), caption == nullptr);
    value_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PlaceWithCaption(caption, value_, above, d.width / 2);
    Refresh();
    RefreshAlert();
}

void TextControl::Refresh() {
    // The same text again: no shaping, no layout, no repaint.
    if (shown_ == Model().text_value) return;
    shown_ = Model().text_value;
    const QString text = DisplayText(*shown_);
    value_->setText(text);
    // Long texts get a smaller font rather than losing their end; so do texts
    // of several lines (the notices), until every line fits the height.
    const int room = Def().label.empty() || Def().height >= 40 ? Def().width : Def().width / 2;
    const QStringList lines = text.split('\n');
    const QFontMetrics metrics(font_);
    const QString widest =
        *std::max_element(lines.begin(), lines.end(), [&](const QString& a, const QString& b) {
            return metrics.horizontalAdvance(a) < metrics.horizontalAdvance(b);
        });
    QFont fitted = Look::Fit(font_, widest, room - 2);
    while (lines.size() > 1 && fitted.pixelSize() > kSmallest &&
           QFontMetrics(fitted).lineSpacing() * lines.size() > value_height_)
        fitted.setPixelSize(fitted.pixelSize() - 1);
    if (fitted != value_->font()) value_->setFont(fitted);
}

void TextControl::RefreshAlert() {
    // A new style sheet puts back the font the label had before the text was
    // fitted: the fitted one is kept.
    const QFont fitted = value_->font();
    value_->setStyleSheet(
        Model().alert
            ? QStringLiteral("QLabel { background: %1; color: white; padding-left: 4px; }")
                  .arg(Look::LampOn("red").name())
            : QString());
    value_->setFont(fitted);
}

QString TextControl::Shown() const { return value_->text(); }

QWidget* TextControl::Body() { return value_; }

}  // namespace ui::qt
