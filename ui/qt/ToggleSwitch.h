#pragma once

// An on/off switch drawn as two segments ("OFF | ON"); the set side is dark.
// A click or the space bar asks for the other state; the state shown is set
// from outside (the model), never by the click itself.

#include <QAbstractButton>

namespace ui::qt {

class ToggleSwitch : public QAbstractButton {
public:
    ToggleSwitch(QString offText, QString onText, QWidget* parent);

    void SetOn(bool on);
    bool On() const { return on_; }
    // The font of the two texts: bold, smaller only where a side has no room.
    QFont TextFont() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF Outer() const;

    QString off_text_, on_text_;
    bool on_ = false;
};

}  // namespace ui::qt
