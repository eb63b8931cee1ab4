#pragma once

// The page layout of a print job: the texts of its print calls in order, each
// starting a line, decoded from Windows-1252, in a fixed-pitch font.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "ui/Services.h"

namespace ui::qt {

class PrintDocument {
public:
    explicit PrintDocument(const PrintJob& job);

    const QStringList& Lines() const { return lines_; }
    // The job laid out as a PDF; empty when it could not be.
    QByteArray Pdf(const QString& title) const;

private:
    QStringList lines_;
};

}  // namespace ui::qt
