/*
 * Paints a two-segment switch from on_ and reports clicks through the base button class. SetOn is
 * the one place where on_ changes, so the owner has to answer a click by calling it. Painting and
 * font fitting both start from the same inset rectangle, which keeps the texts matched to their
 * halves.
 */
#include "ui/qt/ToggleSwitch.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/qt/Look.h"

namespace ui::qt {

ToggleSwitch::ToggleSwitch(QString offText, QString onText, QWidget* parent)
    : QAbstractButton(parent), off_text_(std::move(offText)), on_text_(std::move(onText)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(off_text_ + "/" + on_text_);
}

void ToggleSwitch::SetOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    update();
}

QSize ToggleSwitch::sizeHint() const {
    const QFontMetrics fm(font());
    return {2 * std::max(fm.horizontalAdvance(off_text_), fm.horizontalAdvance(on_text_)) + 24,
            fm.height() + 10};
}

// The inset leaves room for the outline: the 2-pixel focus pen reaches one pixel beyond this
// rectangle and would otherwise be clipped.
QRectF ToggleSwitch::Outer() const { return QRectF(rect()).adjusted(1.5, 2.5, -1.5, -2.5); }

QFont ToggleSwitch::TextFont() const {
    QFont f = font();
    f.setBold(true);
    // The wider text decides, so both sides share one size. At a width of 103 the outline is 100
    // wide, and each text gets 50 - 4 = 46.
    const QString wider =
        QFontMetrics(f).horizontalAdvance(off_text_) > QFontMetrics(f).horizontalAdvance(on_text_)
            ? off_text_
            : on_text_;
    return Look::Fit(f, wider, static_cast<int>(Outer().width() / 2) - 4, 8);
}

void ToggleSwitch::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const QRectF outer = Outer();
    QPainterPath frame;
    frame.addRoundedRect(outer, 4, 4);
    p.fillPath(frame, enabled ? Look::FieldFill() : Look::Background());

    const qreal half = outer.width() / 2;
    const QRectF offSide(outer.left(), outer.top(), half, outer.height());
    const QRectF onSide(outer.left() + half, outer.top(), half, outer.height());
    // The knob covers the set half, so the text on that side is drawn white and the other in the
    // idle colour.
    const QRectF set = on_ ? onSide : offSide;
    QPainterPath knob;
    knob.addRoundedRect(set.adjusted(2, 2, -2, -2), 3, 3);
    p.fillPath(knob, enabled ? Look::Active() : Look::DimmedText());

    p.setPen(QPen(hasFocus() ? Look::Active() : QColor(0x8e, 0x8e, 0x8a), hasFocus() ? 2 : 1));
    p.drawPath(frame);

    p.setFont(TextFont());
    const QColor idle = enabled ? QColor(0x5a, 0x5a, 0x58) : Look::DimmedText();
    p.setPen(on_ ? idle : QColor(Qt::white));
    p.drawText(offSide, Qt::AlignCenter, off_text_);
    p.setPen(on_ ? QColor(Qt::white) : idle);
    p.drawText(onSide, Qt::AlignCenter, on_text_);
}

}  // namespace ui::qt
