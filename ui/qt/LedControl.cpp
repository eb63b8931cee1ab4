/*
 * Draws a lamp with its label below or beside it. LabelBelow picks the arrangement; Lamp,
 * LabelFont and paintEvent all ask it, so size, font and drawing agree. Refresh compares the model
 * with shown_lit_ and asks for a repaint only on a change, while painting reads the model
 * directly.
 */
#include "ui/qt/LedControl.h"

#include <QPainter>
#include <algorithm>

#include "ui/qt/Look.h"
#include "ui/qt/ModelText.h"

namespace ui::qt {

LedControl::LedControl(const Panel& panel, const Control& control, QWidget* parent)
    : ControlWidget(panel, control, parent), shown_lit_(Lit()) {
    setFont(Look::Sized(13));
    setAccessibleName(FromModelText(control.def->label));
}

void LedControl::Refresh() {
    if (Lit() == shown_lit_) return;
    shown_lit_ = Lit();
    update();
}

// At 44 high, the label's 18 pixels and 4 spare ones leave 22, the largest lamp.
bool LedControl::LabelBelow() const { return height() >= 44 && !Def().label.empty(); }

QRectF LedControl::Lamp() const {
    const bool below = LabelBelow();
    const int textHeight = below ? 18 : 0;
    // The diameter stays within 8 to 22: beside its label, a control 24 high gets a lamp of 16,
    // one 12 high gets 8.
    const qreal d = std::max(8, std::min(below ? height() - textHeight - 4 : height() - 8, 22));
    if (below) return QRectF((width() - d) / 2, (height() - textHeight - d) / 2, d, d);
    // Starting at x 3 leaves room for the halo, which reaches 3 pixels further out.
    return QRectF(3, (height() - d) / 2, d, d);
}

QFont LedControl::LabelFont() const {
    const int room = LabelBelow() ? width() - 2 : width() - static_cast<int>(Lamp().right()) - 8;
    return Look::Fit(font(), FromModelText(Def().label), room);
}

void LedControl::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString label = FromModelText(Def().label);
    const bool below = LabelBelow();
    const int textHeight = below ? 18 : 0;
    const QRectF lamp = Lamp();

    const bool lit = Lit();
    QColor fill = lit ? Look::LampOn(Def().color) : Look::LampOff();
    // Done before the halo and rim are derived from the fill, so a dimmed lamp pales as a whole.
    if (!isEnabled()) fill = fill.lighter(125);
    if (lit) {
        // A soft halo makes a lit lamp readable across the room.
        QColor halo = fill;
        halo.setAlpha(70);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(lamp.adjusted(-3, -3, 3, 3));
    }
    p.setBrush(fill);
    p.setPen(QPen(lit ? fill.darker(150) : QColor(0x70, 0x70, 0x6e), 1.2));
    p.drawEllipse(lamp);

    p.setPen(isEnabled() ? Look::Text() : Look::DimmedText());
    p.setFont(LabelFont());
    if (below)
        p.drawText(QRectF(0, height() - textHeight, width(), textHeight), Qt::AlignCenter, label);
    else
        p.drawText(QRectF(lamp.right() + 7, 0, width() - lamp.right() - 7, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, label);
}

}  // namespace ui::qt
