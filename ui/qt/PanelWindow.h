#pragma once

// The window of one panel, of the panel file's size, holding a widget for
// each drawn control at its place. Its close box runs the panel's close
// callback through the panel's own button that carries it; a panel without
// one has no close box. A panel over another is a dialog window of it;
// a modal one blocks the window it belongs to while shown.

#include <QWidget>
#include <map>

#include "ui/Model.h"

namespace ui::qt {

class ControlWidget;

class PanelWindow : public QWidget {
public:
    PanelWindow(const Panel& panel, QWidget* over);

    int Handle() const { return panel_; }
    ControlWidget* Find(int number) const;
    // The button that the close box presses, or 0 when there is none.
    int CloseButton() const { return close_button_; }
    // The window manager draws its frame and title bar.
    bool Framed() const { return framed_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int panel_;
    int close_button_ = 0;
    bool framed_ = true;  // the window manager draws its edges
    std::map<int, ControlWidget*> controls_;
};

}  // namespace ui::qt
