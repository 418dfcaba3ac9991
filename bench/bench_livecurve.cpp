// What the window 实时曲线 costs with a week of one-second live readings of
// one logger in the history (604,800): the window opened on 24 小时 and on
// 7 天 (the readings read, thinned and painted), and the processor time of
// a one-second live cycle with it open (the reading kept and committed, its
// point added, the view moved and painted), as a share of one core.
#include "TestRig.h"

#include "core/alarms/AlarmEvent.h"
#include "core/alarms/AlarmHistory.h"
#include "core/history/HistoryStore.h"
#include "gui/charts/LiveCurveWindow.h"
#include "gui/history/HistoryKeeper.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QLineSeries>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace tq;
using namespace tq::history;

namespace {

constexpr qint64 kWeek = 7 * 24 * 3600;
constexpr int kRuns = 3;
constexpr int kWarmCycles = 5;
constexpr int kCycles = 60;
const QDateTime kStart(QDate(2023, 3, 1), QTime(0, 0));

// The reading of second n: four channels on a day's wave, channel 5 without
// a sensor.
Words reading(qint64 n)
{
    Words w;
    const double day = std::sin(double(n) * 2 * M_PI / 86400);
    for (int i = 0; i < 8; ++i)
        w[i] = quint16(qint16(i % 2 == 0 ? 400 * i + 300 + 300 * day : 5500 + 1500 * day));
    w[8] = w[9] = kNoReading;
    return w;
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

void fail(const QString &why)
{
    std::fprintf(stderr, "bench_livecurve: %s\n", qPrintable(why));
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
    rig.now = kStart.addSecs(kWeek);
    QString why;
    HistoryKeeper &keeper = rig.window->history();
    HistoryStore *store = keeper.store(&why);
    if (!store)
        fail(why);
    const auto logger = keeper.currentLogger(true, &why);
    if (!logger)
        fail(why);

    // A week of readings, a minute without a reply each day, and an alarm
    // of an hour each day.
    QElapsedTimer fillTimer;
    fillTimer.start();
    for (qint64 n = 0; n < kWeek; ++n) {
        const bool silent = n % 86400 >= 43200 && n % 86400 < 43260;
        store->addLive(logger->id,
                       {kStart.addSecs(n), !silent, silent ? noReadings() : reading(n)});
        if (n % 20000 == 19999 && !store->flushLive(&why))
            fail(why);
    }
    if (!store->flushLive(&why))
        fail(why);
    for (int d = 0; d < 7; ++d) {
        alarms::Alarm a{d + 1, 0, alarms::Kind::High, kStart.addSecs(d * 86400LL + 3600), {}, 25.0,
                        26.0,  {}};
        if (!store->addEvent(
                alarms::historyEvent({alarms::EventType::Start, a.start, 26.0, a}, logger->id, {}),
                &why))
            fail(why);
        a.end = a.start.addSecs(3600);
        if (!store->addEvent(
                alarms::historyEvent({alarms::EventType::End, *a.end, 24.0, a}, logger->id, {}),
                &why))
            fail(why);
    }
    const double fillS = fillTimer.elapsed() / 1e3;

    std::printf("live curve benchmark (SQLite; load average %.1f)\n", load[0]);
    std::printf("  %-52s %8lld  (stored in %.1f s)\n",
                "the history: one-second live readings of one logger", kWeek, fillS);

    struct Goal {
        LiveCurveWindow::Span span;
        const char *name;
        double percent;
    };
    qint64 n = kWeek;
    for (const Goal &goal : {Goal{LiveCurveWindow::Span::Day, "24 小时", 3.0},
                             Goal{LiveCurveWindow::Span::Week, "7 天", 5.0}}) {
        // Opened, until it has been painted once.
        QList<double> openWall, openCpu;
        LiveCurveWindow *w = nullptr;
        for (int run = 0; run < kRuns; ++run) {
            delete w;
            QElapsedTimer t;
            t.start();
            const double c0 = cpuMs();
            w = new LiveCurveWindow(rig.ctx(), *store, *logger, goal.span);
            w->show();
            w->grab();
            openWall.append(t.nsecsElapsed() / 1e6);
            openCpu.append(cpuMs() - c0);
        }
        QObject::connect(&keeper, &HistoryKeeper::liveKept, w,
                         [w](qint64, const history::LiveReading &r) { w->addReading(r); });
        qsizetype points = 0;
        for (const QLineSeries *piece : w->pieces(0))
            points += piece->count();

        // The cycle: a reading kept, committed as the history's timer does
        // each second, drawn and painted.
        double cycleCpu = 0;
        for (int k = 0; k < kWarmCycles + kCycles; ++k) {
            const double c0 = cpuMs();
            rig.now = rig.now.addSecs(1);
            keeper.keepLive({rig.now, true, reading(n++)});
            if (!store->flushLive(&why))
                fail(why);
            app.processEvents();
            w->view()->viewport()->repaint();
            if (k >= kWarmCycles)
                cycleCpu += cpuMs() - c0;
        }
        const double perCycle = cycleCpu / kCycles;
        const double percent = perCycle / 1000.0 * 100.0;
        char what[96];
        std::snprintf(what, sizeof what, "实时曲线 on %s opened and painted", goal.name);
        std::printf("  %-52s %8.1f ms (processor %8.1f)\n", what, median(openWall),
                    median(openCpu));
        std::snprintf(what, sizeof what, "points drawn of the first curve on %s", goal.name);
        std::printf("  %-52s %8lld\n", what, qint64(points));
        std::snprintf(what, sizeof what, "a 1 s cycle with it open on %s", goal.name);
        std::printf("  %-52s %8.2f ms processor = %5.2f %% of a core  goal <= %.0f %%  %s\n", what,
                    perCycle, percent, goal.percent, percent <= goal.percent ? "met" : "NOT met");
        delete w;
    }
    std::printf("  processor time per cycle over %d cycles, after %d to warm up\n", kCycles,
                kWarmCycles);
    return 0;
}
