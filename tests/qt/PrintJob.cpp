// qm-print-job SPOOL [REFERENCE.pdf]: prints one print group of three lines (a
// heading, a time line and a line with the degree sign) through the program's
// print service, then waits for the print server's answer. With REFERENCE it
// also writes the same job's page there, to compare with what was printed.
// The CUPS test runs it.

#include <QApplication>
#include <QFile>
#include <cstdio>

#include "ui/Engine.h"
#include "ui/Runtime.h"
#include "ui/qt/PrintDocument.h"
#include "ui/qt/QtPrinter.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: qm-print-job SPOOL [REFERENCE.pdf]\n");
        return 2;
    }
    QApplication app(argc, argv);
    ui::qt::QtPrinter printer(QString::fromLocal8Bit(argv[1]));
    ui::RecordingPrinter recorder;
    ui::Engine::Get().SetPrinter(&recorder);
    ui::SetPrintAttributeEx(1310, 0);
    ui::SetPrintAttributeEx(1300, 1);
    ui::SetPrintAttributeEx(1322, 10);
    ui::PrintTextBuffer("******* Name of the Packer *******", "");
    ui::PrintTextBuffer("Sat Jan  5 09:03:07 2008\n", "");
    ui::PrintTextBuffer(
        "S01 152.3 \xB0"
        "F   S03 148.0 \xB0"
        "F",
        "");
    ui::SetPrintAttributeEx(1310, 1);
    if (recorder.jobs.size() != 1) return 1;
    QFile reference(QString::fromLocal8Bit(argc == 3 ? argv[2] : ""));
    if (argc == 3) {
        const QByteArray pdf = ui::qt::PrintDocument(recorder.jobs[0]).Pdf("Quelmara");
        if (pdf.isEmpty() || !reference.open(QIODevice::WriteOnly) ||
            reference.write(pdf) != pdf.size() || !reference.flush())
            return 1;
    }
    printer.Submit(recorder.jobs[0]);
    printer.WaitIdle(std::chrono::seconds(60));
    ui::Engine::Get().SetPrinter(nullptr);
    return printer.Pending() == 0 ? 0 : 1;
}
