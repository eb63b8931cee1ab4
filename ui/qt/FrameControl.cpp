/*
 * Paints a filled, rounded box over the control's rectangle, with a ruled title row when the label
 * is not empty. Refresh is empty, so a new value repaints nothing.
 */
#include "ui/qt/FrameControl.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/qt/Look.h"
#include "ui/qt/ModelText.h"

namespace ui::qt {

FrameControl::FrameControl(const Panel& panel, const Control& control, QWidget* parent)
    : ControlWidget(panel, control, parent) {
    // Clicks on the frame pass through to what lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(Look::Sized(14, true));
}

void FrameControl::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString title = FromModelText(Def().label);
    const int titleHeight = title.isEmpty() ? 0 : 22;
    QPainterPath box;
    // Half a pixel in, the 1-pixel outline covers whole pixels instead of blurring over two.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(box, Look::FrameFill());
    p.setPen(QPen(Look::FrameLine(), 1));
    p.drawPath(box);
    if (titleHeight == 0) return;
    p.setPen(Look::Text());
    p.setFont(font());
    p.drawText(QRect(8, 2, width() - 16, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setPen(QPen(Look::FrameLine(), 1));
    // With a title this is y 23.5, filling pixel row 23 alone.
    p.drawLine(QPointF(6, titleHeight + 1.5), QPointF(width() - 6, titleHeight + 1.5));
}

}  // namespace ui::qt
