#include "ui/qt/ChartControl.h"

#include <QBoxLayout>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>

#include "ui/Engine.h"
#include "ui/qt/Look.h"
#include "ui/qt/ModelText.h"

namespace ui::qt {
namespace {

constexpr int kTimeLabels = 6;  // labels across one screen
constexpr qint64 kAssumedPeriodMs = 1000;

QColor TraceColour(const ControlDef& d, std::size_t i) {
    static const QColor fallback[] = {Qt::black, QColor(0x1f, 0x5f, 0xbf), Qt::gray,
                                      QColor(0xc0, 0x20, 0x20), QColor(0x20, 0x80, 0x30)};
    if (i < d.trace_colors.size()) {
        QColor c(QString::fromStdString(d.trace_colors[i]));
        if (c.isValid()) return c;
    }
    return fallback[i % std::size(fallback)];
}

qint64 NowMs() { return Engine::Get().GetClock().WallNow() / 1000; }

}  // namespace

ChartControl::ChartControl(const Panel& panel, const Control& control, QWidget* parent)
    : ControlWidget(panel, control, parent),
      chart_(new QChart),
      // Given the chart at once: a view made without one makes its own, which
      // setChart() would only release.
      view_(new QChartView(chart_, this)),
      time_axis_(new QCategoryAxis),
      value_axis_(new QValueAxis) {
    const ControlDef& d = Def();
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->setTheme(QChart::ChartThemeLight);
    chart_->setBackgroundBrush(Look::FrameFill());
    chart_->setPlotAreaBackgroundBrush(QColor(0xfa, 0xfa, 0xf8));
    chart_->setPlotAreaBackgroundVisible(true);
    chart_->setTitle(FromModelText(d.label));
    chart_->setTitleFont(Look::Sized(15, true));
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->legend()->setFont(Look::Sized(13));

    value_axis_->setRange(d.ymin, d.ymax);
    value_axis_->setLabelFormat("%.0f");
    value_axis_->setTickCount(6);
    value_axis_->setMinorTickCount(1);
    value_axis_->setLabelsFont(Look::Sized(12));
    time_axis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    time_axis_->setLabelsFont(Look::Sized(12));
    time_axis_->setGridLineVisible(true);
    chart_->addAxis(time_axis_, Qt::AlignBottom);
    chart_->addAxis(value_axis_, Qt::AlignLeft);

    for (int i = 0; i < d.traces; ++i) {
        const auto index = static_cast<std::size_t>(i);
        auto* s = new QLineSeries;
        s->setName(index < d.trace_names.size() ? FromModelText(d.trace_names[index])
                                                : QStringLiteral("Trace %1").arg(i + 1));
        s->setPen(QPen(TraceColour(d, index), i == 0 ? 2.5 : 1.8));
        chart_->addSeries(s);
        s->attachAxis(time_axis_);
        s->attachAxis(value_axis_);
        series_.push_back(s);
    }
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    Redraw();
}

QWidget* ChartControl::Body() { return view_; }

void ChartControl::Plotted() {
    times_.push_back(NowMs());
    const auto history = static_cast<std::size_t>(std::max(1, Def().history));
    while (times_.size() > history) times_.pop_front();
    if (isVisible())
        Redraw();
    else
        stale_ = true;  // drawn when the window is next shown
}

void ChartControl::showEvent(QShowEvent* event) {
    ControlWidget::showEvent(event);
    if (stale_) Redraw();
}

QDateTime ChartControl::TimeOf(std::size_t back) const {
    // Points plotted before this widget saw them get times one period apart.
    if (back < times_.size())
        return QDateTime::fromMSecsSinceEpoch(times_[times_.size() - 1 - back]);
    const qint64 oldest = times_.empty() ? NowMs() : times_.front();
    const auto missing = static_cast<qint64>(back - times_.size() + 1);
    return QDateTime::fromMSecsSinceEpoch(oldest - missing * kAssumedPeriodMs);
}

void ChartControl::Redraw() {
    stale_ = false;
    const ControlDef& d = Def();
    const StripChartState& state = Model().chart;
    const std::size_t held = state.traces.empty() ? 0 : state.traces.front().size();
    const auto screen = static_cast<std::size_t>(std::max(2, d.points_per_screen));
    const std::size_t shown = std::min(held, screen);
    // x is the point's number since load: the newest is total_points - 1.
    const qint64 newest = state.total_points - 1;
    for (std::size_t i = 0; i < series_.size() && i < state.traces.size(); ++i) {
        const auto& trace = state.traces[i];
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(shown));
        for (std::size_t k = trace.size() - std::min(trace.size(), shown); k < trace.size(); ++k)
            points.append(QPointF(
                static_cast<double>(newest - static_cast<qint64>(trace.size() - 1 - k)), trace[k]));
        series_[i]->replace(points);
    }

    const qint64 right = std::max<qint64>(newest, static_cast<qint64>(screen) - 1);
    const qint64 left = right - static_cast<qint64>(screen) + 1;
    const qint64 every = std::max<qint64>(1, static_cast<qint64>(screen) / kTimeLabels);
    QStringList labels;
    QList<double> at;
    for (qint64 x = (left + every - 1) / every * every; x <= right; x += every) {
        if (x < 0 || x > newest) continue;  // no point there yet
        const QString label = TimeOf(static_cast<std::size_t>(newest - x)).toString("HH:mm:ss");
        if (labels.contains(label)) continue;
        labels.append(label);
        at.append(static_cast<double>(x));
    }
    // New labels lay the whole chart out and draw it a second time: only when they change.
    if (labels != time_axis_->categoriesLabels() || at != label_at_) {
        for (const QString& label : time_axis_->categoriesLabels()) time_axis_->remove(label);
        time_axis_->setStartValue(static_cast<double>(left));
        for (qsizetype i = 0; i < labels.size(); ++i) time_axis_->append(labels[i], at[i]);
        label_at_ = at;
    }
    time_axis_->setRange(static_cast<double>(left), static_cast<double>(right));
}

int ChartControl::ShownPoints(int trace) const {
    return static_cast<int>(series_.at(static_cast<std::size_t>(trace))->count());
}

QStringList ChartControl::TimeLabels() const { return time_axis_->categoriesLabels(); }

}  // namespace ui::qt
