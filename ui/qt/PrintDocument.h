#pragma once

// The page layout of a print job: the texts of its print calls in order, each
// starting a line, decoded from Windows-1252, in a fixed-pitch font.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "ui/Services.h"

class QFile;

namespace ui::qt {

class PrintDocument {
public:
    explicit PrintDocument(const PrintJob& job);

    const QStringList& Lines() const { return lines_; }
    // The job laid out as a PDF; empty when it could not be.
    QByteArray Pdf(const QString& title) const;
    // Writes the job as a PDF into `file`, open for writing, and closes it.
    // Empty when every byte is in the file, else what went wrong (opened
    // unbuffered, a full disk is named as such).
    QString WritePdf(QFile& file, const QString& title) const;

private:
    QStringList lines_;
};

}  // namespace ui::qt
