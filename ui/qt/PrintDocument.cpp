#include "ui/qt/PrintDocument.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "ui/qt/ModelText.h"

namespace ui::qt {
namespace {

constexpr qreal kLargestPoints = 10.0;
constexpr qreal kSmallestPoints = 6.0;

QString ExpandTabs(const QString& line) {
    QString out;
    for (QChar c : line) {
        // Pads to the next multiple of 8 columns: after 3 characters a tab adds 5 spaces, after 8
        // it adds 8.
        if (c == '\t')
            out += QString(8 - out.size() % 8, ' ');
        else if (c != '\r' && c != '\f')
            out += c;
    }
    return out;
}

}  // namespace

PrintDocument::PrintDocument(const PrintJob& job) {
    for (const std::string& text : job.texts) {
        QStringList parts = FromWindows1252(text).split('\n');
        // "a\n" gives one line, not two, while an empty text keeps its single empty part and
        // prints as a blank line.
        if (parts.size() > 1 && parts.back().isEmpty()) parts.removeLast();  // the closing newline
        for (const QString& part : parts) lines_ << ExpandTabs(part);
    }
}

QByteArray PrintDocument::Pdf(const QString& title) const {
    // Laid out in memory: what reaches the file is then written and checked
    // as a whole, so a full disk cannot pass for a saved report.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QPdfWriter printer(&buffer);
    printer.setResolution(1200);
    printer.setTitle(title);
    printer.setCreator("Quelmara");
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);

    QPainter painter;
    if (!painter.begin(&printer)) return {};
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The largest size up to 10 pt at which the longest line fits the width.
    qsizetype longest = 1;
    for (const QString& line : lines_) longest = std::max(longest, line.size());
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(kLargestPoints);
    painter.setFont(font);
    const qreal wide =
        QFontMetricsF(painter.font(), &printer).horizontalAdvance(QString(longest, 'M'));
    if (wide > page.width()) {
        font.setPointSizeF(std::max(kSmallestPoints, kLargestPoints * page.width() / wide));
        painter.setFont(font);
    }
    const QFontMetricsF fm(painter.font(), &printer);
    const qreal step = fm.lineSpacing();
    // A line still too wide at the smallest size goes on in the next line.
    const auto fits = std::max<qsizetype>(
        1, static_cast<qsizetype>(page.width() / std::max(1.0, fm.horizontalAdvance('M'))));
    QStringList wrapped;
    for (const QString& line : lines_) {
        if (line.isEmpty()) wrapped << line;
        for (qsizetype at = 0; at < line.size(); at += fits) wrapped << line.mid(at, fits);
    }
    qreal y = fm.ascent();
    for (const QString& line : wrapped) {
        if (y + fm.descent() > page.height()) {
            printer.newPage();  // a long job goes on, nothing is cut
            y = fm.ascent();
        }
        painter.drawText(QPointF(0, y), line);
        y += step;
    }
    if (!painter.end()) return {};
    return bytes;
}

}  // namespace ui::qt
