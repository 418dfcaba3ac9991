// What a PDF report costs: a full memory (1638 records of ten values, read
// from the text a download leaves) with every record in its table, and a
// year of one-minute records (525,600) without it, as the history would
// give them and read from an SQLite history. Each from the records to the
// file on the disk.
#include "BenchData.h"
#include "FakeLogger.h"

#include "core/analysis/RecordCurves.h"
#include "core/history/HistoryStore.h"
#include "core/history/RecordBytes.h"
#include "report/PdfReport.h"
#include "report/ReportFacts.h"
#include "report/ReportRecords.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using bench::bcd;
using bench::kRecords;
using bench::median;

// The full-memory loop makes kRuns + 1 passes, because its first pass is timed apart from the
// rest.
constexpr int kRuns = 5;
constexpr int kYearRuns = 3;
// 365 days of 1440 minutes.
constexpr int kYear = 525600;

// Records five minutes apart on slow waves, channel 5 without a sensor.
QString downloadText()
{
    return bench::fullMemoryText([](int n) {
        // Record n = 300 falls at 1500 minutes, which gives day 2, 01:00. The 1638 records end on
        // day 6, so the month byte can stay fixed.
        const int minutes = n * 5;
        QByteArray time;
        for (int f : {15, 7, 1 + minutes / 1440, minutes / 60 % 24, minutes % 60, 0})
            time.append(char(bcd(f)));
        QList<quint16> values;
        for (int i = 0; i < 8; ++i) {
            const double wave = std::sin(n / 40.0 + i);
            // Values are in hundredths: index 0 swings between 150 and 850, and the odd indexes
            // between 4000 and 7000. Adding i shifts the phase, so the curves do not coincide.
            values.append(
                quint16(qint16(i % 2 == 0 ? 500 + 100 * i + 350 * wave : 5500 + 1500 * wave)));
        }
        values << 0xFFFF << 0xFFFF;
        return FakeLogger::makeRecord(time, values);
    });
}

tq::report::ReportData header()
{
    // Only the descriptive fields are set here; the caller still has to add times and series.
    tq::report::ReportData d;
    d.loggerName = QStringLiteral("冷库 1 号");
    d.address = 1;
    d.port = QStringLiteral("COM3");
    d.program = QStringLiteral("tq8860m");
    d.version = QStringLiteral("1.0");
    d.generatedAt = QDateTime::currentDateTime();
    d.generatedBy = QStringLiteral("bench");
    return d;
}

void setLimits(tq::report::ReportData &d)
{
    // Works on the series already present, so it has to run after they are filled in; with none it
    // does nothing.
    for (tq::report::ReportSeries &s : d.series)
        s.limits = s.temperature ? tq::ValueLimits{2.0, 8.0} : tq::ValueLimits{30.0, 75.0};
}

// A year of one-minute records: a daily wave and some noise, the fifth
// channel without a sensor, an hour missing every month.
tq::report::ReportData year()
{
    tq::report::ReportData d = header();
    // UTC has no daylight-saving jumps, so every added minute gives a distinct, evenly spaced
    // time.
    const QDateTime start(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);
    d.times.reserve(kYear);
    for (int r = 0; r < kYear; ++r)
        d.times.append(start.addSecs(qint64(r) * 60));
    // Even indexes are temperature and odd ones humidity, two per channel: i = 3 gets the heading
    // 2#湿度.
    for (int i = 0; i < 10; ++i) {
        tq::report::ReportSeries s;
        s.temperature = i % 2 == 0;
        s.heading = QStringLiteral("%1#%2").arg(i / 2 + 1).arg(s.temperature ? u"温度" : u"湿度");
        s.readings.reserve(kYear);
        for (int r = 0; r < kYear; ++r) {
            const double day = std::sin(r * 2 * M_PI / 1440 + i);
            // The product passes four thousand million late in the year, hence the qint64. The
            // remainder 0 to 100 becomes -0.50 to 0.50, the same on every run.
            const double noise = ((qint64(r) * 7919 + i * 104729) % 101 - 50) / 100.0;
            // 43200 minutes are 30 days, and the gap is the first hour of each such stretch, the
            // very first hour included.
            const bool none = i >= 8 || r % 43200 < 60;
            s.readings.append(none ? tq::report::kNoReading
                              : s.temperature
                                  ? std::round((5 + i / 2.0 + 3 * day + noise) * 100) / 100
                                  : std::round((55 + 15 * day + 5 * noise) * 100) / 100);
        }
        d.series.append(std::move(s));
    }
    setLimits(d);
    return d;
}

// The year's records as the logger's memory holds them.
QList<tq::history::MemoryRecord> memoryOf(const tq::report::ReportData &d)
{
    using namespace tq::history;
    QList<MemoryRecord> out;
    out.reserve(d.records());
    for (int r = 0; r < d.records(); ++r) {
        // Starts from noReadings(), so a NaN reading, or a word with no series behind it, keeps
        // that content.
        Words w = noReadings();
        for (int i = 0; i < int(d.series.size()) && i < kWords; ++i) {
            // Scaling back to hundredths must round: 4.35 * 100 comes out just below 435 in
            // floating point, and truncation would store 434.
            const double v = d.series.at(i).readings.at(r);
            if (!std::isnan(v))
                w[i] = quint16(qint16(std::lround(v * 100)));
        }
        out.append(
            {d.times.at(r), recordbytes::compose(recordbytes::stampedSeconds(d.times.at(r)), w)});
    }
    return out;
}

double best(const QList<double> &v)
{
    // The list must not be empty, since the iterator is dereferenced unchecked.
    return *std::min_element(v.begin(), v.end());
}

void row(const char *what, const QList<double> &v)
{
    std::printf("  %-46s median %7.1f ms, best %7.1f ms\n", what, median(v), best(v));
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt's font handling needs a QGuiApplication, even though no window is shown.
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    int file = 0;
    // Each call writes to a new numbered file, so no run overwrites an earlier report. A failure
    // ends the process here, which is why the callers check nothing.
    const auto write = [&](const tq::report::ReportData &d, int *pages, qint64 *bytes) {
        const QString path = dir.filePath(QStringLiteral("report-%1.pdf").arg(++file));
        QString error;
        const auto n = tq::report::writeReport(d, path, &error);
        if (!n) {
            std::fprintf(stderr, "bench_report: %s\n", qPrintable(error));
            std::exit(1);
        }
        *pages = *n;
        *bytes = QFileInfo(path).size();
    };
    QElapsedTimer t;
    int pages = 0;
    qint64 bytes = 0;

    const QString raw = downloadText();
    QList<double> reading, full;
    double cold = 0;
    // Six passes: run 0 goes to cold and the other five to full, while reading keeps all six.
    for (int run = 0; run <= kRuns; ++run) {
        t.start();
        const tq::RecordCurves curves = tq::readCurves(raw, 10, kRecords);
        reading.append(t.nsecsElapsed() / 1e6);
        // Restarting the timer keeps the parsing of the text out of the report's figure.
        t.start();
        tq::report::ReportData d = header();
        tq::report::takeRecords(curves, &d);
        setLimits(d);
        d.includeRecords = true;
        write(d, &pages, &bytes);
        // The first report of a process also loads the font.
        if (run == 0)
            cold = t.nsecsElapsed() / 1e6;
        else
            full.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("report benchmark: a full memory, %d records × 10 values, with the records table:"
                " %d pages, %lld KB\n",
                kRecords, pages, bytes / 1024);
    row("records read into curves (not in the report)", reading);
    std::printf("  %-46s %7.1f ms\n", "report written, the first in the process", cold);
    row("report written", full);
    // A missed goal is only printed; the exit code stays 0.
    std::printf("  goal 1 s: %s\n", median(full) <= 1000 ? "met" : "NOT met");

    // Built once, outside the timed loops, and shared by the runs below and by the history.
    const tq::report::ReportData y = year();
    QList<double> facts, yearly;
    for (int run = 0; run < kYearRuns; ++run) {
        t.start();
        // The result is dropped, as only the time it takes matters here.
        tq::report::reportFacts(y);
        facts.append(t.nsecsElapsed() / 1e6);
        t.start();
        write(y, &pages, &bytes);
        yearly.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("a year of one-minute records, %d × 10 values, without the records table:"
                " %d pages, %lld KB\n",
                kYear, pages, bytes / 1024);
    row("its figures and fingerprint alone", facts);
    row("report written", yearly);
    std::printf("  goal 2 s: %s\n", median(yearly) <= 2000 ? "met" : "NOT met");

    // The same year from an SQLite history, as `tq8860m-cli report --logger`
    // reads it: the range queried, its place in the chain, the report.
    using namespace tq::history;
    QString why;
    const HistoryUrl url = HistoryUrl::sqliteFile(dir.filePath(QStringLiteral("year.sqlite")));
    qint64 logger = 0;
    {
        // The inner scope ends this store before the timed runs open their own; only the logger's
        // id is carried out.
        HistoryStore store;
        const auto l =
            store.open(url, &why)
                ? store.findOrCreateLogger(QStringLiteral("冷库 1 号"), QStringLiteral("COM3"), 1,
                                           QStringLiteral("bench"), &why)
                : std::nullopt;
        // The order matters: l is tested before l->id is used, and the first step that fails stops
        // the chain with its reason in why.
        if (!l || !store.addDownload(l->id, memoryOf(y), &why) || !store.close(&why)) {
            std::fprintf(stderr, "bench_report: %s\n", qPrintable(why));
            return 1;
        }
        logger = l->id;
    }
    QList<double> queried, fromHistory;
    for (int run = 0; run < kYearRuns; ++run) {
        t.start();
        // A new store in each run makes opening and closing it part of the measured time.
        HistoryStore store;
        store.open(url, &why);
        const auto readings =
            store.query(logger, y.times.constFirst(), y.times.constLast(), Source::Memory, &why);
        const auto position =
            store.chainPosition(logger, y.times.constFirst(), y.times.constLast(), &why);
        // Closed before the results are tested, so the failure path leaves no open store either.
        store.close();
        if (!readings || !position) {
            std::fprintf(stderr, "bench_report: %s\n", qPrintable(why));
            return 1;
        }
        // The timer is not restarted after this reading, so fromHistory below covers the query as
        // well as the report.
        queried.append(t.nsecsElapsed() / 1e6);
        tq::report::ReportData d = header();
        tq::report::takeReadings(*readings, 10, &d);
        setLimits(d);
        // The chain position goes into the report's source, with the hash as hexadecimal text.
        d.source.batch = position->batch;
        d.source.batchHash = QString::fromLatin1(position->hash.toHex());
        write(d, &pages, &bytes);
        fromHistory.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("the same year from an SQLite history: %d pages, %lld KB\n", pages, bytes / 1024);
    row("the range read (not the whole report)", queried);
    row("report written, the history read included", fromHistory);
    std::printf("  goal 2 s: %s\n", median(fromHistory) <= 2000 ? "met" : "NOT met");
    return 0;
}
