// The strip chart as drawn: a point repaints only when the loop is idle and
// changes only the newest columns beside the scroll; a resize draws the whole
// history again; a value that is not a number is a gap; the time labels stand
// across the axis and show whole.

#include <QImage>
#include <QScreen>
#include <cmath>
#include <functional>
#include <limits>

#include "tests/qt/QtFixture.h"
#include "ui/qt/ChartControl.h"

namespace {

using namespace qt_testing;

constexpr int kChart = 2;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string ChartPanel(int width, int height, int screen) {
    testing_support::TomlBuilder file;
    AddTestPanel(file);
    AddTestControl(file, "P_CHART", kChart, "stripchart", "double", 10, 10, width, height)
        .Set("label", "Tank")
        .Set("traces", 2)
        .Set("trace_colors", toml::array{"black", "blue"})
        .Set("ymin", 0.0)
        .Set("ymax", 100.0)
        .Set("points_per_screen", screen)
        .Set("history", 3 * screen);
    return file.Text();
}

class ChartTest : public QtFixture {
protected:
    int Load(int width = 400, int height = 260, int screen = 60) {
        return LoadText(ChartPanel(width, height, screen));
    }
    ui::qt::ChartControl* Chart(int panel) { return Widget<ui::qt::ChartControl>(panel, kChart); }

    // `count` points, a second apart, trace 1 from `value(k)` and trace 2 at 75;
    // each painted as it comes when `paintEach`.
    void Plot(int panel, int count, const std::function<double(int)>& value,
              bool paintEach = false) {
        for (int i = 0; i < count; ++i) {
            const double v[2] = {value(plotted_), 75.0};
            ++plotted_;
            ASSERT_EQ(ui::PlotStripChart(panel, kChart, v, 2, 0, 0, ui::VAL_DOUBLE), 0);
            clock.Set(clock.WallNow() + std::chrono::seconds(1));
            if (paintEach) QApplication::processEvents();
        }
    }

    static QImage Grab(ui::qt::ChartControl* chart) {
        return chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    int plotted_ = 0;
};

double Wave(int k) { return 50.0 + 30.0 * std::sin(k * 0.3); }

bool Dark(QRgb c) { return qGray(c) < 110; }

TEST_F(ChartTest, APointOnlyAsksForARepaintThatComesWhenTheLoopIsIdle) {
    const int panel = Load();
    ShowActive(panel);
    QApplication::processEvents();
    int paints = 0;
    struct Counter : QObject {
        int* n;
        explicit Counter(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            *n += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter(&paints);
    Chart(panel)->installEventFilter(&counter);
    Plot(panel, 3, Wave);
    EXPECT_EQ(paints, 0);  // nothing drawn while the callback runs
    QApplication::processEvents();
    EXPECT_EQ(paints, 1);  // three points, one paint
}

TEST_F(ChartTest, ANewPointChangesOnlyTheNewestColumnsBesideTheScroll) {
    const int panel = Load();
    ShowActive(panel);
    ui::qt::ChartControl* chart = Chart(panel);
    Plot(panel, 100, Wave, true);  // past a screenful: the chart scrolls
    const QImage before = Grab(chart);
    Plot(panel, 1, Wave, true);
    const QImage after = Grab(chart);
    const QRect plot = chart->PlotArea();
    const QRect labels(plot.left() - 40, plot.bottom() + 1, plot.width() + 80, 24);
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (plot.contains(x, y) || labels.contains(x, y)) continue;
            ASSERT_EQ(after.pixel(x, y), before.pixel(x, y))
                << "outside the plot at " << x << "," << y;
        }
    }
    // The plot moved left by one point's step; only the last few columns are new.
    const double step = (plot.width() - 1) / 59.0;
    const auto shiftedFrom = [&](int shift) {
        int unchanged = 0;
        for (int x = plot.left(); x + shift <= plot.right(); ++x) {
            bool same = true;
            for (int y = plot.top(); y <= plot.bottom() && same; ++y)
                same = after.pixel(x, y) == before.pixel(x + shift, y);
            if (!same) break;
            ++unchanged;
        }
        return unchanged;
    };
    int best = 0, shift = 0;
    for (int s = 1; s <= 12; ++s)
        if (const int u = shiftedFrom(s); u > best) best = u, shift = s;
    EXPECT_NEAR(shift, step, 1.0);
    const int changed = plot.width() - best;
    EXPECT_GE(changed, shift);      // the new point's columns, and
    EXPECT_LE(changed, shift + 5);  // a few where its segment joins the old
}

TEST_F(ChartTest, AResizeDrawsTheWholeHistoryAsPointByPointAtThatSize) {
    const int resized = Load(), grown = Load();
    ShowActive(resized);
    ShowActive(grown);
    Chart(grown)->resize(560, 320);
    QApplication::processEvents();
    const ui::WallTime start = clock.WallNow();
    Plot(resized, 90, Wave, true);
    plotted_ = 0;
    clock.Set(start);
    Plot(grown, 90, Wave, true);
    Chart(resized)->resize(560, 320);
    const QImage a = Grab(Chart(resized)), b = Grab(Chart(grown));
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b);
    // Trace 2 stands at 75 from the left edge of the plot to the right.
    const QRect plot = Chart(resized)->PlotArea();
    const int row = plot.top() + static_cast<int>(std::lround(0.25 * (plot.height() - 1)));
    for (int x = plot.left(); x <= plot.right(); ++x) {
        const QRgb c = a.pixel(x, row);
        EXPECT_TRUE(qBlue(c) > 150 && qRed(c) < 120) << "column " << x;
    }
}

// What the screen shows after points painted one by one is what a whole paint
// draws: before the first screen is full, where the newest point's end cap
// stands inside the plot, and after it, with the time labels under the value
// axis's foot.
TEST_F(ChartTest, PointByPointTheScreenShowsWhatAWholePaintDraws) {
    for (const int points : {2, 25, 59, 61, 100}) {
        const int panel = Load();
        ShowActive(panel);
        ui::qt::ChartControl* chart = Chart(panel);
        // From the window's backing store: a grab of the widget would paint it whole.
        const auto onScreen = [&] {
            QWidget* window = chart->window();
            const QRect at(chart->mapTo(window, QPoint(0, 0)), chart->size());
            return window->screen()
                ->grabWindow(window->winId(), at.x(), at.y(), at.width(), at.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        plotted_ = 0;
        Plot(panel, points, Wave, true);
        const QImage byPoints = onScreen();
        ASSERT_EQ(byPoints.size(), chart->size());
        chart->Refresh();
        chart->repaint();
        const QImage whole = onScreen();
        int differ = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                differ += whole.pixel(x, y) != byPoints.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0) << "pixels apart after " << points << " points";
        ui::HidePanel(panel);
    }
}

// Points that came while the window was closed are drawn when it is shown
// again: a few at once scroll as one, a screenful or more draws it all.
TEST_F(ChartTest, PointsThatCameWhileHiddenAreDrawnWhenShownAsPointByPoint) {
    for (const int whileHidden : {25, 130}) {
        const int hidden = Load(), seen = Load();
        ShowActive(hidden);
        ShowActive(seen);
        const ui::WallTime start = clock.WallNow();
        plotted_ = 0;
        Plot(hidden, 70, Wave, true);
        ui::HidePanel(hidden);
        Plot(hidden, whileHidden, Wave, true);
        ShowActive(hidden);
        plotted_ = 0;
        clock.Set(start);
        Plot(seen, 70 + whileHidden, Wave, true);
        EXPECT_TRUE(Grab(Chart(hidden)) == Grab(Chart(seen))) << whileHidden << " points hidden";
        ui::HidePanel(hidden);
        ui::HidePanel(seen);
    }
}

TEST_F(ChartTest, AValueThatIsNotANumberIsAGapInItsTrace) {
    const int panel = Load();
    ShowActive(panel);
    // Trace 1 at 50, but no reading for points 20 to 29 and 40 to 44, and 42 read.
    Plot(panel, 60,
         [](int k) { return (k >= 20 && k < 30) || (k >= 40 && k < 45 && k != 42) ? kNaN : 50.0; });
    const QImage image = Grab(Chart(panel));
    const QRect plot = Chart(panel)->PlotArea();
    const int row = plot.top() + static_cast<int>(std::lround(0.5 * (plot.height() - 1)));
    std::vector<std::pair<int, int>> runs;  // dark columns along the row
    for (int x = plot.left(); x <= plot.right(); ++x) {
        if (!Dark(image.pixel(x, row))) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    ASSERT_EQ(runs.size(), 4u);  // 0-19, the dot at 42, 30-39 and 45-59
    const double step = (plot.width() - 1) / 59.0;
    const auto column = [&](int k) { return plot.left() + k * step; };
    EXPECT_NEAR(runs[0].second, column(19), 3.0);
    EXPECT_NEAR(runs[1].first, column(30), 3.0);
    EXPECT_NEAR(runs[1].second, column(39), 3.0);
    EXPECT_NEAR((runs[2].first + runs[2].second) / 2.0, column(42), 2.0);
    EXPECT_LE(runs[2].second - runs[2].first, 3);
    EXPECT_NEAR(runs[3].first, column(45), 3.0);
}

// Time labels across the axis, whole, for charts given their points one a
// second or a screenful at once, wide and narrow.
struct LabelCase {
    const char* name;
    int width, points;
    bool atOnce;
    int labels;  // at least
};

class ChartLabelTest : public ChartTest, public testing::WithParamInterface<LabelCase> {};

TEST_P(ChartLabelTest, StandAcrossTheAxisAndShowWhole) {
    const LabelCase& c = GetParam();
    const int panel = LoadText(ChartPanel(c.width, 490, 600));
    ShowActive(panel);
    ui::qt::ChartControl* chart = Chart(panel);
    if (c.atOnce) {
        for (int i = 0; i < c.points; ++i) {
            const double v[2] = {50.0, 75.0};
            ASSERT_EQ(ui::PlotStripChart(panel, kChart, v, 2, 0, 0, ui::VAL_DOUBLE), 0);
        }
    } else {
        Plot(panel, c.points, Wave);
    }
    const QStringList texts = chart->TimeLabels();
    const QList<QRect> boxes = chart->TimeLabelBoxes();
    ASSERT_GE(texts.size(), c.labels);
    const QRect plot = chart->PlotArea();
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(chart->rect().contains(boxes[i])) << texts[i].toStdString();
        if (i > 0) {
            EXPECT_LT(boxes[i - 1].right(), boxes[i].left());
            EXPECT_NE(texts[i - 1], texts[i]);
        }
    }
    if (c.points >= 600 && boxes.size() > 1) {
        // A full screen: no more room at either end than between two labels.
        const int spacing = boxes[1].center().x() - boxes[0].center().x();
        EXPECT_LE(boxes.front().center().x() - plot.left(), spacing + 1);
        EXPECT_LE(plot.right() - boxes.back().center().x(), spacing + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartLabelTest,
                         testing::Values(LabelCase{"NineMinutesOneASecond", 880, 540, false, 5},
                                         LabelCase{"AScreenfulAtOnce", 880, 600, true, 6},
                                         LabelCase{"TwoScreensAtOnce", 880, 1250, true, 6},
                                         LabelCase{"NarrowAScreenfulAtOnce", 300, 600, true, 2}),
                         [](const testing::TestParamInfo<LabelCase>& test) {
                             return test.param.name;
                         });

}  // namespace
