// The sample table as the plant's permanent record: every text the program
// writes to a cell is shown whole, on screen and in the saved image.

#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QTableWidget>
#include <filesystem>
#include <string>

#include "control/PanelControls.h"
#include "core/Quelmara.h"
#include "tests/qt/QtProgramFixture.h"
#include "ui/qt/ControlImageWriter.h"
#include "ui/qt/TableControl.h"

namespace {

using namespace qt_testing;

// The text of a sensor without a reading.
constexpr const char* kNoReading = "    ----";

class TableRecordTest : public QtProgramFixture {
protected:
    void SetUp() override {
        QtProgramFixture::SetUp();
        auto* table = Widget<ui::qt::TableControl>(Panels.hTablePanel, TABLEPANEL_TABLE);
        ASSERT_NE(table, nullptr);
        grid = table->Grid();
        WriteTheLongestTexts();
    }
    static void Commit(int panel, int control, double value) {
        ui::SetCtrlAttribute(panel, control, ui::ATTR_DIMMED, 0);
        ASSERT_EQ(ui::Engine::Get().CommitNumber(panel, control, value), ui::InputResult::Done);
    }
    static void Sample() {
        auto [panel, button] = ui::Engine::Get().FindButton("BPrint");
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(ui::Engine::Get().Press(panel->handle, button->def->number),
                  ui::InputResult::Done);
    }

    // The operator's day at its widest: readings, the printer on and off,
    // samples at both ends of the displays' ranges, a calibration of the last
    // sensor and a treatment whose switch was left on for days.
    void WriteTheLongestTexts() {
        Commit(Panels.hMainPanel, MAINPANEL_READSWITCH, 1);
        Commit(Panels.hMainPanel, MAINPANEL_PRINTSWITCH, 1);
        Commit(Panels.hMainPanel, MAINPANEL_PRINTSWITCH, 0);
        ui::Panel* main = ui::Engine::Get().FindPanel(Panels.hMainPanel);
        for (bool low : {true, false}) {
            for (std::size_t s = 0; s < kSensors; ++s) {
                const ui::ControlDef& d = *main->Find(control::kSensorControls[s].Display)->def;
                ASSERT_TRUE(d.min && d.max);
                Sensors[s].TS = low ? *d.min : *d.max;
            }
            Sample();
        }
        ui::DisplayPanel(Panels.hConfigPanel);
        Commit(Panels.hConfigPanel, control::kSensorControls[kSensors - 1].Reference, 1000.0);
        Commit(Panels.hMainPanel, MAINPANEL_SWITCH_T6, 1);
        Tanks[5].Treatment.SSS = 123 * 3600 + 45 * 60 + 6;
        Commit(Panels.hMainPanel, MAINPANEL_SWITCH_T6, 0);
        // As the program will write a sensor that has no reading.
        for (int column = 2; column <= kTableColumns; ++column)
            ui::SetTableCellVal(Panels.hTablePanel, TABLEPANEL_TABLE,
                                ui::MakePoint(column, Table.contadortabla + 1), kNoReading);
    }

    QString Shown(int column, int row) const { return grid->item(row - 1, column - 1)->text(); }
    // The blank the item view leaves on either side of a cell's text.
    int TextMargin() const {
        return grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    }

    QTableWidget* grid = nullptr;
};

TEST_F(TableRecordTest, EveryTextWrittenFitsItsColumnInTheTablesFont) {
    EXPECT_EQ(grid->textElideMode(), Qt::ElideNone);
    EXPECT_FALSE(grid->wordWrap());
    // The longest texts were written where the record keeps them.
    const auto written = [&](int column, const char* text) {
        for (int row = 1; row <= kTableRows; ++row)
            if (Shown(column, row) == text) return true;
        return false;
    };
    EXPECT_TRUE(written(1, "Calibration of RTD S12"));
    EXPECT_TRUE(written(2, "Printer Off"));
    EXPECT_TRUE(written(5, "      Total"));
    EXPECT_TRUE(written(8, "123:45: 6"));
    EXPECT_TRUE(written(2, "  -100.0"));
    EXPECT_TRUE(written(13, "  1000.0"));

    const QFontMetrics metrics(grid->font());
    int checked = 0;
    for (int row = 1; row <= kTableRows; ++row) {
        for (int column = 1; column <= kTableColumns; ++column) {
            const QString text = Shown(column, row);
            if (text.trimmed().isEmpty()) continue;
            ++checked;
            EXPECT_LE(metrics.horizontalAdvance(text) + 2 * TextMargin(),
                      grid->columnWidth(column - 1))
                << "column " << column << " row " << row << ": \"" << text.toStdString() << "\" at "
                << grid->font().pixelSize() << " px";
        }
    }
    EXPECT_GT(checked, 4 * kTableColumns);
}

// Pixels dark enough to be text, cut to their bounding box.
QImage Ink(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    QImage ink(box.size(), QImage::Format_Mono);
    ink.fill(0);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            if (qGray(image.pixel(box.x() + x, box.y() + y)) < 128) ink.setPixel(x, y, 1);
    return ink;
}

TEST_F(TableRecordTest, SavedImageReadBackShowsEveryCellWhole) {
    ui::qt::ControlImageWriter writer(front.get());
    ui::Engine::Get().SetImages(&writer);
    const std::filesystem::path path = dir / "record.bmp";
    ASSERT_EQ(
        ui::SaveCtrlDisplayToFile(Panels.hTablePanel, TABLEPANEL_TABLE, 1, -1, -1, path.string()),
        0);
    ui::Engine::Get().SetImages(nullptr);
    QImageReader reader(QString::fromStdString(path.string()), "bmp");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();

    // Each cell's ink against the same text drawn with room to spare, in the
    // same font and alignment: an ellipsis or a cut end makes them differ.
    const QPoint origin = grid->pos() + grid->viewport()->pos();
    for (int row = 1; row <= kTableRows; ++row) {
        for (int column = 1; column <= kTableColumns; ++column) {
            const QTableWidgetItem* item = grid->item(row - 1, column - 1);
            if (item->text().trimmed().isEmpty()) continue;
            const QRect cell = grid->visualItemRect(item).translated(origin);
            const int room = QFontMetrics(grid->font()).horizontalAdvance(item->text()) + 40;
            QImage whole(room, cell.height(), QImage::Format_RGB32);
            whole.fill(image.pixel(cell.topLeft() + QPoint(1, 1)));
            QPainter p(&whole);
            p.setFont(grid->font());
            p.setPen(grid->palette().color(QPalette::Text));
            p.drawText(whole.rect().adjusted(TextMargin(), 0, -TextMargin(), 0),
                       item->textAlignment(), item->text());
            p.end();
            EXPECT_EQ(Ink(image.copy(cell)), Ink(whole))
                << "column " << column << " row " << row << ": \"" << item->text().toStdString()
                << "\"";
        }
    }
}

}  // namespace
