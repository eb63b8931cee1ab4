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
#include <cerrno>
#include <cstring>
#include <iostream>

#include "ui/AtomicFile.h"
#include "ui/DataFile.h"
#include "ui/Engine.h"
#include "ui/Notices.h"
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
    const auto wall = EpochMillis(Engine::Get().GetClock().WallNow());
    const QString stamp = QDateTime::fromMSecsSinceEpoch(wall).toString("yyyyMMdd-HHmmss");
    QString path;
    do {
        path = QDir(spool_).filePath(QStringLiteral("print-%1-%2.pdf").arg(stamp).arg(++counter_));
    } while (QFileInfo::exists(path));
    return path;
}

void QtPrinter::Submit(PrintJob job) {
    const PrintDocument document(job);
    const QString folder = QFileInfo(spool_).absoluteFilePath();
    // The reports are the plant's records: the others may neither change nor
    // read them, whatever the umask.
    if (!MakeFolders(QFile::encodeName(spool_).toStdString(), 0750)) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        Say(QStringLiteral(
                "Print job could not be printed: the spool folder %1 cannot be made (%2)")
                .arg(folder, why));
        SetNotice(Notice::Print,
                  QStringLiteral("Print job lost: the spool folder %1 cannot be made (%2)")
                      .arg(folder, why)
                      .toStdString());
        return;
    }
    const QString pdf = NextSpoolPath();
    const QString where = QFileInfo(pdf).absoluteFilePath();
    const QByteArray name = QFile::encodeName(pdf);
    const QByteArray bytes = document.Pdf(QStringLiteral("Quelmara"));
    QString fault;
    if (bytes.isEmpty()) {
        fault = QStringLiteral("the page could not be laid out");
    } else if (const int made =
                   ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
               made < 0) {
        fault = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        // The name is ours now; the report replaces it whole, with its mode.
        ::close(made);
        const Result<void> saved = ReplaceFile(
            name.toStdString(),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), kKeepMode);
        if (!saved) {
            fault = QString::fromLocal8Bit(std::strerror(saved.error().code));
            ::unlink(name.constData());  // no empty or partial report is left
        }
    }
    if (!fault.isEmpty()) {
        Say(QStringLiteral("Print job could not be printed: %1 cannot be written (%2)")
                .arg(where, fault));
        SetNotice(Notice::Print, QStringLiteral("Print job lost: no PDF can be written in %1 (%2)")
                                     .arg(folder, fault)
                                     .toStdString());
        return;
    }
    const QString printer = lookup_ ? lookup_() : QString();
    if (printer.isEmpty()) {
        Say(QStringLiteral("Print job could not be printed: no printer is available; saved as %1")
                .arg(where));
        Kept(QStringLiteral("No printer"), where);
        return;
    }
    Send(printer, pdf);
}

void QtPrinter::Kept(const QString& why, const QString& pdf) {
    SetNotice(Notice::Print, QStringLiteral("%1: print job kept as PDF in %2")
                                 .arg(why, QFileInfo(pdf).absolutePath())
                                 .toStdString());
}

void QtPrinter::Send(const QString& printer, const QString& pdf) {
    auto* lp = new QProcess(this);
    running_.push_back(lp);
    const QString where = QFileInfo(pdf).absoluteFilePath();
    auto finish = [this, lp, printer, where](const QString& fault) {
        std::erase(running_, lp);
        lp->deleteLater();
        if (fault.isEmpty()) {
            QFile::remove(where);  // CUPS holds the job now
            ClearNotice(Notice::Print);
            return;
        }
        Say(QStringLiteral("Print job could not be printed on %1 (%2); saved as %3")
                .arg(printer, fault, where));
        Kept(QStringLiteral("Not printed on ") + printer, where);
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
        lp->setProperty("late", true);
        lp->kill();
    });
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
