/*
 * Lays a print job out as a PDF in the spool folder, then has an asynchronous lp process pass it
 * to the printer. Submit returns once lp is started; the outcome comes later through signals, so
 * events must keep running, which WaitIdle does by itself. running_ holds the processes without an
 * outcome, and the finish step in Send takes each one out.
 */
#include "ui/qt/QtPrinter.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <iostream>

#include "ui/DataFile.h"
#include "ui/Engine.h"
#include "ui/qt/PrintDocument.h"

namespace ui::qt {
namespace {

void Say(const QString& text) { std::cerr << text.toLocal8Bit().constData() << std::endl; }

QString DefaultPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? QString() : info.printerName();
}

}  // namespace

QtPrinter::QtPrinter(QString spool) : spool_(std::move(spool)), lookup_(DefaultPrinter) {}

QtPrinter::~QtPrinter() {
    // The last event lines of a run must not be lost on the way out.
    WaitIdle(std::chrono::seconds(10));
    // Disconnected first: otherwise waitForFinished() would run the finished handler, which erases
    // from running_ while this loop walks it.
    for (QProcess* p : running_) {
        p->disconnect();
        p->kill();
        p->waitForFinished(1000);
        delete p;
    }
}

QString QtPrinter::NextSpoolPath() const {
    const auto wall = Engine::Get().GetClock().WallNow() / 1000;
    const QString stamp = QDateTime::fromMSecsSinceEpoch(wall).toString("yyyyMMdd-HHmmss");
    QString path;
    // The counter runs on between calls, so two jobs in the same second get different names; the
    // test skips files left by an earlier run.
    do {
        path = QDir(spool_).filePath(QStringLiteral("print-%1-%2.pdf").arg(stamp).arg(++counter_));
    } while (QFileInfo::exists(path));
    return path;
}

void QtPrinter::Submit(PrintJob job) {
    const PrintDocument document(job);
    // The reports are the plant's records: the others may neither change nor
    // read them, whatever the umask.
    if (!MakeFolders(QFile::encodeName(spool_).toStdString(), 0750)) {
        Say(QStringLiteral("Print job could not be printed: the spool folder %1 cannot be made")
                .arg(QFileInfo(spool_).absoluteFilePath()));
        return;
    }
    const QString pdf = NextSpoolPath();
    const QString where = QFileInfo(pdf).absoluteFilePath();
    // O_EXCL refuses a name that already exists, so no earlier report is overwritten, and the file
    // has its mode, 0640 less the umask, before WritePdf gets the path.
    const int made =
        ::open(QFile::encodeName(pdf).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    if (made >= 0) ::close(made);
    if (made < 0 || !document.WritePdf(pdf, QStringLiteral("Quelmara"))) {
        // Removes only a file made above: after a failed open() the name may belong to another
        // report.
        if (made >= 0) QFile::remove(pdf);
        Say(QStringLiteral("Print job could not be printed: %1 cannot be written").arg(where));
        return;
    }
    const QString printer = lookup_ ? lookup_() : QString();
    if (printer.isEmpty()) {
        Say(QStringLiteral("Print job could not be printed: no printer is available; saved as %1")
                .arg(where));
        return;
    }
    Send(printer, pdf);
}

void QtPrinter::Send(const QString& printer, const QString& pdf) {
    auto* lp = new QProcess(this);
    running_.push_back(lp);
    const QString where = QFileInfo(pdf).absoluteFilePath();
    // Reached once per process: a failed start emits errorOccurred without finished, while a
    // normal end, a crash or a kill emits finished.
    auto finish = [this, lp, printer, where](const QString& fault) {
        std::erase(running_, lp);
        lp->deleteLater();
        if (fault.isEmpty()) {
            QFile::remove(where);  // CUPS holds the job now
            return;
        }
        Say(QStringLiteral("Print job could not be printed on %1 (%2); saved as %3")
                .arg(printer, fault, where));
    };
    connect(lp, &QProcess::finished, this, [lp, finish](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0) {
            finish({});
            return;
        }
        QString why = QString::fromLocal8Bit(lp->readAllStandardError()).trimmed();
        if (lp->property("late").toBool())
            why = QStringLiteral("no answer from the print server");
        else if (why.isEmpty())
            why = QStringLiteral("lp ended with status %1").arg(code);
        finish(why);
    });
    connect(lp, &QProcess::errorOccurred, this, [lp, finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(QStringLiteral("lp cannot be run: ") + lp->errorString());
    });
    // A CUPS server that does not answer must not keep the job in limbo.
    QTimer::singleShot(kAnswerLimit, lp, [lp] {
        if (lp->state() == QProcess::NotRunning) return;
        // Set before the kill, so the finished handler can tell this end from a crash and name the
        // timeout.
        lp->setProperty("late", true);
        lp->kill();
    });
    // The "--" ends the options, so a path with a leading dash is still taken as a file.
    lp->start(QStringLiteral("lp"), {QStringLiteral("-d"), printer, QStringLiteral("-t"),
                                     QStringLiteral("Quelmara"), QStringLiteral("--"), pdf});
}

void QtPrinter::WaitIdle(std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    while (!running_.empty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        // Tested again because the events just processed may have emptied running_, and front()
        // needs an element.
        if (!running_.empty()) running_.front()->waitForFinished(50);
    }
}

}  // namespace ui::qt
