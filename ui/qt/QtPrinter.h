#pragma once

// Printing: each print job is laid out as one PDF in the spool folder and
// handed to the default CUPS printer with `lp`, which runs beside the loop and
// never stalls it. With no printer, or when CUPS refuses or does not answer,
// the PDF stays in the spool folder and the console and the main panel's
// notice say so: no record is lost. A PDF that cannot be written whole (a full
// disk) is removed, and said to be lost. A job that CUPS took is removed from
// the spool, and the notice goes.

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <vector>

#include "ui/Services.h"

class QProcess;

namespace ui::qt {

class QtPrinter final : public QObject, public PrintService {
public:
    // `spool`: the folder for the PDFs, made when needed.
    explicit QtPrinter(QString spool = QStringLiteral("spool"));
    ~QtPrinter() override;

    void Submit(PrintJob job) override;

    // Jobs handed to `lp` whose answer has not come yet.
    int Pending() const { return static_cast<int>(running_.size()); }
    // Waits (running the loop's events) until nothing is pending or `limit` passed.
    void WaitIdle(std::chrono::milliseconds limit);

    // The printer name, or empty when there is none (default: Qt's default printer).
    void SetPrinterLookup(std::function<QString()> lookup) { lookup_ = std::move(lookup); }
    static constexpr std::chrono::seconds kAnswerLimit{30};

private:
    QString NextSpoolPath() const;
    void Send(const QString& printer, const QString& pdf);
    // The notice of a job kept in the spool folder as `pdf`, not printed for `why`.
    static void Kept(const QString& why, const QString& pdf);

    QString spool_;
    std::function<QString()> lookup_;
    std::vector<QProcess*> running_;
    mutable int counter_ = 0;
};

}  // namespace ui::qt
