// What "处理数据" and "处理并导出EXCEL" cost for a full download: the text of
// 327 pages (1638 records and the unwritten memory after them), processed
// into the shown window, and exported to a workbook; the workbook alone
// beside python3-xlwt writing the same cells.
#include "BenchData.h"
#include "FakeLogger.h"
#include "RecordedMessages.h"
#include "VirtualWaiter.h"

#include "core/export/RecordProcessor.h"
#include "core/export/XlsWriter.h"
#include "gui/export/DataExport.h"
#include "gui/window/MainWindow.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using bench::bcd;
using bench::kPages;
using bench::kRecords;
using bench::median;

constexpr int kRuns = 5;          // processing and export in the window
constexpr int kWorkbookRuns = 51; // the workbook alone: short and noisy, so many
constexpr int kReferenceRuns = 7; // python3-xlwt, a process each

// The data text "读取所有记录" leaves in txtReceive: every page's bytes,
// each as a blank and two hexadecimal digits.
QString downloadText()
{
    return bench::fullMemoryText([](int n) {
        const int minutes = n * 5;
        QByteArray time;
        for (int f : {15, 7, 1 + minutes / 1440, minutes / 60 % 24, minutes % 60, n % 60})
            time.append(char(bcd(f)));
        QList<quint16> values;
        for (int i = 0; i < 10; ++i)
            values.append(quint16(i % 2 == 0 ? 2000 + (n * 7 + i) % 900 : 4000 + (n * 13) % 3000));
        values[4] = quint16(0xFF38); // -2.00: a value below zero
        return FakeLogger::makeRecord(time, values);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    VirtualWaiter lineClock;
    FakeLogger line(lineClock);
    RecordedMessages messages;
    tq::MainWindowServices services;
    services.folder = dir.path();
    services.line = &line;
    services.messages = &messages;
    tq::MainWindow window(services);     // the program's own wait: events really run
    window.state().valuesPerRecord = 10; // ModSet.set as installed
    window.resize(1080, 690);
    window.show();
    QApplication::processEvents();

    Ui::frmMain *ui = window.ui;
    const QString raw = downloadText();
    ui->txtReceive->setPlainText(raw);
    ui->txtRecord->setText(QString::number(kRecords));

    QList<double> processing, exporting, workbook;
    QElapsedTimer t;
    for (int run = 0; run < kRuns; ++run) {
        t.start();
        window.dataExport().processData();
        processing.append(t.nsecsElapsed() / 1e6);

        services.now = {};
        window.context().now = [run] { return QDateTime(QDate(2015, 7, 30), QTime(8, run)); };
        t.start();
        window.dataExport().exportToExcel();
        exporting.append(t.nsecsElapsed() / 1e6);
    }
    const int lines = int(ui->txtHaveDone->toPlainText().count(u'@'));
    const QString exportMessage = messages.lastText();

    // The same cells in a workbook of their own: filling it, saving it and
    // writing the file, which is what the reference below does.
    struct Cell {
        int row, column;
        QString text;
    };
    QList<Cell> cells;
    {
        tq::RecordProcessor p(raw, 10);
        cells.append({1, 1, QStringLiteral("温湿度数据在线记录系统表")});
        cells.append({2, 1, QStringLiteral("日期")});
        for (int i = 0; i < 10; ++i)
            cells.append({2, i + 2, tq::RecordProcessor::heading(i)});
        for (int j = 1; j <= kRecords; ++j) {
            if (const auto row = p.take(j)) {
                cells.append({j + 2, 1, row->timeText + u' '});
                for (int i = 0; i < row->values.size(); ++i) {
                    if (row->values.at(i))
                        cells.append(
                            {j + 2, i + 2, tq::RecordProcessor::valueText(row->values.at(i))});
                }
            }
        }
    }
    QByteArray bytes;
    for (int run = 0; run < kWorkbookRuns; ++run) {
        t.start();
        tq::XlsWriter book;
        for (const Cell &c : std::as_const(cells))
            book.setCell(c.row, c.column, c.text);
        bytes = book.save();
        QFile f(dir.filePath(QStringLiteral("alone.xls")));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        workbook.append(t.nsecsElapsed() / 1e6);
    }

    std::printf("export benchmark: %d pages, %lld characters, %d records, V = 10\n", kPages,
                qlonglong(raw.size()), kRecords);
    std::printf("  lines written per run: %d; last message: %s\n", lines,
                qPrintable(exportMessage));
    std::printf("  processing into the window (处理数据):  median %7.1f ms, best %7.1f ms\n",
                median(processing), *std::min_element(processing.begin(), processing.end()));
    std::printf("  export, whole run (处理并导出EXCEL):    median %7.1f ms, best %7.1f ms\n",
                median(exporting), *std::min_element(exporting.begin(), exporting.end()));
    std::printf("  workbook alone (%lld cells, %lld bytes): median %7.2f ms, best %7.2f ms "
                "over %d runs\n",
                qlonglong(cells.size()), qlonglong(bytes.size()), median(workbook),
                *std::min_element(workbook.begin(), workbook.end()), kWorkbookRuns);

    // The reference: python3-xlwt writing the same cells.
    const QString tsv = dir.filePath(QStringLiteral("cells.tsv"));
    {
        QFile f(tsv);
        f.open(QIODevice::WriteOnly);
        for (const Cell &c : std::as_const(cells))
            f.write(QStringLiteral("%1\t%2\t%3\n").arg(c.row).arg(c.column).arg(c.text).toUtf8());
    }
    const QString script =
        QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("xlwt_reference.py"));
    QList<double> reference;
    for (int run = 0; run < kReferenceRuns; ++run) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {script, tsv, dir.filePath(QStringLiteral("xlwt.xls"))});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::printf("  xlwt reference: not available (%s)\n",
                        qPrintable(QString::fromUtf8(p.readAllStandardError()).trimmed()));
            return 0;
        }
        reference.append(QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble());
    }
    const double ref = median(reference);
    std::printf("  xlwt reference, same cells:             median %7.1f ms over %d runs\n", ref,
                kReferenceRuns);
    std::printf("  workbook alone is %.0f times faster than the reference (goal at least 20)\n",
                ref / median(workbook));
    return 0;
}
