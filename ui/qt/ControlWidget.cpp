/*
 * Puts a control's widget at its panel-file rectangle and gives the concrete controls shared help
 * with their label. MakeCaption builds the label and PlaceWithCaption lays it out with the body,
 * accepting the null that an empty label gives.
 */
#include "ui/qt/ControlWidget.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>

#include "ui/qt/Look.h"
#include "ui/qt/ModelText.h"

namespace ui::qt {

int ControlWidget::CaptionWidth(int pixels) const {
    if (Def().label.empty()) return 0;
    return QFontMetrics(Look::Sized(pixels)).horizontalAdvance(FromModelText(Def().label)) + 2;
}

// Keeps a pointer to the control, not a copy, so the model's control must outlive the widget.
ControlWidget::ControlWidget(const Panel& panel, const Control& control, QWidget* parent)
    : QWidget(parent), panel_(panel.handle), control_(&control) {
    setObjectName(QString::fromStdString(control.def->constant));
    setGeometry(control.def->x, control.def->y, control.def->width, control.def->height);
    setEnabled(!control.dimmed);
}

QLabel* ControlWidget::MakeCaption(int pixels) {
    if (Def().label.empty()) return nullptr;
    auto* caption = new QLabel(FromModelText(Def().label), this);
    // The application style sheet selects captions by this property.
    caption->setProperty("role", "caption");
    caption->setFont(Look::Sized(pixels));
    return caption;
}

void ControlWidget::PlaceWithCaption(QLabel* caption, QWidget* body, bool above, int bodyWidth) {
    QBoxLayout* layout = above ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                               : static_cast<QBoxLayout*>(new QHBoxLayout(this));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(above ? 1 : 6);
    // Without a caption the body ignores bodyWidth and stretches over the whole width.
    const bool fixedBody = !above && caption != nullptr && bodyWidth > 0;
    if (caption != nullptr) {
        // The 6 is the layout's spacing: 200 wide with a body of 80 leaves the caption 114.
        const int room = above || bodyWidth <= 0 ? width() : width() - bodyWidth - 6;
        caption->setFont(Look::Fit(caption->font(), caption->text(), room));
        caption->setAlignment(above ? (Qt::AlignLeft | Qt::AlignBottom)
                                    : (Qt::AlignLeft | Qt::AlignVCenter));
        layout->addWidget(caption, fixedBody ? 1 : 0);
    }
    if (fixedBody) body->setFixedWidth(bodyWidth);
    layout->addWidget(body, fixedBody ? 0 : 1);
}

}  // namespace ui::qt
