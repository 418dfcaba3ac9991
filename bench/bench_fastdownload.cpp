// "快速读取" against the logger simulator paced like a wire, beside
// "按页读取所有记录" on the same pages and the limit of the line itself: the
// wire time of every request and reply plus the logger's answer delay. The
// window is shown with the tab 数据源 in view, and the processor time of the
// whole program is taken over the download.
//
// Usage: bench_fastdownload [--timing] [--fast-only] [BAUD...]
// --fast-only leaves out 按页读取所有记录 (the slow half of the run).
// With --timing the simulator logs every frame, and the time of each page is
// split into the logger's part and the program's; the processor figures then
// include reading that log.
#include "RecordedMessages.h"
#include "SimProcess.h"

#include "core/link/EventLoopWaiter.h"
#include "core/link/LineTiming.h"
#include "core/link/QtSerialLine.h"
#include "gui/window/MainWindow.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace tq;

namespace {

constexpr qint64 kAnswerMs = 20;   // the simulator's answer delay
constexpr int kEstimatePages = 20; // the page download of a full memory, estimated

// The processor time of this process so far, in the program itself and in
// the system on its behalf (waiting for the line is the system's).
struct Cpu {
    double user = 0;
    double system = 0;
};

Cpu cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6,
            double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) / 1e6};
}

struct Timed {
    double wallMs = 0;
    Cpu cpu;
    double cpuSeconds() const { return cpu.user + cpu.system; }
};

Timed timedClick(QPushButton *button)
{
    QElapsedTimer t;
    const Cpu cpu0 = cpuSeconds();
    t.start();
    button->click();
    const Cpu cpu1 = cpuSeconds();
    return {double(t.nsecsElapsed()) / 1e6, {cpu1.user - cpu0.user, cpu1.system - cpu0.system}};
}

bool g_timing = false;   // --timing
bool g_fastOnly = false; // --fast-only

// The page exchanges in the simulator's log ("[   123 ms] <- 02 04 ..."),
// split into where their time went: from the request to the reply's first
// piece (the logger's answer delay and its first piece of the wire), and
// from the moment the reply's last byte was due to the next request (the
// simulator sending it late, the program taking it and asking again).
void printPageTiming(const QByteArray &log, int baud)
{
    struct Line {
        qint64 ms;
        bool request;
        qsizetype bytes;
    };
    QList<Line> lines;
    for (const QByteArray &l : log.split('\n')) {
        const qsizetype close = l.indexOf("] ");
        if (!l.startsWith('[') || close < 0)
            continue;
        const QList<QByteArray> words = l.mid(close + 2).split(' ');
        if (words.isEmpty() || (words[0] != "<-" && words[0] != "->"))
            continue;
        lines.append({l.mid(1, close - 1).replace("ms", "").trimmed().toLongLong(),
                      words[0] == "<-", words.size() - 1});
    }
    const qint64 pageWire = LineTiming::wireMs(205, baud);
    const qint64 firstPiece = kAnswerMs + qMin<qint64>(10, pageWire);
    QList<qint64> toFirst;
    QList<qint64> afterLast;
    for (qsizetype i = 0; i + 2 < lines.size(); ++i) {
        if (!lines[i].request || lines[i + 1].request || lines[i + 1].bytes != 205 ||
            !lines[i + 2].request)
            continue;
        toFirst.append(lines[i + 1].ms - lines[i].ms);
        afterLast.append(lines[i + 2].ms - (lines[i].ms + kAnswerMs + pageWire));
    }
    if (toFirst.isEmpty())
        return;
    const auto describe = [](QList<qint64> v) {
        std::sort(v.begin(), v.end());
        double sum = 0;
        for (qint64 x : std::as_const(v))
            sum += double(x);
        return QStringLiteral("mean %1 ms, median %2, 90th %3, most %4")
            .arg(sum / double(v.size()), 0, 'f', 1)
            .arg(v[v.size() / 2])
            .arg(v[v.size() * 9 / 10])
            .arg(v.last());
    };
    std::printf("    per page (%lld): request to the reply's first piece %s (due after %lld ms)\n",
                qint64(toFirst.size()), qPrintable(describe(toFirst)), firstPiece);
    std::printf("      the reply's last byte due to the next request %s (due at once)\n",
                qPrintable(describe(afterLast)));
}

bool run(int baud, int records)
{
    QStringList options{
        "--records", QString::number(records), "--interval",  "0",
        "--pace",    QString::number(baud),    "--answer-ms", QString::number(kAnswerMs)};
    if (g_timing)
        options.append(QStringLiteral("--verbose"));
    SimProcess sim(options);
    if (!sim.start()) {
        std::printf("  the simulator did not start: %s\n", qPrintable(sim.errorString()));
        return false;
    }
    QtSerialLine serial(sim.folder());
    serial.setCommPort(sim.comPort());
    serial.setSettings(QStringLiteral("%1,N,8,1").arg(baud));
    if (!serial.open()) {
        std::printf("  %s\n", qPrintable(serial.errorString()));
        return false;
    }
    EventLoopWaiter waiter;
    RecordedMessages messages;
    MainWindowServices services;
    services.folder = sim.folder();
    services.line = &serial;
    services.waiter = &waiter;
    services.messages = &messages;
    MainWindow window(services);
    window.state().baudRate = baud;
    window.show();
    Ui::frmMain *ui = window.ui;
    ui->txtStationID->setText(QStringLiteral("2"));
    // The tab 记录导入导出 with 数据源 in view: the text box is laid out as it
    // grows.
    ui->SSTab1->setCurrentWidget(ui->tabRecords);
    ui->SSTab2->setCurrentWidget(ui->tabReceive);
    QApplication::processEvents();

    const Timed fast = timedClick(window.findChild<QPushButton *>(QStringLiteral("cmdFastRead")));
    const QByteArray fastLog = g_timing ? sim.standardError() : QByteArray();
    const qint64 pages = ui->txtRecPages->text().toLongLong();
    const qsizetype characters = ui->txtReceive->toPlainText().size();
    if (!messages.shown.isEmpty() || characters != pages * 600) {
        std::printf("  the fast download did not read everything: %s\n",
                    qPrintable(messages.lastText()));
        return false;
    }

    const qint64 paged = qMin<qint64>(pages, kEstimatePages);
    double slowMs = 0;
    if (!g_fastOnly) {
        ui->txtRecPages->setText(QString::number(paged));
        const Timed slow = timedClick(ui->CmdReadByPage);
        slowMs = slow.wallMs * double(pages) / double(paged);
    }

    // The line's own limit: every request (8 bytes) and reply on the wire,
    // and the answer delay before each reply: the count (7 bytes), the
    // pointer (9 bytes) and the pages (205 bytes).
    const auto exchange = [baud](qint64 reply) {
        return double(LineTiming::wireMs(8, baud) + kAnswerMs) + 10000.0 * reply / baud;
    };
    const double limitMs = exchange(7) + exchange(9) + double(pages) * exchange(205);

    std::printf("  %5d baud, %4d records, %3lld pages\n", baud, records, pages);
    std::printf("    快速读取            %8.0f ms  processor %.3f s = %.1f %% of one core"
                " (goal at most 5 %%; program %.3f s, system %.3f s)\n",
                fast.wallMs, fast.cpuSeconds(), 100.0 * fast.cpuSeconds() * 1000.0 / fast.wallMs,
                fast.cpu.user, fast.cpu.system);
    if (!g_fastOnly)
        std::printf("    按页读取所有记录    %8.0f ms%s\n", slowMs,
                    paged < pages ? qPrintable(QStringLiteral("  (from %1 pages)").arg(paged))
                                  : "");
    std::printf("    line limit          %8.0f ms\n", limitMs);
    if (g_fastOnly)
        std::printf("    快速读取 is %.2f times the line limit (goal at most 1.15)\n",
                    fast.wallMs / limitMs);
    else
        std::printf("    快速读取 is %.1f times faster than 按页读取所有记录 (goal at least 4),"
                    " %.2f times the line limit (goal at most 1.15)\n",
                    slowMs / fast.wallMs, fast.wallMs / limitMs);
    if (g_timing)
        printPageTiming(fastLog, baud);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The simulator lies beside the benchmark in the build.
    if (qEnvironmentVariableIsEmpty("TQ_SIM"))
        qputenv("TQ_SIM", QDir(QCoreApplication::applicationDirPath())
                              .filePath(QStringLiteral("tq8860m-sim"))
                              .toLocal8Bit());
    std::printf("fast download benchmark: the simulator paced like a wire, answering %lld ms "
                "after each request\n",
                kAnswerMs);
    // The baud rates to measure may be named on the command line; both by
    // default.
    QList<int> bauds;
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        if (arg == QLatin1String("--timing"))
            g_timing = true;
        else if (arg == QLatin1String("--fast-only"))
            g_fastOnly = true;
        else
            bauds.append(arg.toInt());
    }
    if (bauds.isEmpty())
        bauds = {9600, 57600};
    bool ok = true;
    for (int baud : std::as_const(bauds))
        for (int records : {120, 1638})
            ok = run(baud, records) && ok;
    return ok ? 0 : 1;
}
