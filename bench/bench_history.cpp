// What the history costs: a full memory stored and stored again, a year of
// one-minute records for one logger imported, its size on the disk, a day
// read back, the year thinned for a curve and summed up, a live reading
// stored; and with a PostgreSQL server at hand (scripts/bench.sh runs this
// under pg_virtualenv), the year imported there beside SQLite's time.
#include "core/history/HistoryStore.h"
#include "core/history/RecordBytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

using namespace tq::history;

namespace {

constexpr int kFullMemory = 1638;
constexpr int kYear = 525600; // one-minute records
constexpr int kRuns = 5;
const QDateTime kStart(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);

// Record n, a minute after record n - 1: temperatures and humidities on a
// day's wave, channel 5 without a sensor.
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

QList<MemoryRecord> records(int first, int count)
{
    QList<MemoryRecord> out;
    out.reserve(count);
    for (int n = first; n < first + count; ++n)
        out.append(record(n));
    return out;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The wall time of each run, and the processor time the program spent in
// it: on a machine shared with other work the first waits for a processor,
// the second does not.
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

void row(const char *what, const Timing &timing, double goalMs)
{
    const double wall = median(timing.wall);
    const double cpu = median(timing.cpu);
    const bool seconds = goalMs >= 1000;
    const double scale = seconds ? 1000 : 1;
    std::printf("  %-52s %8.*f %s (processor %8.*f)  goal <= %4.*f %s  %s\n", what, seconds ? 2 : 1,
                wall / scale, seconds ? "s " : "ms", seconds ? 2 : 1, cpu / scale,
                goalMs < 1 ? 1 : 0, goalMs / scale, seconds ? "s " : "ms",
                wall <= goalMs ? "met" : "NOT met");
}

void row(const char *what, double value, const char *unit, double goal)
{
    std::printf("  %-52s %8.1f %-2s%23sgoal <= %4.0f %-2s  %s\n", what, value, unit, "", goal, unit,
                value <= goal ? "met" : "NOT met");
}

void fail(const QString &why)
{
    std::fprintf(stderr, "bench_history: %s\n", qPrintable(why));
    std::exit(1);
}

// A store on url with one logger.
qint64 openWithLogger(HistoryStore &store, const HistoryUrl &url)
{
    QString why;
    if (!store.open(url, &why))
        fail(why);
    const auto logger = store.findOrCreateLogger(QStringLiteral("COM1-1"), QStringLiteral("COM1"),
                                                 1, QStringLiteral("bench"), &why);
    if (!logger)
        fail(why);
    return logger->id;
}

Timing importYear(const HistoryUrl &url, const QList<MemoryRecord> &year)
{
    HistoryStore store;
    const qint64 logger = openWithLogger(store, url);
    QString why;
    Timing t;
    t.start();
    const auto result = store.addDownload(logger, year, &why);
    t.stop();
    if (!result || result->added != kYear)
        fail(why);
    return t;
}

// A database of its own on the server of PGHOST, PGPORT, PGUSER.
std::optional<HistoryUrl> postgresqlDatabase()
{
    if (qEnvironmentVariableIsEmpty("PGHOST") || qEnvironmentVariableIsEmpty("PGPORT"))
        return std::nullopt;
    {
        QSqlDatabase admin =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        admin.setHostName(qEnvironmentVariable("PGHOST"));
        admin.setPort(qEnvironmentVariable("PGPORT").toInt());
        admin.setUserName(qEnvironmentVariable("PGUSER"));
        admin.setDatabaseName(qEnvironmentVariable("PGDATABASE"));
        if (!admin.open() ||
            !QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE bench_history")))
            return std::nullopt;
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    QString why;
    return HistoryUrl::parse(QStringLiteral("postgresql://%1@%2:%3/bench_history")
                                 .arg(qEnvironmentVariable("PGUSER"),
                                      qEnvironmentVariable("PGHOST"),
                                      qEnvironmentVariable("PGPORT")),
                             QString(), &why);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QString why;
    double load[3] = {};
    getloadavg(load, 3);

    // A full memory into a new history, then the same download again.
    Timing first, again;
    int addedAgain = -1;
    const QList<MemoryRecord> memory = records(0, kFullMemory);
    for (int run = 0; run < kRuns; ++run) {
        HistoryStore store;
        const qint64 logger = openWithLogger(
            store, HistoryUrl::sqliteFile(dir.filePath(QStringLiteral("full%1.sqlite").arg(run))));
        first.start();
        if (!store.addDownload(logger, memory, &why))
            fail(why);
        first.stop();
        again.start();
        const auto result = store.addDownload(logger, memory, &why);
        again.stop();
        if (!result)
            fail(why);
        addedAgain = result->added;
    }

    // A year of records, imported as one download.
    const QList<MemoryRecord> year = records(0, kYear);
    const HistoryUrl yearUrl = HistoryUrl::sqliteFile(dir.filePath(QStringLiteral("year.sqlite")));
    const Timing sqliteYear = importYear(yearUrl, year);
    // Closed, the write-ahead log is back in the file: its size is the history's.
    const double bytesPerRecord = double(QFileInfo(yearUrl.filePath()).size()) / kYear;

    HistoryStore store;
    if (!store.open(yearUrl, &why))
        fail(why);
    const qint64 logger = store.findLogger(QStringLiteral("COM1-1"), &why)->id;

    Timing day;
    qsizetype dayReadings = 0;
    for (int d = 100; d < 100 + 2 * kRuns; ++d) {
        const QDateTime from = kStart.addDays(d);
        day.start();
        const auto readings = store.query(logger, from, from.addSecs(86399), Source::All, &why);
        day.stop();
        if (!readings)
            fail(why);
        dayReadings = readings->size();
    }

    Timing thinning;
    int mostPoints = 0;
    for (int run = 0; run < 3; ++run) {
        thinning.start();
        const auto curves = store.thinned(logger, kStart, kStart.addYears(1), Source::All,
                                          HistoryStore::kDefaultBuckets, &why);
        thinning.stop();
        if (!curves)
            fail(why);
        for (const ThinnedSeries &s : curves->series)
            mostPoints = std::max(mostPoints, int(s.values.size()));
    }

    // Statistics over every reading: count, extremes and mean of each value.
    Timing statistics;
    qsizetype summed = 0;
    for (int run = 0; run < 3; ++run) {
        statistics.start();
        const auto readings = store.query(logger, kStart, kStart.addYears(1), Source::All, &why);
        if (!readings)
            fail(why);
        struct Sum {
            qint64 n = 0;
            double min = std::numeric_limits<double>::max(), max = -min, total = 0;
        } sums[kWords];
        for (const Reading &r : *readings) {
            for (int i = 0; i < kWords; ++i) {
                if (const auto v = r.value(i)) {
                    Sum &s = sums[i];
                    ++s.n;
                    s.min = std::min(s.min, *v);
                    s.max = std::max(s.max, *v);
                    s.total += *v;
                }
            }
        }
        statistics.stop();
        summed = readings->size();
    }

    // A live reading that is its own batch: a cycle of one reading a second,
    // the dearest case, every commit timed with it.
    constexpr int kLive = 500;
    Timing live;
    live.start();
    for (int k = 0; k < kLive; ++k) {
        LiveReading r;
        r.time = QDateTime::currentDateTime();
        r.words[0] = quint16(2000 + k);
        store.addLive(logger, r);
        if (!store.flushLive(&why))
            fail(why);
    }
    live.stop();
    live.wall[0] /= kLive;
    live.cpu[0] /= kLive;
    store.close();

    std::printf("history benchmark (SQLite, %s; load average %.1f on %d processors)\n",
                qPrintable(dir.path()), load[0], QThread::idealThreadCount());
    row("a full memory (1638 records) stored", first, 30);
    row("the same memory again", again, 30);
    std::printf("  %-52s %8d%26sgoal    0     %s\n", "records added by it", addedAgain, "",
                addedAgain == 0 ? "met" : "NOT met");
    row("a year of one-minute records (525600) imported", sqliteYear, 5000);
    row("bytes on the disk per record", bytesPerRecord, "B", 48);
    row("one day (1440 readings) read back", day, 10);
    if (dayReadings != 1440)
        std::printf("  (but %lld readings came back)\n", qint64(dayReadings));
    row("the year thinned for a curve", thinning, 500);
    std::printf("  %-52s %8d\n", "points of the longest thinned curve", mostPoints);
    row("statistics over every reading of the year", statistics, 500);
    if (summed != kYear)
        std::printf("  (but %lld readings were summed up)\n", qint64(summed));
    row("a live reading stored, each its own commit (mean)", live, 1);

    if (const auto pg = postgresqlDatabase()) {
        const Timing postgresqlYear = importYear(*pg, year);
        std::printf("history benchmark (PostgreSQL, %s)\n", qPrintable(pg->display()));
        row("a year of one-minute records imported", postgresqlYear, 3 * median(sqliteYear.wall));
        const double ratio = median(postgresqlYear.wall) / median(sqliteYear.wall);
        std::printf("  %-52s %8.2f%26sgoal <=    3     %s\n", "times SQLite's import", ratio, "",
                    ratio <= 3 ? "met" : "NOT met");
    } else {
        std::printf(
            "  PostgreSQL: no server (run under pg_virtualenv, as scripts/bench.sh does)\n");
    }
    std::printf("  wall times (processor times in brackets); the goals are wall times on an idle "
                "machine\n");
    return 0;
}
