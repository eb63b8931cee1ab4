#pragma once

// The table control: its label above a grid of rows x columns text cells with
// the column titles. Every row fits the control's height without scrolling,
// so the image of the control holds the whole table.

#include "ui/qt/ControlWidget.h"

class QLabel;
class QTableWidget;

namespace ui::qt {

class TableControl : public ControlWidget {
public:
    TableControl(const Panel& panel, const Control& control, QWidget* parent);

    void Refresh() override;
    void CellChanged(int column, int row) override;
    QWidget* Body() override;
    QTableWidget* Grid() const { return grid_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitGrid();

    QLabel* caption_;
    QTableWidget* grid_;
};

}  // namespace ui::qt
