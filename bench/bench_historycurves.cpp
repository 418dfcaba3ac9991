// What the window "历史数据" costs over a year of one-minute records of one
// logger (525,600): the window 温湿度曲线 opened over the whole year (the
// readings read, the curves thinned, every reading summed up, the chart
// built and painted), the statistics alone, and the count of the range.
#include "TestRig.h"

#include "core/analysis/RecordStatistics.h"
#include "core/history/HistoryCurves.h"
#include "core/history/HistoryStore.h"
#include "core/history/RecordBytes.h"
#include "gui/charts/CurveWindow.h"
#include "gui/history/HistoryKeeper.h"
#include "gui/history/HistoryWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace tq;
using namespace tq::history;

namespace {

constexpr int kYear = 525600;
constexpr int kRuns = 3;
const QDateTime kStart(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);

// Record n, a minute after record n - 1: four channels on a day's wave,
// channel 5 without a sensor.
MemoryRecord record(int n)
{
    Words w;
    const double day = std::sin(n * 2 * M_PI / 1440);
    for (int i = 0; i < 8; ++i)
        w[i] = quint16(qint16(i % 2 == 0 ? 400 * i - 300 + 300 * day : 5500 + 1500 * day));
    w[8] = w[9] = kNoReading;
    const QDateTime t = kStart.addSecs(60LL * n);
    return {t, recordbytes::compose(recordbytes::stampedSeconds(t), w)};
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Timing {
    QList<double> wall, cpu;
    QElapsedTimer t;
    double cpu0 = 0;
    void start()
    {
        cpu0 = cpuMs();
        t.start();
    }
    void stop()
    {
        wall.append(t.nsecsElapsed() / 1e6);
        cpu.append(cpuMs() - cpu0);
    }
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

void row(const char *what, const Timing &timing, double goalMs)
{
    const double wall = median(timing.wall);
    std::printf("  %-52s %8.1f ms (processor %8.1f)  goal <= %4.0f ms  %s\n", what, wall,
                median(timing.cpu), goalMs, wall <= goalMs ? "met" : "NOT met");
}

void fail(const QString &why)
{
    std::fprintf(stderr, "bench_historycurves: %s\n", qPrintable(why));
    std::exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double load[3] = {};
    getloadavg(load, 3);

    TestRig rig;
    rig.ctx().state.valuesPerRecord = 10;
    rig.now = kStart.addYears(1);
    QString why;
    HistoryStore *store = rig.window->history().store(&why);
    if (!store)
        fail(why);
    const auto logger = rig.window->history().currentLogger(true, &why);
    if (!logger)
        fail(why);
    {
        QList<MemoryRecord> year;
        year.reserve(kYear);
        for (int n = 0; n < kYear; ++n)
            year.append(record(n));
        if (!store->addDownload(logger->id, year, &why))
            fail(why);
    }

    // The window 历史数据 opened: its loggers, the whole span of the first,
    // and the count of that span.
    Timing opening;
    for (int run = 0; run < kRuns; ++run) {
        delete rig.window->history().window();
        opening.start();
        rig.window->history().showHistory();
        opening.stop();
    }
    HistoryWindow *history = rig.window->history().window();
    if (!history)
        fail(QStringLiteral("no history window"));
    Timing count;
    for (int run = 0; run < kRuns; ++run) {
        count.start();
        history->chooseSpan(HistoryWindow::Span::All);
        count.stop();
    }

    // The window 温湿度曲线 over the year, until it has been painted once.
    Timing open, painting;
    qsizetype points = 0;
    int rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        delete history->curveWindow(); // the operator closed the last one
        open.start();
        history->showCurves();
        CurveWindow *curves = history->curveWindow();
        if (!curves)
            fail(QStringLiteral("no curves"));
        painting.start();
        curves->grab();
        painting.stop();
        open.stop();
        points = 0;
        for (QLineSeries *piece : curves->pieces(0))
            points += piece->count();
        rows = curves->statisticsTable()->rowCount();
    }

    // The readings alone, streamed from the database and dropped.
    Timing reading;
    for (int run = 0; run < kRuns; ++run) {
        reading.start();
        qint64 n = 0;
        if (!store->eachReading(
                logger->id, kStart, kStart.addYears(1), Source::All, [&n](const Reading &) { ++n; },
                &why))
            fail(why);
        reading.stop();
        if (n != kYear)
            fail(QStringLiteral("%1 readings streamed").arg(n));
    }

    // Every reading summed up: read, made curves, each curve's statistics.
    Timing statistics, summing;
    for (int run = 0; run < kRuns; ++run) {
        statistics.start();
        HistoryCurvesBuilder builder(10, kYear); // the count the window has shown
        if (!store->eachReading(
                logger->id, kStart, kStart.addYears(1), Source::All,
                [&builder](const Reading &r) { builder.add(r); }, &why))
            fail(why);
        const RecordCurves curves = builder.take();
        summing.start();
        const qint64 interval = usualInterval(curves);
        for (int s = 0; s < curves.series.size(); ++s)
            seriesStatistics(curves, s, ValueLimits{0.0, 25.0}, interval);
        summing.stop();
        statistics.stop();
    }

    std::printf("history window benchmark (SQLite; load average %.1f)\n", load[0]);
    std::printf("  %-52s %8s\n", "the history: one-minute records of one logger", "525600");
    row("历史数据 opened (loggers, whole span, its count)", opening, 500);
    row("its count and days (全部)", count, 500);
    row("温湿度曲线 over the year opened and painted", open, 500);
    row("  of which the painting", painting, 500);
    std::printf("  %-52s %8lld  (of %d readings)\n", "points drawn of the first curve",
                qint64(points), kYear);
    std::printf("  %-52s %8d\n", "curves summed up in the statistics table", rows);
    row("statistics over every reading of the year", statistics, 500);
    row("  of which the readings alone, streamed", reading, 500);
    row("  of which the sums, once the curves are made", summing, 500);
    std::printf("  wall times (processor times in brackets); the goals are wall times on an idle "
                "machine\n");
    return 0;
}
