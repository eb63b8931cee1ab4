#include "ui/qt/TableControl.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <algorithm>

#include "ui/qt/Look.h"
#include "ui/qt/ModelText.h"

namespace ui::qt {
namespace {

constexpr int kCaptionHeight = 22;

}  // namespace

TableControl::TableControl(const Panel& panel, const Control& control, QWidget* parent)
    : ControlWidget(panel, control, parent),
      caption_(MakeCaption(14)),
      grid_(new QTableWidget(control.def->rows, control.def->columns, this)) {
    const ControlDef& d = Def();
    // A heading over the grid, as a frame's title, not a control's caption.
    if (caption_ != nullptr) {
        caption_->setProperty("role", "title");
        caption_->setFont(Look::Sized(14, true));
    }
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setWordWrap(false);
    // The table is the plant's permanent record: a cell shows its whole text
    // (the panel file's widths are sized for the longest one) and never an ellipsis.
    grid_->setTextElideMode(Qt::ElideNone);
    grid_->setCornerButtonEnabled(false);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setHighlightSections(false);
    grid_->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QStringList titles;
    for (int c = 0; c < d.columns; ++c)
        titles << (c < static_cast<int>(d.column_titles.size())
                       ? FromModelText(d.column_titles[static_cast<std::size_t>(c)])
                       : QString::number(c + 1));
    grid_->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < d.rows; ++r) {
        for (int c = 0; c < d.columns; ++c) {
            auto* item = new QTableWidgetItem;
            // The cells hold fixed-width number texts: a fixed-pitch font keeps their blanks.
            item->setTextAlignment(c == 0 ? (Qt::AlignLeft | Qt::AlignVCenter)
                                          : (Qt::AlignRight | Qt::AlignVCenter));
            grid_->setItem(r, c, item);
        }
    }
    Refresh();
    FitGrid();
}

void TableControl::Refresh() {
    const ControlDef& d = Def();
    for (int r = 1; r <= d.rows; ++r)
        for (int c = 1; c <= d.columns; ++c) CellChanged(c, r);
}

void TableControl::CellChanged(int column, int row) {
    QTableWidgetItem* item = grid_->item(row - 1, column - 1);
    if (item == nullptr) return;
    const QString text = DisplayText(Model().Cell(column, row));
    if (item->text() != text) item->setText(text);
}

QWidget* TableControl::Body() { return grid_; }

void TableControl::resizeEvent(QResizeEvent* event) {
    ControlWidget::resizeEvent(event);
    FitGrid();
}

void TableControl::FitGrid() {
    const ControlDef& d = Def();
    const int top = caption_ != nullptr ? kCaptionHeight : 0;
    if (caption_ != nullptr) caption_->setGeometry(0, 0, width(), kCaptionHeight);
    grid_->setGeometry(0, top, width(), height() - top);

    // Every row in the height: the header a little taller than a row, the
    // pixels left over spread evenly over the rows.
    const int frame = 2 * grid_->frameWidth();
    const int rowSpace = std::max(d.rows * 12, grid_->height() - frame);
    const int headerHeight = std::max(20, rowSpace / (d.rows + 1) + 2);
    const int rowHeight = std::max(12, (rowSpace - headerHeight) / std::max(1, d.rows));
    grid_->horizontalHeader()->setFixedHeight(headerHeight);
    grid_->verticalHeader()->setMinimumSectionSize(1);
    const int extra = std::max(0, rowSpace - headerHeight - rowHeight * d.rows);
    for (int r = 0; r < d.rows; ++r) {
        const bool taller = (r + 1) * extra / d.rows != r * extra / d.rows;
        grid_->setRowHeight(r, rowHeight + (taller ? 1 : 0));
    }

    // Eleven characters, the longest event text, fit the sensor columns at this size.
    const QFont cells = Look::Fixed(std::max(9, rowHeight * 11 / 20));
    grid_->setFont(cells);
    grid_->horizontalHeader()->setFont(Look::Sized(std::max(9, rowHeight * 6 / 10), true));
    grid_->verticalHeader()->setFont(Look::Sized(std::max(9, rowHeight * 11 / 20)));

    // The columns take their panel-file widths, scaled to fill the width.
    // The style sheet draws the row numbers bold, with a padding of 4 on each side.
    QFont numbers = grid_->verticalHeader()->font();
    numbers.setBold(true);
    const int rowNumbers = QFontMetrics(numbers).horizontalAdvance("00") + 12;
    grid_->verticalHeader()->setFixedWidth(rowNumbers);
    const int available = std::max(d.columns, grid_->width() - frame - rowNumbers);
    std::vector<int> widths(static_cast<std::size_t>(d.columns), 80);
    int sum = 0;
    for (int c = 0; c < d.columns; ++c) {
        if (c < static_cast<int>(d.column_widths.size()))
            widths[static_cast<std::size_t>(c)] =
                std::max(1, d.column_widths[static_cast<std::size_t>(c)]);
        sum += widths[static_cast<std::size_t>(c)];
    }
    int used = 0;
    for (int c = 0; c < d.columns; ++c) {
        const int w = c + 1 == d.columns
                          ? available - used
                          : widths[static_cast<std::size_t>(c)] * available / std::max(1, sum);
        grid_->setColumnWidth(c, std::max(1, w));
        used += w;
    }
}

}  // namespace ui::qt
