#pragma once

// A text message: its label, if any, and the text (without its closing
// newline: the clock shows the first line of its asctime text).

#include <QFont>
#include <optional>
#include <string>

#include "ui/qt/ControlWidget.h"

class QLabel;

namespace ui::qt {

class TextControl : public ControlWidget {
public:
    TextControl(const Panel& panel, const Control& control, QWidget* parent);

    void Refresh() override;
    // An alert line (the plant link down) is white on alarm red.
    void RefreshAlert() override;
    QWidget* Body() override;
    QString Shown() const;

private:
    QLabel* value_;
    QFont font_;                        // the size the text takes when it fits
    int value_height_ = 0;              // pixels: the text's own, the label's apart
    std::optional<std::string> shown_;  // the model's text as last drawn
};

}  // namespace ui::qt
