#pragma once

// The strip chart: one line per trace with a legend. Points follow each other
// without gaps, as on a strip chart (a pause in plotting leaves none); the
// horizontal axis scrolls with the points and names the clock time at which
// they came. The chart shows the last screenful; the model keeps the history.

#include <QDateTime>
#include <deque>
#include <vector>

#include "ui/qt/ControlWidget.h"

class QCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace ui::qt {

class ChartControl : public ControlWidget {
public:
    ChartControl(const Panel& panel, const Control& control, QWidget* parent);

    void Refresh() override { Redraw(); }
    void Plotted() override;
    QWidget* Body() override;
    // What is drawn now, for tests: points of trace `trace` and the axis labels.
    int ShownPoints(int trace) const;
    QStringList TimeLabels() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Redraw();
    // Clock time of the point `back` places before the newest.
    QDateTime TimeOf(std::size_t back) const;

    QChart* chart_;
    QChartView* view_;
    std::vector<QLineSeries*> series_;
    QCategoryAxis* time_axis_;
    QValueAxis* value_axis_;
    QList<double> label_at_;    // where the time labels stand
    std::deque<qint64> times_;  // ms since the epoch of the newest points, newest last
    bool stale_ = false;
};

}  // namespace ui::qt
