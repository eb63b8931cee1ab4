#pragma once

// The strip chart: one line per trace with a legend. Points follow each other
// without gaps, as on a strip chart (a pause in plotting leaves none); a value
// that is not a number leaves a gap in its trace. The horizontal axis scrolls
// with the points and names the clock time at which they came. The chart shows
// the last screenful; the model keeps the history.
//
// Like a paper recorder it draws only what is new: the plot area is kept as an
// image that scrolls by whole pixels as points arrive (a ring: the scroll moves
// its left edge), and each new point adds one segment per trace at the right. Everything is drawn
// again only when the size changes, or when a screenful or more came while nothing was drawn (a
// hidden window). A point only asks for a repaint: drawing waits for the event
// loop, never holding up the timer callback that plotted it.

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QStaticText>
#include <QStringList>
#include <deque>

#include "ui/qt/ControlWidget.h"

namespace ui::qt {

class ChartControl : public ControlWidget {
public:
    ChartControl(const Panel& panel, const Control& control, QWidget* parent);

    void Refresh() override;
    void Plotted() override;

    // What a paint shows now, for tests: the points of trace `trace` in view,
    // the time labels, where they stand, and the plot area (widget coordinates).
    int ShownPoints(int trace) const;
    QStringList TimeLabels() const;
    QList<QRect> TimeLabelBoxes() const;
    QRect PlotArea() const { return plot_rect_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Label {
        QString text;
        QRect box;
        int column;     // of the view
        qint64 second;  // the time it names
    };
    struct CachedText {
        QString text;
        int width;
        QStaticText shown;
    };

    void Layout();
    // Brings the plot image up to the model's points.
    void CatchUp();
    // Background, grid and traces of the view's columns `from` to `to`, with
    // `total` points plotted; a part of them lies `offset` on in the image.
    void DrawColumns(int from, int to, qint64 total);
    void DrawPart(int from, int to, int offset, qint64 total);
    void DrawPlot(QPainter& p) const;
    // How far into the columns before it a point's segment can draw.
    int Reach() const;
    // Everything but the plot and the time labels, clipped to `area`.
    void DrawFrame(QPainter& p, const QRect& area);
    QList<Label> Labels(qint64 total) const;
    const CachedText& Text(qint64 second) const;

    // Absolute image column of point `n` (numbered from load), and the
    // absolute column at the image's left edge with `total` points plotted.
    qint64 Column(qint64 n) const;
    qint64 LeftColumn(qint64 total) const;
    // The oldest point in view with `total` points plotted.
    qint64 FirstInView(qint64 total) const;
    double Row(double value) const;
    qint64 Screen() const;

    QRect plot_rect_;                          // where the plot image stands
    QRect labels_rect_;                        // the strip of time labels under it
    QImage plot_;                              // the plot area, device pixels
    int head_ = 0;                             // the image column at the plot's left edge
    qint64 drawn_ = -1;                        // points the image shows; -1: none drawn yet
    qint64 every_ = 100;                       // points between time labels
    mutable QHash<qint64, CachedText> texts_;  // time labels by the second they name
    std::deque<qint64> times_;  // ms since the epoch of the newest points, newest last
};

}  // namespace ui::qt
