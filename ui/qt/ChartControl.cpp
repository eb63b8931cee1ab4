#include "ui/qt/ChartControl.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QStaticText>
#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/Engine.h"
#include "ui/qt/Look.h"
#include "ui/qt/ModelText.h"

namespace ui::qt {
namespace {

constexpr int kMostTimeLabels = 6;  // across one screen
constexpr qint64 kPeriodMs = 1000;  // the pace points are taken to come at
constexpr int kValueLabels = 6;     // on the value axis, a minor grid line between two
constexpr int kMargin = 4;          // around the chart's background
constexpr int kTick = 4;            // length of a time label's tick

const QColor kPlotFill(0xfa, 0xfa, 0xf8);
const QColor kGrid(0xd6, 0xd6, 0xd2);
const QColor kMinorGrid(0xec, 0xec, 0xe8);

QColor TraceColour(const ControlDef& d, std::size_t i) {
    static const QColor fallback[] = {Qt::black, QColor(0x1f, 0x5f, 0xbf), Qt::gray,
                                      QColor(0xc0, 0x20, 0x20), QColor(0x20, 0x80, 0x30)};
    if (i < d.trace_colors.size()) {
        QColor c(QString::fromStdString(d.trace_colors[i]));
        if (c.isValid()) return c;
    }
    return fallback[i % std::size(fallback)];
}

QString TraceName(const ControlDef& d, std::size_t i) {
    return i < d.trace_names.size() ? FromModelText(d.trace_names[i])
                                    : QStringLiteral("Trace %1").arg(i + 1);
}

double PenWidth(std::size_t trace) { return trace == 0 ? 2.5 : 1.8; }

QFont TitleFont() { return Look::Sized(15, true); }
QFont AxisFont() { return Look::Sized(12); }
QFont LegendFont() { return Look::Sized(13); }

double ValueAt(const ControlDef& d, double step) {
    return d.ymin + (d.ymax - d.ymin) * step / (kValueLabels - 1);
}

QString ValueText(double v) { return QString::asprintf("%.0f", v); }

qint64 NowMs() { return EpochMillis(Engine::Get().GetClock().WallNow()); }

}  // namespace

ChartControl::ChartControl(const Panel& panel, const Control& control, QWidget* parent)
    : ControlWidget(panel, control, parent) {
    // Every pixel is painted here: a repaint of the plot asks nothing of the panel under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Layout();
}

void ChartControl::Refresh() {
    drawn_ = -1;
    update();
}

void ChartControl::Plotted() {
    times_.push_back(NowMs());
    while (times_.size() > static_cast<std::size_t>(Screen()) + 1) times_.pop_front();
    // Drawn when the loop is idle; when hidden, once shown.
    update(plot_rect_);
    update(labels_rect_);
}

void ChartControl::resizeEvent(QResizeEvent* event) {
    ControlWidget::resizeEvent(event);
    Layout();
}

qint64 ChartControl::Screen() const { return std::max(2, Def().points_per_screen); }

qint64 ChartControl::Column(qint64 n) const { return n * (plot_.width() - 1) / (Screen() - 1); }

qint64 ChartControl::FirstInView(qint64 total) const {
    return std::max(total - 1, Screen() - 1) - Screen() + 1;
}

qint64 ChartControl::LeftColumn(qint64 total) const {
    return Column(std::max(total - 1, Screen() - 1)) - (plot_.width() - 1);
}

double ChartControl::Row(double value) const {
    const ControlDef& d = Def();
    const double span = d.ymax != d.ymin ? d.ymax - d.ymin : 1.0;
    const double h = plot_.height();
    // Far outside the range is only far outside: no coordinates the painter chokes on.
    return std::clamp((d.ymax - value) / span * (h - 1.0) + 0.5, -h, 2.0 * h);
}

void ChartControl::Layout() {
    const ControlDef& d = Def();
    const QFontMetrics title(TitleFont()), axis(AxisFont()), legend(LegendFont());
    const QRect chart = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int labelWidth = axis.horizontalAdvance(QStringLiteral("00:00:00")) + 2;
    int valueWidth = 0;
    for (int i = 0; i < kValueLabels; ++i)
        valueWidth = std::max(valueWidth, axis.horizontalAdvance(ValueText(ValueAt(d, i))));
    const int strip = kTick + 1 + axis.height() + 2;
    const int top = chart.top() + 6 + (d.label.empty() ? 0 : title.height() + 4);
    const int bottom = chart.bottom() - 6 - legend.height() - 6 - strip;
    // Room for half a time label on each side: the labels at the ends show whole.
    const int left = chart.left() + 6 + std::max(valueWidth + 6, labelWidth / 2);
    const int right = chart.right() - 6 - labelWidth / 2;
    plot_rect_ = QRect(QPoint(left, top), QPoint(right, bottom));
    labels_rect_ = QRect(chart.left(), bottom + 1, chart.width(), strip);

    const int labels =
        std::clamp(plot_rect_.width() / std::max(1, labelWidth * 3 / 2), 1, kMostTimeLabels);
    every_ = (Screen() + labels - 1) / labels;
    const qreal dpr = devicePixelRatioF();
    const QSize size(qRound(plot_rect_.width() * dpr), qRound(plot_rect_.height() * dpr));
    plot_ = size.width() >= 2 && size.height() >= 2 ? QImage(size, QImage::Format_RGB32) : QImage();
    drawn_ = -1;
}

void ChartControl::CatchUp() {
    if (plot_.isNull()) return;
    const qint64 total = Model().chart.total_points;
    const int width = plot_.width();
    const qint64 left = LeftColumn(total);
    if (drawn_ < 1 || total < drawn_ || total - drawn_ >= Screen() ||
        left - LeftColumn(drawn_) >= width) {
        head_ = 0;
        drawn_ = total;
        DrawColumns(0, width - 1, total);
        return;
    }
    if (total == drawn_) return;
    // The image is a ring: scrolling moves where its left edge is, not its pixels.
    head_ = static_cast<int>((head_ + left - LeftColumn(drawn_)) % width);
    // The new columns, and a few before them where the new segments join the old.
    const qint64 from = Column(drawn_ - 1) - left + 1 - Reach();
    drawn_ = total;
    // Up to the end cap of the newest point, which stands inside the image
    // until the first screen is full.
    DrawColumns(static_cast<int>(std::max<qint64>(from, 0)),
                static_cast<int>(std::min<qint64>(Column(total - 1) - left + Reach(), width - 1)),
                total);
}

int ChartControl::Reach() const {
    // Half the widest pen and the antialiased edge.
    return static_cast<int>(std::ceil((PenWidth(0) / 2.0 + 1.5) * devicePixelRatioF()));
}

void ChartControl::DrawColumns(int from, int to, qint64 total) {
    from = std::max(from, 0);
    to = std::min(to, plot_.width() - 1);
    if (from > to) return;
    // Columns of the view from the head on, then those that wrap to the image's start.
    const int split = plot_.width() - head_;
    if (from < split) DrawPart(from, std::min(to, split - 1), head_, total);
    if (to >= split) DrawPart(std::max(from, split), to, head_ - plot_.width(), total);
}

void ChartControl::DrawPart(int from, int to, int offset, qint64 total) {
    const ControlDef& d = Def();
    const int width = to - from + 1, height = plot_.height();
    QPainter p(&plot_);
    p.translate(offset, 0);  // whole pixels: the same pixels wherever the head is
    p.fillRect(QRect(from, 0, width, height), kPlotFill);
    const auto row = [&](double value) { return static_cast<int>(std::floor(Row(value))); };
    for (int i = 0; i + 1 < kValueLabels; ++i)
        p.fillRect(QRect(from, row(ValueAt(d, i + 0.5)), width, 1), kMinorGrid);
    for (int i = 0; i < kValueLabels; ++i)
        p.fillRect(QRect(from, row(ValueAt(d, i)), width, 1), kGrid);
    const qint64 newest = total - 1, left = LeftColumn(total);
    const qint64 first = FirstInView(total);
    for (qint64 x = (first + every_ - 1) / every_ * every_; x <= newest; x += every_) {
        const qint64 c = Column(x) - left;  // a vertical line under each time label
        if (c >= from && c <= to) p.fillRect(QRect(static_cast<int>(c), 0, 1, height), kGrid);
    }

    // The traces over these columns, each one path from the last point whose
    // stroke cannot reach them: every column is drawn once, on a clean
    // background, the same pixels whether the points came one by one or at once.
    const StripChartState& state = Model().chart;
    if (total <= 0 || state.traces.empty()) return;
    const qint64 reachFrom = left + from - Reach();
    qint64 k = std::max<qint64>(0, reachFrom) * (Screen() - 1) / (plot_.width() - 1);
    while (k > 0 && Column(k - 1) >= reachFrom) --k;
    while (k < newest && Column(k) < reachFrom) ++k;
    p.setClipRect(QRect(from, 0, width, height));
    p.setRenderHint(QPainter::Antialiasing);
    const qreal dpr = devicePixelRatioF();
    QPolygonF run;
    const auto flush = [&] {
        if (run.size() > 1)
            p.drawPolyline(run);
        else if (run.size() == 1)
            p.drawPoint(run.front());  // a point between gaps
        run.clear();
    };
    for (std::size_t i = 0; i < state.traces.size(); ++i) {
        const auto& trace = state.traces[i];
        const qint64 held = total - static_cast<qint64>(trace.size());
        p.setPen(
            QPen(TraceColour(d, i), PenWidth(i) * dpr, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (qint64 n = std::max(k - 1, held); n <= newest; ++n) {
            const double v = trace[static_cast<std::size_t>(n - held)];
            if (!std::isfinite(v)) {
                flush();  // a gap
                continue;
            }
            run.append(QPointF(static_cast<double>(Column(n) - left) + 0.5, Row(v)));
        }
        flush();
    }
}

QList<ChartControl::Label> ChartControl::Labels(qint64 total) const {
    QList<Label> labels;
    if (plot_.isNull() || total <= 0) return labels;
    const QFontMetrics fm(AxisFont());
    const qint64 newest = total - 1, left = LeftColumn(total);
    const qint64 first = FirstInView(total);
    const qreal dpr = devicePixelRatioF();
    // The time each point came, walking back from the newest. Points that came
    // together (a screenful given at once) are taken one period apart.
    const auto came = [&](qint64 k) -> std::optional<qint64> {
        const qint64 index = static_cast<qint64>(times_.size()) - 1 - (newest - k);
        if (index < 0) return std::nullopt;
        return times_[static_cast<std::size_t>(index)];
    };
    qint64 k = newest;
    qint64 time = came(newest).value_or(NowMs());
    for (qint64 x = newest / every_ * every_; x >= first; x -= every_) {
        for (; k > x; --k) {
            const std::optional<qint64> c = came(k - 1);
            time = c && *c <= time - kPeriodMs / 2 ? *c : time - kPeriodMs;
        }
        const CachedText& text = Text(time / 1000);
        const int column = static_cast<int>(Column(x) - left);
        const double centre = plot_rect_.left() + (column + 0.5) / dpr;
        QRect box(qRound(centre - text.width / 2.0), labels_rect_.top() + kTick + 1, text.width,
                  fm.height());
        if (box.right() > labels_rect_.right()) box.moveRight(labels_rect_.right());
        if (box.left() < labels_rect_.left()) box.moveLeft(labels_rect_.left());
        labels.prepend({text.text, box, column, time / 1000});
    }
    return labels;
}

const ChartControl::CachedText& ChartControl::Text(qint64 second) const {
    // A label stands for a hundred points: made once, not on every paint.
    if (texts_.size() > 64) texts_.clear();
    auto it = texts_.find(second);
    if (it == texts_.end()) {
        const QString text = QDateTime::fromSecsSinceEpoch(second).toString("HH:mm:ss");
        QStaticText shown(text);
        shown.setTextFormat(Qt::PlainText);
        shown.prepare(QTransform(), AxisFont());
        it = texts_.insert(second,
                           {text, QFontMetrics(AxisFont()).horizontalAdvance(text) + 2, shown});
    }
    return *it;
}

void ChartControl::DrawFrame(QPainter& p, const QRect& area) {
    const ControlDef& d = Def();
    p.setClipRect(area);
    p.fillRect(area, palette().color(QPalette::Window));
    const QRect chart = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Look::FrameFill());
    p.drawRoundedRect(chart, 5, 5);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Look::Text());
    const QRect title(chart.left(), chart.top() + 6, chart.width(), plot_rect_.top() - chart.top());
    if (!d.label.empty() && title.intersects(area)) {
        p.setFont(TitleFont());
        p.drawText(title, Qt::AlignHCenter | Qt::AlignTop, FromModelText(d.label));
    }
    p.setFont(AxisFont());
    const QFontMetrics axis(AxisFont());
    for (int i = 0; i < kValueLabels; ++i) {
        const double y =
            plot_rect_.top() +
            (plot_.isNull() ? 0.0 : std::floor(Row(ValueAt(d, i))) / devicePixelRatioF());
        const QRect box(chart.left(), qRound(y) - axis.height() / 2,
                        plot_rect_.left() - 6 - chart.left(), axis.height());
        if (box.intersects(area))
            p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, ValueText(ValueAt(d, i)));
    }
    p.setPen(Look::FrameLine());
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot_rect_.adjusted(-1, -1, 0, 0));

    // The legend, centred under the time labels.
    const QFontMetrics fm(LegendFont());
    const int y = labels_rect_.bottom() + 6;
    if (y > area.bottom()) return;
    const int box = fm.height() / 2 + 2, gap = 16;
    int width = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(d.traces); ++i)
        width += (i > 0 ? gap : 0) + box + 5 + fm.horizontalAdvance(TraceName(d, i));
    int x = chart.center().x() - width / 2;
    p.setFont(LegendFont());
    for (std::size_t i = 0; i < static_cast<std::size_t>(d.traces); ++i) {
        const QString name = TraceName(d, i);
        const QRect marker(x, y + (fm.height() - box) / 2, box, box);
        p.fillRect(marker, TraceColour(d, i));
        p.setPen(Look::FrameLine());
        p.drawRect(marker.adjusted(0, 0, -1, -1));
        p.setPen(Look::Text());
        p.drawText(QRect(x + box + 5, y, fm.horizontalAdvance(name) + 2, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, name);
        x += box + 5 + fm.horizontalAdvance(name) + gap;
    }
}

void ChartControl::paintEvent(QPaintEvent* event) {
    CatchUp();
    QPainter p(this);
    // A new point repaints the plot and the labels; anything more (shown,
    // resized) is a whole paint. The band of the labels holds the lowest
    // value label's foot and the plot's edge too: drawn again as a whole
    // paint draws them.
    p.save();
    DrawFrame(p, plot_rect_.united(labels_rect_).contains(event->rect()) ? labels_rect_ : rect());
    p.restore();
    if (!plot_.isNull()) DrawPlot(p);
    const qreal dpr = devicePixelRatioF();
    p.setFont(AxisFont());
    for (const Label& label : Labels(drawn_)) {
        const double x = plot_rect_.left() + (label.column + 0.5) / dpr;
        p.setPen(Look::FrameLine());
        p.drawLine(QPointF(x, labels_rect_.top()), QPointF(x, labels_rect_.top() + kTick));
        p.setPen(Look::Text());
        p.drawStaticText(label.box.topLeft() + QPoint(1, 0), Text(label.second).shown);
    }
}

void ChartControl::DrawPlot(QPainter& p) const {
    // In bands: the raster engine hands a tall blit to its thread pool, whose
    // wake-ups cost more than the copy.
    constexpr int kBand = 64;
    const qreal dpr = devicePixelRatioF();
    const int width = plot_.width(), split = width - head_;
    for (int y = 0; y < plot_.height(); y += kBand) {
        const int rows = std::min(kBand, plot_.height() - y);
        const auto piece = [&](int view, int image, int columns) {
            if (columns <= 0) return;
            p.drawImage(QRectF(plot_rect_.left() + view / dpr, plot_rect_.top() + y / dpr,
                               columns / dpr, rows / dpr),
                        plot_, QRectF(image, y, columns, rows));
        };
        piece(0, head_, split);
        piece(split, 0, head_);
    }
}

int ChartControl::ShownPoints(int trace) const {
    const StripChartState& state = Model().chart;
    if (trace < 0 || static_cast<std::size_t>(trace) >= state.traces.size()) return 0;
    const qint64 total = state.total_points;
    const qint64 held = static_cast<qint64>(state.traces[static_cast<std::size_t>(trace)].size());
    if (total <= 0 || held == 0) return 0;
    return static_cast<int>(total - std::max(FirstInView(total), total - held));
}

QStringList ChartControl::TimeLabels() const {
    QStringList texts;
    for (const Label& label : Labels(Model().chart.total_points)) texts.append(label.text);
    return texts;
}

QList<QRect> ChartControl::TimeLabelBoxes() const {
    QList<QRect> boxes;
    for (const Label& label : Labels(Model().chart.total_points)) boxes.append(label.box);
    return boxes;
}

}  // namespace ui::qt
