// What "读取所有记录" costs the program itself: a full 327-page download from
// a logger holding 1638 records, on a virtual clock so the waits cost
// nothing. Prints the processor time and the peak memory of the process.
#include "BenchData.h"
#include "TestRig.h"

#include "gui/records/RecordDownloads.h"

#include "ui_frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

using bench::bcd;
using bench::kRecords;

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace

namespace {

struct Figures {
    double cpu;
    double wallMs;
    qint64 sent;
    qint64 characters;
    bool laidOut;
};

// Whether the box's layout covers all of its text: one paragraph, whose
// last line ends where the text ends.
bool laidOutWhole(const QPlainTextEdit *box)
{
    const QTextDocument *doc = box->document();
    const QTextBlock block = doc->firstBlock();
    const QTextLayout *layout = block.layout();
    if (doc->blockCount() != 1 || !layout || layout->lineCount() == 0)
        return false;
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    return last.textStart() + last.textLength() == block.length() - 1;
}

// One "读取所有记录" on a fresh window, with the data box in view or not.
Figures download(bool boxInView)
{
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    ui->txtStationID->setText(QString::number(rig.logger.address));
    for (int n = 1; n <= kRecords; ++n) {
        QByteArray time;
        for (int f : {15, 7, 30, n / 60 % 24, n % 60, n % 60})
            time.append(char(bcd(f)));
        QList<quint16> values;
        for (int i = 0; i < 10; ++i)
            values.append(quint16(2000 + (n * 7 + i) % 900));
        rig.logger.storeRecord(n, FakeLogger::makeRecord(time, values));
    }
    if (boxInView) {
        ui->SSTab1->setCurrentWidget(ui->tabRecords);
        ui->SSTab2->setCurrentWidget(ui->tabReceive);
    }
    // The start-up tick of Timer3 has long passed when the operator clicks.
    rig.window->records().timerTick();
    rig.window->resize(1080, 690);
    rig.window->show();
    QApplication::processEvents();

    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    ui->cmdReadAllpage->click();
    const double wallMs = wall.nsecsElapsed() / 1e6;
    // The box lays out what came last a moment later: its processor time
    // counts too.
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    return {cpuSeconds() - cpuBefore, wallMs, rig.logger.sent.size(),
            ui->txtReceive->toPlainText().size(), laidOutWhole(ui->txtReceive)};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const double memBefore = peakMiB();
    std::printf("download benchmark: 读取所有记录, %d records in the logger, virtual clock\n",
                kRecords);
    for (bool inView : {false, true}) {
        const Figures f = download(inView);
        std::printf("  %s: %lld requests, %lld characters in txtReceive, %s\n",
                    inView ? "data box in view (tab 数据源 shown)"
                           : "data box on a tab not shown        ",
                    qlonglong(f.sent), qlonglong(f.characters),
                    f.laidOut ? "laid out whole, one paragraph"
                    : inView  ? "NOT laid out whole"
                              : "laid out once shown");
        std::printf("    processor time %.3f s with the box's last layout (goal under 1 s), "
                    "real time %.0f ms\n",
                    f.cpu, f.wallMs);
    }
    std::printf("  peak memory: %.1f MiB before, %.1f MiB after both (goal under 150 MB)\n",
                memBefore, peakMiB());
    return 0;
}
