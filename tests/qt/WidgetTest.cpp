// The widgets driven as an operator drives them: typing, keys, clicks. Each
// check looks at the commit that reached the engine, the callback that ran
// and the model.

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTableWidget>
#include <cmath>
#include <limits>

#include "core/Quelmara.h"
#include "tests/qt/QtFixture.h"
#include "tests/qt/QtProgramFixture.h"
#include "ui/Notices.h"
#include "ui/qt/ButtonControl.h"
#include "ui/qt/ChartControl.h"
#include "ui/qt/LedControl.h"
#include "ui/qt/Look.h"
#include "ui/qt/NumberField.h"
#include "ui/qt/NumericControl.h"
#include "ui/qt/SwitchControl.h"
#include "ui/qt/TableControl.h"
#include "ui/qt/TextControl.h"
#include "ui/qt/ToggleSwitch.h"

namespace {

using namespace qt_testing;

// Drives the real widgets of one test panel and compares the widget, the engine's model and the
// recorded callbacks. TestPanel writes the panel's description, WidgetTest loads and shows it, and
// Model, Field and Edit lead from a control number to the model or the widget. Operator input is
// sent as QTest events and should reach the model and the Record callback; system writes go
// through the ui calls and should reach the widget without a callback. Writes made under a Hold
// are drawn after it ends. The notice test uses the program's main panel instead.
constexpr int kDouble = 2, kInt = 3, kFloat = 4, kSwitch = 5, kButton = 6, kLed = 7, kText = 8,
              kIndicator = 9, kTable = 10, kChart = 11, kOther = 12, kCode = 13;

// Writes the panel as text for LoadText. What a control leaves out matters as much as what it
// sets: P_FLOAT has no range, P_OTHER no callback and P_TABLE no column titles, and tests depend
// on each.
std::string TestPanel() {
    testing_support::TomlBuilder toml;
    AddTestPanel(toml);
    // The cases of NumericEntryTest are worked out from these numbers: the range 0 to 1000, the
    // step of 0.5 and the start value 10.0.
    AddTestControl(toml, "P_DOUBLE", kDouble, "numeric", "double", 10, 10)
        .Set("min", 0.0)
        .Set("max", 1000.0)
        .Set("step", 0.5)
        .Set("precision", 1)
        .Set("value", 10.0)
        .Set("callback", "Record");
    // No start value is given, and the field is expected to show 0.
    AddTestControl(toml, "P_INT", kInt, "numeric", "int", 10, 40)
        .Set("min", 0)
        .Set("max", 99)
        .Set("callback", "Record");
    AddTestControl(toml, "P_FLOAT", kFloat, "numeric", "float", 10, 70)
        .Set("precision", 2)
        .Set("step", 0.25)
        .Set("callback", "Record");
    AddTestControl(toml, "P_SWITCH", kSwitch, "switch", "int", 10, 100, 160)
        .Set("label", "Mode")
        .Set("on_text", "AUTO")
        .Set("off_text", "MAN")
        .Set("callback", "Record");
    AddTestControl(toml, "P_BUTTON", kButton, "button", "none", 10, 130, 100, 30)
        .Set("label", "Go")
        .Set("callback", "Record");
    AddTestControl(toml, "P_LED", kLed, "led", "int", 10, 170)
        .Set("label", "Lamp")
        .Set("color", "red");
    AddTestControl(toml, "P_TEXT", kText, "text", "text", 10, 200).Set("value", "first");
    // No precision is set here, yet the tests expect one decimal, as in 5.0.
    AddTestControl(toml, "P_INDICATOR", kIndicator, "numeric", "double", 10, 230)
        .Set("indicator", true)
        .Set("label", "T \u00b0F")
        .Set("value", 5.0);
    // Thirty rows in 480 pixels leave less than 16 pixels a row once the titles have their share;
    // the table test checks that the rows still fit.
    AddTestControl(toml, "P_TABLE", kTable, "table", "text", 220, 10, 370, 480)
        .Set("label", "Record")
        .Set("rows", 30)
        .Set("columns", 13);
    // The history is twice the screen, so the chart test can tell the points kept (20) from the
    // points shown (10).
    AddTestControl(toml, "P_CHART", kChart, "stripchart", "double", 220, 500, 370, 90)
        .Set("traces", 2)
        .Set("points_per_screen", 10)
        .Set("history", 20);
    // A neighbour to move the keyboard focus to. Having no callback, it adds nothing to the
    // recorded calls.
    AddTestControl(toml, "P_OTHER", kOther, "numeric", "double", 10, 260);
    // The top of the range has eight digits, so the eight-digit code that a test writes lies
    // within it.
    AddTestControl(toml, "P_CODE", kCode, "numeric", "int", 10, 290)
        .Set("min", 0)
        .Set("max", 99999999)
        .Set("secret", true)
        .Set("callback", "Record");
    return toml.Text();
}

// Gives each test a fresh panel in an active window. The window has to be active for focus changes
// and keys to act as they do for an operator.
class WidgetTest : public QtFixture {
protected:
    void SetUp() override {
        QtFixture::SetUp();
        panel = LoadText(TestPanel());
        ShowActive(panel);
    }

    // The control is looked up anew on each call; the number must be one that TestPanel defines.
    ui::Control& Model(int number) { return *ui::Engine::Get().FindPanel(panel)->Find(number); }
    ui::qt::NumberField* Field(int number) {
        return Widget<ui::qt::NumericControl>(panel, number)->Field();
    }
    // The text the operator types into and clicks on.
    QLineEdit* Edit(int number) {
        // The control's body is either the line edit itself or a widget that contains one, as a
        // spin box does.
        QWidget* body = Widget<ui::qt::NumericControl>(panel, number)->Body();
        auto* edit = qobject_cast<QLineEdit*>(body);
        return edit != nullptr ? edit : body->findChild<QLineEdit*>();
    }
    // Selecting everything first makes the text replace the old value. No ending key is sent, so
    // the entry stays open for the caller to finish.
    void Type(ui::qt::NumberField* f, const QString& text) {
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, text);
    }

    int panel = 0;
};

// How the operator ends an entry, and what the engine then receives.
struct EntryCase {
    const char* name;
    const char* typed;  // nullptr: nothing typed
    int key;            // the key that ends it, or 0: focus moves to another field
    // The exact number of callbacks, so a value committed twice fails just as one not committed
    // does.
    int commits;
    // The model's value afterwards; where nothing is committed it is still the starting 10.0.
    double stored;
};

class NumericEntryTest : public WidgetTest, public testing::WithParamInterface<EntryCase> {};

// Traced for 1200: the text replaces 10.0, Enter ends the entry, the value is brought down to the
// maximum of 1000.0, one callback runs and the field reads 1000.0. Enter commits even an unchanged
// value, while leaving the field commits after a change and not without one.
TEST_P(NumericEntryTest, CommitsAsTheOperatorEndsTheEntry) {
    const EntryCase& c = GetParam();
    ui::qt::NumberField* f = Field(kDouble);
    if (c.typed != nullptr)
        Type(f, c.typed);
    else
        f->setFocus();
    if (c.key != 0)
        QTest::keyClick(f, static_cast<Qt::Key>(c.key));
    else
        Field(kOther)->setFocus();
    ASSERT_EQ(static_cast<int>(calls.size()), c.commits);
    for (const Call& call : calls) {
        EXPECT_EQ(call.control, kDouble);
        EXPECT_EQ(call.event, ui::EVENT_COMMIT);
    }
    EXPECT_DOUBLE_EQ(Model(kDouble).real_value, c.stored);
    // The field shows what was stored, in the control's precision.
    EXPECT_EQ(f->text(), QString::number(c.stored, 'f', 1));
}

// In TypedThenStep the arrow goes from the typed 20 straight to 20.5 in one commit, with none for
// the 20 in between. In the last case a lone minus sign is no number, so Enter commits nothing and
// the field goes back to 10.0.
INSTANTIATE_TEST_SUITE_P(
    Entries, NumericEntryTest,
    testing::Values(EntryCase{"TypedAndEnter", "42.5", Qt::Key_Return, 1, 42.5},
                    EntryCase{"KeypadEnter", "7", Qt::Key_Enter, 1, 7.0},
                    EntryCase{"EnterUnchanged", nullptr, Qt::Key_Return, 1, 10.0},
                    EntryCase{"AboveRangeIsCoerced", "1200", Qt::Key_Return, 1, 1000.0},
                    EntryCase{"ArrowUpSteps", nullptr, Qt::Key_Up, 1, 10.5},
                    EntryCase{"ArrowDownSteps", nullptr, Qt::Key_Down, 1, 9.5},
                    EntryCase{"TypedThenStep", "20", Qt::Key_Up, 1, 20.5},
                    EntryCase{"FocusLeavesAfterChange", "33", 0, 1, 33.0},
                    EntryCase{"FocusLeavesUnchanged", nullptr, 0, 0, 10.0},
                    EntryCase{"NotANumberKeepsTheValue", "-", Qt::Key_Return, 0, 10.0}),
    [](const auto& test) { return std::string(test.param.name); });

// A click into a field holding a value, at the start of its text, then typing:
// the field holds what was typed, not the old value joined to it, whether the
// click gave it the keyboard or it had it already.
TEST_F(WidgetTest, AClickIntoAFieldSelectsTheValueItHolds) {
    // These values would show up in the result if they stayed: typing in front of them would make
    // 37 in the int field and 12341 in the code field.
    ASSERT_EQ(ui::SetCtrlVal(panel, kInt, 7), 0);
    ASSERT_EQ(ui::SetCtrlVal(panel, kCode, 1), 0);
    const struct {
        int number;
        const char* typed;
        double stored;
    } cases[] = {{kDouble, "2", 2.0}, {kInt, "3", 3.0}, {kCode, "1234", 1234.0}};
    // In the second round the field has the focus before the click, so selecting on a focus change
    // alone would not be enough.
    for (const bool hadTheKeyboard : {false, true}) {
        for (const auto& c : cases) {
            QLineEdit* edit = Edit(c.number);
            if (hadTheKeyboard)
                edit->setFocus();
            else
                Field(kOther)->setFocus();
            // A point near the left edge puts the cursor before the old text. Without a selection,
            // typing 2 in front of 10.0 would read 210.0.
            const QPoint start(3, edit->height() / 2);
            QTest::mousePress(edit, Qt::LeftButton, {}, start);
            // A move with the button held down normally starts a drag selection, which would
            // replace the selection of the whole value.
            QTest::mouseMove(edit, start + QPoint(1, 0));  // the hand trembles
            QTest::mouseRelease(edit, Qt::LeftButton, {}, start + QPoint(1, 0));
            ASSERT_TRUE(edit->hasFocus()) << c.number;
            EXPECT_EQ(edit->selectedText().toStdString(), edit->text().toStdString()) << c.number;
            // The keys go to whichever widget has the focus, as from a real keyboard; in a spin
            // box that is the box and not the line edit inside it.
            QTest::keyClicks(QApplication::focusWidget(), c.typed);
            // Into what the operator typed, a click places the cursor.
            QTest::mouseClick(edit, Qt::LeftButton, {}, start);
            // If this click selected the text again, the next key would wipe an entry that the
            // operator only wanted to correct.
            EXPECT_FALSE(edit->hasSelectedText()) << c.number;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_DOUBLE_EQ(Model(c.number).Number(), c.stored) << c.number;
            // Puts the field back to 0, so the second round cannot pass on the number left by the
            // first.
            ASSERT_EQ(ui::SetCtrlVal(panel, c.number, 0), 0);
        }
    }
}

// A code is never on the screen: not while typed, nor once committed (a wrong
// one stays in its field), nor what the system writes into the field.
TEST_F(WidgetTest, ACodeShowsAsDotsWhateverItHolds) {
    QLineEdit* edit = Edit(kCode);
    // displayText is what the field draws, while text would give the real digits. An empty display
    // has no digits either, so it has to be ruled out separately.
    const auto dotsOnly = [edit] {
        return !edit->displayText().isEmpty() &&
               !edit->displayText().contains(QRegularExpression("[0-9]"));
    };
    EXPECT_TRUE(dotsOnly()) << "the initial value";
    edit->setFocus();
    QTest::keyClicks(edit, "1112");
    EXPECT_TRUE(dotsOnly()) << "typed";
    QTest::keyClick(edit, Qt::Key_Return);
    // Hiding touches the display alone: the model receives the digits as typed.
    ASSERT_EQ(Model(kCode).int_value, 1112);
    EXPECT_TRUE(dotsOnly()) << "committed";
    Field(kOther)->setFocus();
    EXPECT_TRUE(dotsOnly()) << "left in its field";
    ASSERT_EQ(ui::SetCtrlVal(panel, kCode, 88888888), 0);
    EXPECT_TRUE(dotsOnly()) << "written by the system";
    // One mark stands for each of the eight digits.
    EXPECT_EQ(edit->displayText().size(), 8);
}

TEST_F(WidgetTest, NumericsShowTheirTypeAndPrecision) {
    EXPECT_EQ(Field(kInt)->text(), "0");
    // 150 lies above the int field's maximum of 99 and is brought down to it.
    Type(Field(kInt), "150");
    QTest::keyClick(Field(kInt), Qt::Key_Return);
    EXPECT_EQ(Model(kInt).int_value, 99);  // the int range
    EXPECT_EQ(Field(kInt)->text(), "99");
    Type(Field(kFloat), "0.3");
    QTest::keyClick(Field(kFloat), Qt::Key_Return);
    // The nearest float to 0.3 and the nearest double differ, so both sides are compared as
    // floats, whichever of the two the model holds.
    EXPECT_FLOAT_EQ(static_cast<float>(Model(kFloat).real_value), 0.3F);
    EXPECT_EQ(Field(kFloat)->text(), "0.30");
    // The step of 0.25 is added to the committed 0.3, which gives 0.55.
    QTest::keyClick(Field(kFloat), Qt::Key_Up);
    EXPECT_FLOAT_EQ(static_cast<float>(Model(kFloat).real_value), 0.55F);
}

// The first input is a click and the second the space bar. Each flips the state, 0 to 1 and back
// to 0, and each runs the callback once.
TEST_F(WidgetTest, SwitchCommitsTheOtherStateOnEachClick) {
    ui::qt::ToggleSwitch* s = Widget<ui::qt::SwitchControl>(panel, kSwitch)->Switch();
    QTest::mouseClick(s, Qt::LeftButton);
    EXPECT_EQ(Model(kSwitch).int_value, 1);
    EXPECT_TRUE(s->On());
    QTest::keyClick(s, Qt::Key_Space);
    EXPECT_EQ(Model(kSwitch).int_value, 0);
    EXPECT_FALSE(s->On());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].control, kSwitch);
}

// The widths of the dark rows drawn in a spin box's step button, top to bottom.
std::vector<int> InkRows(ui::qt::NumberField* f, QStyle::SubControl button) {
    // A new QImage holds undefined pixels, so it is filled with white before the field is drawn;
    // what is dark afterwards comes from the field.
    QImage image(f->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    f->render(&image);
    // The option is filled by hand because a spin box's own initStyleOption is protected. Its
    // button settings have to match the field's, or the style could return a different rectangle
    // from the one drawn.
    QStyleOptionSpinBox option;
    option.initFrom(f);
    option.subControls = QStyle::SC_All;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.buttonSymbols = f->buttonSymbols();
    const QRect r = f->style()->subControlRect(QStyle::CC_SpinBox, &option, button, f);
    // The middle of the button, clear of its frame and the line beside it.
    const QRect middle = r.adjusted(r.width() / 4, r.height() / 5, -r.width() / 4, -r.height() / 5);
    std::vector<int> rows;
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        int ink = 0;
        for (int x = middle.left(); x <= middle.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 140 ? 1 : 0;
        // Rows without ink are left out, so front and back are the first and last rows of the
        // arrow itself. An up arrow might give 1, 3, 5 and a down arrow 5, 3, 1.
        if (ink > 0) rows.push_back(ink);
    }
    return rows;
}

// Compares the first and last ink rows of each button. Two rows at least are asked for beforehand,
// since in a single row front and back are the same number.
TEST_F(WidgetTest, StepButtonsDrawArrowsThatPointTheirWay) {
    ui::qt::NumberField* f = Field(kDouble);
    ASSERT_NE(f->buttonSymbols(), QAbstractSpinBox::NoButtons);
    // An arrow widens away from its point; a bar keeps one width.
    const std::vector<int> up = InkRows(f, QStyle::SC_SpinBoxUp);
    ASSERT_GE(up.size(), 2u);
    EXPECT_LT(up.front(), up.back());
    const std::vector<int> down = InkRows(f, QStyle::SC_SpinBoxDown);
    ASSERT_GE(down.size(), 2u);
    EXPECT_GT(down.front(), down.back());
}

// A press and a release together make one call; two would mean that both halves of the click ran
// the callback.
TEST_F(WidgetTest, ButtonClickRunsItsCallback) {
    QTest::mouseClick(Widget<ui::qt::ButtonControl>(panel, kButton)->Button(), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].control, kButton);
    EXPECT_EQ(calls[0].event, ui::EVENT_COMMIT);
}

// Dims three kinds of control and sends each the input that would otherwise commit. The button
// alone is then enabled and clicked: its one call shows that the silence before came from the
// dimming and not from a missing connection.
TEST_F(WidgetTest, DimmedWidgetsAreGreyedAndTakeNoInput) {
    for (int number : {kDouble, kSwitch, kButton})
        ASSERT_EQ(ui::SetCtrlAttribute(panel, number, ui::ATTR_DIMMED, 1), 0);
    for (int number : {kDouble, kSwitch, kButton})
        EXPECT_FALSE(front->Find(panel, number)->isEnabled()) << number;

    Type(Field(kDouble), "55");
    QTest::keyClick(Field(kDouble), Qt::Key_Return);
    QTest::keyClick(Field(kDouble), Qt::Key_Up);
    QTest::mouseClick(Widget<ui::qt::SwitchControl>(panel, kSwitch)->Switch(), Qt::LeftButton);
    QTest::mouseClick(Widget<ui::qt::ButtonControl>(panel, kButton)->Button(), Qt::LeftButton);
    EXPECT_TRUE(calls.empty());
    EXPECT_DOUBLE_EQ(Model(kDouble).real_value, 10.0);
    EXPECT_EQ(Model(kSwitch).int_value, 0);

    ASSERT_EQ(ui::SetCtrlAttribute(panel, kButton, ui::ATTR_DIMMED, 0), 0);
    EXPECT_TRUE(front->Find(panel, kButton)->isEnabled());
    QTest::mouseClick(Widget<ui::qt::ButtonControl>(panel, kButton)->Button(), Qt::LeftButton);
    EXPECT_EQ(calls.size(), 1u);
}

// An indicator refuses digits, Enter and the arrow keys, but still shows what the system writes.
TEST_F(WidgetTest, IndicatorShowsTheValueAndTakesNoInput) {
    ui::qt::NumberField* f = Field(kIndicator);
    EXPECT_TRUE(f->isReadOnly());
    QTest::keyClicks(f, "99");
    QTest::keyClick(f, Qt::Key_Return);
    QTest::keyClick(f, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(Model(kIndicator).real_value, 5.0);
    ui::SetCtrlVal(panel, kIndicator, 72.25);
    // 72.25 is exact in binary, so it lies exactly between 72.2 and 72.3; the field is expected to
    // round it up.
    EXPECT_EQ(f->text(), "72.3");
}

// Texts lose the newline at their end when shown, and their bytes are read as Windows-1252, so
// 0xB0 appears as the degree sign.
TEST_F(WidgetTest, WidgetsDrawWhatTheSystemWrites) {
    ui::SetCtrlVal(panel, kLed, 1);
    EXPECT_TRUE(Widget<ui::qt::LedControl>(panel, kLed)->Lit());
    ui::SetCtrlVal(panel, kText, "Sat Jan  5 09:03:07 2008\n");
    EXPECT_EQ(Widget<ui::qt::TextControl>(panel, kText)->Shown(), "Sat Jan  5 09:03:07 2008");
    ui::SetCtrlVal(panel, kText,
                   " 72.0 \xB0"
                   "F");  // a Windows-1252 text of the system
    EXPECT_EQ(Widget<ui::qt::TextControl>(panel, kText)->Shown(),
              QString::fromUtf8(" 72.0 \u00b0F"));
    ui::SetCtrlVal(panel, kSwitch, 1);
    EXPECT_TRUE(Widget<ui::qt::SwitchControl>(panel, kSwitch)->Switch()->On());
    ui::SetCtrlVal(panel, kDouble, 123.45);
    EXPECT_EQ(Field(kDouble)->text(), "123.5");
    EXPECT_TRUE(calls.empty());  // writes by the system run no callback
}

// NaN is a value that is not there (a sensor with no reading): never a number,
// nor the last one shown, and nothing to commit or step from.
TEST_F(WidgetTest, ANumberThatIsNotThereShowsAsDashes) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    // A number is shown first, so a field that ignored NaN would still read 72.3 and fail the
    // check for dashes.
    ui::SetCtrlVal(panel, kIndicator, 72.25);
    ui::SetCtrlVal(panel, kIndicator, none);
    EXPECT_EQ(Field(kIndicator)->text(), "----");
    // The dashes must not stick: the next real reading replaces them.
    ui::SetCtrlVal(panel, kIndicator, 68.0);
    EXPECT_EQ(Field(kIndicator)->text(), "68.0");

    ui::SetCtrlVal(panel, kDouble, none);
    EXPECT_EQ(Field(kDouble)->text(), "----");
    Field(kDouble)->setFocus();
    // Enter would normally commit even an unchanged value, and Up would step from it. With NaN in
    // the field neither may reach the model.
    QTest::keyClick(Field(kDouble), Qt::Key_Return);
    QTest::keyClick(Field(kDouble), Qt::Key_Up);
    EXPECT_TRUE(calls.empty());
    // NaN is unequal even to itself, so a comparison of values could not show that it is still
    // there.
    EXPECT_TRUE(std::isnan(Model(kDouble).real_value));
    EXPECT_EQ(Field(kDouble)->text(), "----");
}

TEST_F(WidgetTest, AnAlertTextStandsOutInAlarmRed) {
    auto* text = Widget<ui::qt::TextControl>(panel, kText);
    // Samples one pixel just inside the left edge at half height, where the background is expected
    // and not the text.
    auto fill = [text] {
        const QImage image = text->Body()->grab().toImage();
        return image.pixelColor(1, image.height() / 2);
    };
    // Kept from before the alert, so that the last check can show that clearing the alert brings
    // the same colour back.
    const QColor plain = fill();
    ASSERT_EQ(ui::SetCtrlAttribute(panel, kText, ui::ATTR_ALERT, 1), 0);
    int alert = 0;
    ASSERT_EQ(ui::GetCtrlAttribute(panel, kText, ui::ATTR_ALERT, alert), 0);
    EXPECT_EQ(alert, 1);
    EXPECT_EQ(fill(), ui::qt::Look::LampOn("red"));
    ASSERT_EQ(ui::SetCtrlAttribute(panel, kText, ui::ATTR_ALERT, 0), 0);
    EXPECT_EQ(fill(), plain);
}

TEST_F(WidgetTest, TableHasItsTitlesAndEveryRowInSight) {
    // Points give the column first and count from 1, while the grid's items give the row first and
    // count from 0: (13, 30) becomes item(29, 12). This is the table's last cell, so an index
    // wrong by one or swapped shows up here.
    ui::SetTableCellVal(panel, kTable, ui::MakePoint(1, 30), "Sat Jan  5 09:03:07 2008\n");
    ui::SetTableCellVal(panel, kTable, ui::MakePoint(13, 30), "   152.3");
    QTableWidget* grid = Widget<ui::qt::TableControl>(panel, kTable)->Grid();
    EXPECT_EQ(grid->item(29, 0)->text(), "Sat Jan  5 09:03:07 2008");
    EXPECT_EQ(grid->item(29, 12)->text(), "   152.3");
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "1");  // no titles given: numbers
    // Row 30 ends inside the view: nothing needs scrolling.
    EXPECT_LE(grid->rowViewportPosition(29) + grid->rowHeight(29), grid->viewport()->height());
    // Rows squeezed to nothing would also fit into the view, hence a least height as well.
    EXPECT_GE(grid->rowHeight(29), 8);
}

// Plots 25 points, a second apart. The history holds 20, so the five oldest drop out, and the
// screen shows 10 of those that are left.
TEST_F(WidgetTest, ChartShowsAScreenfulOfPointsWithTimes) {
    ui::qt::ChartControl* chart = Widget<ui::qt::ChartControl>(panel, kChart);
    ui::DisplayPanel(panel);
    for (int i = 0; i < 25; ++i) {
        // One value for each trace: the first rises from 0 and the second falls from 100.
        const double v[2] = {static_cast<double>(i), 100.0 - i};
        ASSERT_EQ(ui::PlotStripChart(panel, kChart, v, 2, 0, 0, ui::VAL_DOUBLE), 0);
        // Moves the virtual clock on, so the points get different times. The run is short enough
        // for the last label to stay within the minute checked below.
        Advance(1.0);
    }
    EXPECT_EQ(Model(kChart).chart.traces[0].size(), 20u);  // the history
    EXPECT_EQ(chart->ShownPoints(0), 10);                  // one screen
    EXPECT_EQ(chart->ShownPoints(1), 10);
    EXPECT_FALSE(chart->TimeLabels().isEmpty());
    EXPECT_TRUE(chart->TimeLabels().back().startsWith("09:03:"));
}

// Counts the paints of the widgets it watches.
class Paints : public QObject {
public:
    // The watched widgets share one counter, so a test sees their total. Qt drops the filter by
    // itself when this object is destroyed.
    void Watch(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        // False passes the event on, so the widget still paints itself.
        return false;
    }
};

// The first write brings the widgets up to date and uses up the paints already queued; counting
// starts after it. The same values are then written three times, which must cost no paint, and
// after that new ones, which must be drawn.
TEST_F(WidgetTest, WritingWhatAWidgetShowsDrawsNothing) {
    auto writeAll = [this](int lamp, const char* text, double number, const char* cell) {
        ui::SetCtrlVal(panel, kLed, lamp);
        ui::SetCtrlVal(panel, kText, text);
        ui::SetCtrlVal(panel, kIndicator, number);
        ui::SetTableCellVal(panel, kTable, ui::MakePoint(2, 1), cell);
    };
    writeAll(1, "one", 1.5, " 1.0");
    QApplication::processEvents();
    Paints paints;
    paints.Watch(Widget<ui::qt::LedControl>(panel, kLed));
    paints.Watch(Widget<ui::qt::TextControl>(panel, kText)->Body());
    paints.Watch(Field(kIndicator));
    // The line edit inside the field is a widget of its own and gets its own paint events. The
    // table is watched through its viewport for the same reason: that is where an item view draws
    // its cells.
    paints.Watch(Field(kIndicator)->findChild<QLineEdit*>());
    paints.Watch(Widget<ui::qt::TableControl>(panel, kTable)->Grid()->viewport());
    for (int i = 0; i < 3; ++i) writeAll(1, "one", 1.5, " 1.0");
    // Updates are queued and painted from the event loop. Without this call the count could stay
    // at 0 even if the writes had asked for a repaint.
    QApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    writeAll(0, "two", 2.5, " 2.0");
    QApplication::processEvents();
    EXPECT_GE(paints.count, 4);  // each of them drew its new value
}

// Looks at both sides of a held write: the model must answer with the new value at once, while the
// widgets keep the values from TestPanel until the block is left and the event loop runs.
TEST_F(WidgetTest, WritesDuringADispatchAreDrawnOnceItIsOver) {
    auto* text = Widget<ui::qt::TextControl>(panel, kText);
    QTableWidget* grid = Widget<ui::qt::TableControl>(panel, kTable)->Grid();
    {
        // This object's lifetime stands for the dispatch. The block ends it before processEvents,
        // so the waiting writes can then be drawn.
        const ui::qt::FrontEnd::Hold round;
        ui::SetCtrlVal(panel, kText, "later");
        ui::SetCtrlVal(panel, kIndicator, 72.25);
        ui::SetCtrlVal(panel, kLed, 1);
        ui::SetTableCellVal(panel, kTable, ui::MakePoint(1, 1), "cell");
        ASSERT_EQ(ui::SetCtrlAttribute(panel, kText, ui::ATTR_ALERT, 1), 0);
        double read = 0.0;
        ASSERT_EQ(ui::GetCtrlVal(panel, kIndicator, read), 0);
        EXPECT_DOUBLE_EQ(read, 72.25);  // the model holds it at once
        EXPECT_EQ(text->Shown(), "first");
        EXPECT_EQ(Field(kIndicator)->text(), "5.0");
        EXPECT_EQ(grid->item(0, 0)->text(), "");
    }
    QApplication::processEvents();  // the one queued pass after the dispatch
    EXPECT_EQ(text->Shown(), "later");
    EXPECT_EQ(Field(kIndicator)->text(), "72.3");
    EXPECT_TRUE(Widget<ui::qt::LedControl>(panel, kLed)->Lit());
    EXPECT_EQ(grid->item(0, 0)->text(), "cell");
    // The alert set during the hold is an attribute and not a value; it has to wait and arrive in
    // the same way.
    const QImage image = text->Body()->grab().toImage();
    EXPECT_EQ(image.pixelColor(1, image.height() / 2), ui::qt::Look::LampOn("red"));
}

TEST_F(WidgetTest, AWindowShownWhileTheOperatorTypesDoesNotTakeTheHalfTypedValue) {
    ui::Engine& e = ui::Engine::Get();
    // LoadText loads resource 1 with 0 as its parent, so the second panel is loaded directly:
    // resource 2, under the first panel, from a file of its own.
    const int other = ui::LoadPanel(panel,
                                    WriteFile("other.uir",
                                              [] {
                                                  testing_support::TomlBuilder toml;
                                                  AddTestPanel(toml, 2);
                                                  return toml.Text();
                                              }()),
                                    2);
    ASSERT_GT(other, 0);
    Type(Field(kDouble), "15");  // the operator means 150
    ui::DisplayPanel(other);     // an alarm appears
    // Lets the new window appear and the focus events it causes arrive before the calls are
    // checked. Treating them as the operator leaving the field would commit 15.
    QApplication::processEvents();
    EXPECT_TRUE(Window(other)->isVisible());
    EXPECT_TRUE(calls.empty());  // nothing committed behind the operator's back
    // The operator comes back to the field and finishes the entry.
    QApplication::setActiveWindow(Window(panel));
    Field(kDouble)->setFocus();
    // End drops any selection made when the focus came back and puts the cursor last, so the 0
    // turns 15 into 150. Typed over a selected 15, it would leave 0.
    QTest::keyClick(Field(kDouble), Qt::Key_End);
    QTest::keyClicks(Field(kDouble), "0");
    QTest::keyClick(Field(kDouble), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(e.FindPanel(panel)->Find(kDouble)->real_value, 150.0);
}

using NoticeLineTest = QtProgramFixture;

// Checks first that the line's rectangle meets that of no other control. Then one, two and three
// notices are shown in turn, and at each count the text, the font's size, the room it needs and
// the colour are checked, since a font that suits one notice may be too large for three.
TEST_F(NoticeLineTest, EveryNoticeShowsWholeInTheMainPanelsHeaderOverNoOtherControl) {
    ui::Panel& main = *ui::Engine::Get().FindPanel(Panels.hMainPanel);
    const ui::ControlDef& line = *main.FindByConstant("MAINPANEL_NOTICES")->def;
    const QRect room(line.x, line.y, line.width, line.height);
    for (const ui::Control& c : main.controls) {
        const ui::ControlDef& d = *c.def;
        // The line is recognised by its address, as it would otherwise intersect itself. Timers
        // are passed over, being treated as taking up no room on the panel.
        if (&d == &line || d.kind == ui::ControlKind::Timer) continue;
        EXPECT_FALSE(room.intersects(QRect(d.x, d.y, d.width, d.height))) << d.constant;
    }
    auto* text = dynamic_cast<ui::qt::TextControl*>(front->Find(main.handle, line.number));
    ASSERT_NE(text, nullptr);
    const QStringList notices = {
        "Not printed on Printer-Treatment-Hall: print job kept as PDF in "
        "/home/operator/quelmara/spool",
        "No sound output: alarms are silent",
        "Table image not written: 2 pending in /home/operator/quelmara (No space left on device)"};
    for (qsizetype shown = 1; shown <= notices.size(); ++shown) {
        // The earlier notices are set again with the same text on each pass, so a pass adds one
        // notice to those already shown.
        ui::SetNotice(ui::Notice::Print, notices[0].toStdString());
        if (shown > 1) ui::SetNotice(ui::Notice::Sound, notices[1].toStdString());
        if (shown > 2) ui::SetNotice(ui::Notice::TableImage, notices[2].toStdString());
        // Each notice has a line of its own, in the order print, sound, table image.
        EXPECT_EQ(text->Shown(), notices.mid(0, shown).join('\n'));
        const QFontMetrics metrics(text->Body()->font());
        // The font may shrink as lines are added, but not below 9 pixels.
        EXPECT_GE(text->Body()->font().pixelSize(), 9) << shown;
        // The lines share the control's fixed height: with three notices, each may take up to a
        // third of it.
        EXPECT_LE(metrics.lineSpacing() * shown, line.height) << shown;
        // The width is checked for each notice on its own, as a line that is too long would be cut
        // or wrapped even when the height is enough.
        for (const QString& notice : notices.mid(0, shown))
            EXPECT_LE(metrics.horizontalAdvance(notice), text->Body()->contentsRect().width())
                << notice.toStdString();
        const QImage image = text->Body()->grab().toImage();
        EXPECT_EQ(image.pixelColor(1, image.height() / 2), ui::qt::Look::LampOn("red"));
    }
    // With the three notices cleared the line must be empty again, with no blank lines left where
    // they stood.
    for (ui::Notice n : {ui::Notice::Print, ui::Notice::Sound, ui::Notice::TableImage})
        ui::ClearNotice(n);
    EXPECT_EQ(text->Shown(), "");
}

}  // namespace
