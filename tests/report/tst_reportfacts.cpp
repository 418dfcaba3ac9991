// What a report says about its records, without painting: the violation
// events and where a run ends, the verdict, the mean kinetic temperature for
// any ΔH, the fingerprint's canonical text, and the thinning and scales of
// the curves.
#include "RecordFixture.h"

#include "report/ChartAxes.h"
#include "report/CurveThinning.h"
#include "report/PdfReport.h"
#include "report/RecordFingerprint.h"
#include "report/ReportFacts.h"
#include "report/ReportRecords.h"

#include "core/analysis/RecordCurves.h"

#include <QCryptographicHash>
#include <QtTest>

#include <cmath>

using namespace tq;
using namespace tq::report;

namespace {

constexpr double kNone = kNoReading;

QDateTime minute(int m)
{
    return QDateTime(QDate(2015, 7, 30), QTime(8, 0), Qt::UTC).addSecs(m * 60);
}

// One temperature, a record at each of the minutes given.
ReportData oneValue(const QList<int> &minutes, const QList<double> &readings,
                    const ValueLimits &limits = {}, const QList<int> &breaks = {})
{
    ReportData d;
    for (int r = 0; r < minutes.size(); ++r) {
        d.times.append(minute(minutes.at(r)));
        d.breakBefore.append(breaks.contains(r));
    }
    d.series.append({QStringLiteral("1#温度"), true, readings, limits});
    return d;
}

QList<int> everyMinute(int n)
{
    QList<int> m;
    for (int i = 0; i < n; ++i)
        m.append(i);
    return m;
}

} // namespace

class TstReportFacts : public QObject
{
    Q_OBJECT
private slots:
    void violationEvents_data();
    void violationEvents();
    void verdict_data();
    void verdict();
    void statisticsOfTheWindow();
    void recordsOfADownload();
    void recordsOfTheHistory();
    void limitsOfAlarmSet();
    void meanKineticForAnyEnergy_data();
    void meanKineticForAnyEnergy();
    void canonicalText();
    void fingerprintOfManyRecords();
    void thinningKeepsExtremes();
    void thinningKeepsGaps();
    void timeTicks_data();
    void timeTicks();
    void valueScale();
};

void TstReportFacts::violationEvents_data()
{
    QTest::addColumn<QList<int>>("minutes");
    QTest::addColumn<QList<double>>("readings");
    QTest::addColumn<QList<int>>("breaks");
    QTest::addColumn<int>("below");
    QTest::addColumn<int>("above");
    QTest::addColumn<int>("first"); // the minute of the first crossing, -1 for none

    const QList<int> four = everyMinute(4);
    QTest::newRow("inside") << four << QList<double>{5, 6, 7, 2} << QList<int>{} << 0 << 0 << -1;
    QTest::newRow("a limit itself is inside")
        << four << QList<double>{8, 2, 8, 2} << QList<int>{} << 0 << 0 << -1;
    QTest::newRow("one run") << four << QList<double>{5, 9, 9.5, 5} << QList<int>{} << 0 << 1 << 1;
    QTest::newRow("two runs") << four << QList<double>{9, 5, 9, 5} << QList<int>{} << 0 << 2 << 0;
    QTest::newRow("a missing reading does not end a run")
        << four << QList<double>{5, 9, kNone, 9} << QList<int>{} << 0 << 1 << 1;
    QTest::newRow("below, then at once above")
        << four << QList<double>{1, 9, 9, 5} << QList<int>{} << 1 << 1 << 0;
    QTest::newRow("a pause in recording ends a run")
        << QList<int>{0, 1, 2, 10, 11} << QList<double>{5, 9, 9, 9, 9} << QList<int>{} << 0 << 2
        << 1;
    QTest::newRow("a step of one and a half intervals does not")
        << QList<int>{0, 2, 4, 7, 9} << QList<double>{9, 9, 9, 9, 9} << QList<int>{} << 0 << 1 << 0;
    QTest::newRow("the clock set back ends a run")
        << QList<int>{5, 6, 1, 2} << QList<double>{9, 9, 9, 9} << QList<int>{} << 0 << 2 << 5;
    QTest::newRow("records left out end a run")
        << four << QList<double>{9, 9, 9, 9} << QList<int>{2} << 0 << 2 << 0;
    QTest::newRow("no reading at all")
        << four << QList<double>{kNone, kNone, kNone, kNone} << QList<int>{} << 0 << 0 << -1;
}

// Limits 2 … 8: a run of readings outside one limit is one event.
void TstReportFacts::violationEvents()
{
    QFETCH(QList<int>, minutes);
    QFETCH(QList<double>, readings);
    QFETCH(QList<int>, breaks);
    QFETCH(int, below);
    QFETCH(int, above);
    QFETCH(int, first);

    const ReportFacts f = reportFacts(oneValue(minutes, readings, {2.0, 8.0}, breaks));
    const ValueFacts &v = f.values.at(0);
    QCOMPARE(v.eventsBelow, below);
    QCOMPARE(v.eventsAbove, above);
    QCOMPARE(v.firstCrossing, first < 0 ? QDateTime() : minute(first));
}

void TstReportFacts::verdict_data()
{
    QTest::addColumn<ValueLimits>("temperature");
    QTest::addColumn<ValueLimits>("humidity");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QStringList>("exceeded");

    const ValueLimits none;
    QTest::newRow("no limits") << none << none << int(Verdict::NoLimits) << QStringList{};
    QTest::newRow("within") << ValueLimits{0.0, 30.0} << ValueLimits{std::nullopt, 90.0}
                            << int(Verdict::Passed) << QStringList{};
    QTest::newRow("one value out") << ValueLimits{0.0, 30.0} << ValueLimits{std::nullopt, 60.0}
                                   << int(Verdict::Exceeded) << QStringList{"1#湿度"};
    QTest::newRow("both out") << ValueLimits{26.0, std::nullopt} << ValueLimits{70.0, 80.0}
                              << int(Verdict::Exceeded) << QStringList{"1#温度", "1#湿度"};
}

// The verdict over two values and a third without any reading, which is
// named but judged by nobody.
void TstReportFacts::verdict()
{
    QFETCH(ValueLimits, temperature);
    QFETCH(ValueLimits, humidity);
    QFETCH(int, verdict);
    QFETCH(QStringList, exceeded);

    ReportData d = oneValue(everyMinute(3), {25.0, 25.5, 24.0}, temperature);
    d.series.append({QStringLiteral("1#湿度"), false, {55.0, 65.0, 60.0}, humidity});
    d.series.append({QStringLiteral("5#温度"), true, {kNone, kNone, kNone}, temperature});
    const ReportFacts f = reportFacts(d);
    QCOMPARE(int(f.verdict), verdict);
    QCOMPARE(f.exceeded, exceeded);
    QCOMPARE(f.noReadings, QStringList{"5#温度"});
}

// Count, extremes, mean and time outside are those of the window and of
// `stats`; worked out here by hand for readings five minutes apart.
void TstReportFacts::statisticsOfTheWindow()
{
    const ReportData d =
        oneValue({0, 5, 10, 15, 20, 25, 40}, {4.0, 9.0, kNone, 9.5, 1.0, 5.0, 9.0}, {2.0, 8.0});
    const ReportFacts f = reportFacts(d);
    QCOMPARE(f.records, 7);
    QCOMPARE(f.first, minute(0));
    QCOMPARE(f.last, minute(40));
    QCOMPARE(f.usualInterval, 300);
    const SeriesStatistics &st = f.values.at(0).statistics;
    QCOMPARE(st.count, 6);
    QCOMPARE(st.minimum, 1.0);
    QCOMPARE(st.minimumAt, minute(20));
    QCOMPARE(st.maximum, 9.5);
    QCOMPARE(st.maximumAt, minute(15));
    QCOMPARE(st.mean, 37.5 / 6);
    // Above: 9.0 at 5 (until 10), 9.5 at 15, 9.0 at 40 (the last): 3 × 5 min.
    QCOMPARE(st.secondsAbove, 900);
    QCOMPARE(st.secondsBelow, 300);
    // The missing reading at 10 leaves the run from 5 to 15 whole; the pause
    // from 25 to 40 starts a new one.
    QCOMPARE(f.values.at(0).eventsAbove, 2);
    QCOMPARE(f.values.at(0).eventsBelow, 1);
}

// A downloaded text read as the window's curves: the same records, a missing
// reading a gap, and the same figures as the window's table.
void TstReportFacts::recordsOfADownload()
{
    QStringList missing = fixture::kTen;
    missing[0] = QStringLiteral("FFFF");
    const QString text = fixture::record(QStringLiteral("15 07 30 08 00 00"), fixture::kTen) +
                         fixture::record(QStringLiteral("15 07 30 08 05 00"), fixture::kTen) +
                         fixture::record(QStringLiteral("15 07 30 08 10 00"), missing);
    const RecordCurves curves = readCurves(text, 10);
    QCOMPARE(curves.records(), 3);

    ReportData d;
    takeRecords(curves, &d);
    d.series[0].limits = {std::nullopt, 20.0};
    QCOMPARE(d.times, curves.times);
    QCOMPARE(d.series.size(), curves.series.size());
    QCOMPARE(d.series.at(1).heading, QStringLiteral("1#湿度"));
    QVERIFY(std::isnan(d.series.at(0).readings.at(2)));
    const ReportFacts f = reportFacts(d);
    const SeriesStatistics window = seriesStatistics(curves, 0, d.series.at(0).limits);
    const SeriesStatistics &st = f.values.at(0).statistics;
    QCOMPARE(st.count, 2);
    QCOMPARE(st.count, window.count);
    QCOMPARE(st.maximum, window.maximum);
    QCOMPARE(st.mean, window.mean);
    QCOMPARE(st.secondsAbove, window.secondsAbove);
    QCOMPARE(st.secondsAbove, 600);
    QCOMPARE(f.values.at(0).eventsAbove, 1);
}

// The history's readings in time order: a missing reading a gap, and of a
// time that holds two different records the first stored.
void TstReportFacts::recordsOfTheHistory()
{
    const auto reading = [](int m, int conflict, quint16 temperature) {
        history::Reading r;
        r.time = minute(m);
        r.conflict = conflict;
        r.words[0] = temperature;
        r.words[1] = 6020;
        return r;
    };
    const QList<history::Reading> readings{reading(0, 0, 2530), reading(5, 0, history::kNoReading),
                                           reading(5, 1, 2600), reading(10, 0, 0xFF88)};
    ReportData d;
    QCOMPARE(takeReadings(readings, 2, &d), 1);
    QCOMPARE(d.times, (QList<QDateTime>{minute(0), minute(5), minute(10)}));
    QCOMPARE(d.series.size(), 2);
    QCOMPARE(d.series.at(0).heading, QStringLiteral("1#温度"));
    QVERIFY(d.series.at(0).temperature);
    QCOMPARE(d.series.at(1).heading, QStringLiteral("1#湿度"));
    QVERIFY(!d.series.at(1).temperature);
    QCOMPARE(d.series.at(0).readings.at(0), 25.30);
    QVERIFY(std::isnan(d.series.at(0).readings.at(1)));
    QCOMPARE(d.series.at(0).readings.at(2), -1.20);
    QCOMPARE(d.series.at(1).readings, (QList<double>{60.20, 60.20, 60.20}));
    QVERIFY(whyNoReport(d).isEmpty());
}

// Each value has its own limits of alarm.set, found by its heading.
void TstReportFacts::limitsOfAlarmSet()
{
    alarms::AlarmSettings settings;
    QVERIFY(settings.set(0, {2.0, 8.0}));
    QVERIFY(settings.set(3, {std::nullopt, 75.0}));
    ReportData d;
    for (const char *heading : {"1#温度", "1#湿度", "2#湿度", "温度"})
        d.series.append({QString::fromUtf8(heading), true, {}, {1.0, 2.0}});
    takeLimits(settings, &d);
    QCOMPARE(d.series.at(0).limits.lower, 2.0);
    QCOMPARE(d.series.at(0).limits.upper, 8.0);
    QVERIFY(!d.series.at(1).limits.lower && !d.series.at(1).limits.upper);
    QVERIFY(!d.series.at(2).limits.lower);
    QCOMPARE(d.series.at(2).limits.upper, 75.0);
    QVERIFY(!d.series.at(3).limits.lower && !d.series.at(3).limits.upper);
}

void TstReportFacts::meanKineticForAnyEnergy_data()
{
    QTest::addColumn<double>("energy");
    QTest::newRow("83.144 kJ/mol") << 83.144;
    QTest::newRow("100 kJ/mol") << 100.0;
    QTest::newRow("60 kJ/mol") << 60.0;
}

// MKT = (ΔH/R) / -ln(Σ exp(-ΔH/(R·Tᵢ)) / n), written out directly.
void TstReportFacts::meanKineticForAnyEnergy()
{
    QFETCH(double, energy);
    const QList<double> celsius = {2.0, 8.5, 25.0, 40.0, -18.0};
    const double a = energy * 1000 / 8.3144;
    double sum = 0;
    for (double c : celsius)
        sum += std::exp(-a / (c + 273.15));
    const double expected = a / -std::log(sum / celsius.size()) - 273.15;

    ReportData d = oneValue(everyMinute(5), celsius);
    d.activationEnergy = energy;
    const auto mkt = reportFacts(d).values.at(0).meanKinetic;
    QVERIFY(mkt);
    QVERIFY2(std::abs(*mkt - expected) < 1e-9, qPrintable(QString::number(*mkt, 'f', 12)));
    QVERIFY(!meanKineticTemperature({20.0, -273.15}, energy));
}

// The canonical text of the README, byte for byte; its SHA-256 as sha256sum
// gives it for that text.
void TstReportFacts::canonicalText()
{
    ReportData d;
    d.times = {QDateTime(QDate(2015, 7, 30), QTime(8, 44, 24), Qt::UTC),
               QDateTime(QDate(2015, 7, 30), QTime(8, 49, 24), Qt::UTC)};
    d.series = {{QStringLiteral("1#温度"), true, {25.3, kNone}, {}},
                {QStringLiteral("1#湿度"), false, {60.2, -1.2}, {}}};
    QCOMPARE(canonicalRecords(d), QByteArray("time,1#温度,1#湿度\n"
                                             "2015-07-30 08:44:24,25.30,60.20\n"
                                             "2015-07-30 08:49:24,,-1.20\n"));
    QCOMPARE(recordFingerprint(d),
             QStringLiteral("693fae5cd7aab785819c21cdd7b832e03d4d1f8db1fef89c42d2ea7940f1e638"));
}

// Many records, hashed in pieces: the same as the text written with printf
// and hashed whole; values from -10.00 to 10.00, "-0.05" among them.
void TstReportFacts::fingerprintOfManyRecords()
{
    constexpr int kRecords = 30000;
    ReportData d;
    d.series = {{QStringLiteral("1#温度"), true, {}, {}},
                {QStringLiteral("1#湿度"), false, {}, {}}};
    QByteArray expected = "time,1#温度,1#湿度\n";
    const QDateTime start(QDate(2015, 12, 31), QTime(23, 0), Qt::UTC);
    for (int r = 0; r < kRecords; ++r) {
        const QDateTime t = start.addSecs(r * 61);
        const double a = (r % 2001 - 1000) / 100.0;
        const double b = r % 7 == 0 ? kNone : r / 100.0;
        d.times.append(t);
        d.series[0].readings.append(a);
        d.series[1].readings.append(b);
        expected += t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() +
                    QString::asprintf(",%.2f,", a).toLatin1() +
                    (std::isnan(b) ? QByteArray() : QString::asprintf("%.2f", b).toLatin1()) + '\n';
    }
    QCOMPARE(canonicalRecords(d), expected);
    QCOMPARE(recordFingerprint(d),
             QString::fromLatin1(
                 QCryptographicHash::hash(expected, QCryptographicHash::Sha256).toHex()));
}

// A year of minutes on 1000 columns: at most two points a column, and the
// single highest and lowest reading among them.
void TstReportFacts::thinningKeepsExtremes()
{
    constexpr int kRecords = 525600;
    QList<double> x;
    QList<double> v;
    for (int r = 0; r < kRecords; ++r) {
        x.append(r * 60.0);
        v.append(20.0 + std::sin(r / 5000.0));
    }
    v[123457] = 35.0;
    v[400001] = -5.0;
    const auto pieces = thinCurve(x, v, {}, 0, x.constLast(), 1000);
    QCOMPARE(pieces.size(), 1);
    const QList<QPointF> &p = pieces.first();
    QVERIFY2(p.size() <= 2000, qPrintable(QString::number(p.size())));
    QVERIFY(p.contains(QPointF(123457 * 60.0, 35.0)));
    QVERIFY(p.contains(QPointF(400001 * 60.0, -5.0)));
    for (qsizetype i = 1; i < p.size(); ++i)
        QVERIFY(p.at(i - 1).x() < p.at(i).x());
}

// A missing reading and a gap in the records break the curve; a reading
// alone is a piece of one point; the lowest and highest reading of a column
// come in their order in time.
void TstReportFacts::thinningKeepsGaps()
{
    const QList<double> x = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const QList<double> v = {1, 2, kNone, 3, 4, 5, kNone, 7, kNone};
    const QList<bool> gap = {false, false, false, false, false, true, false, false, false};
    const auto pieces = thinCurve(x, v, gap, 0, 8, 100);
    QCOMPARE(pieces,
             (QList<QList<QPointF>>{{{0, 1}, {1, 2}}, {{3, 3}, {4, 4}}, {{5, 5}}, {{7, 7}}}));

    const auto one = thinCurve({0, 1, 2, 3}, {5, 9, 1, 6}, {}, 0, 3, 1);
    QCOMPARE(one, (QList<QList<QPointF>>{{{1, 9}, {2, 1}}}));
}

void TstReportFacts::timeTicks_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QStringList>("labels");

    const QDateTime start(QDate(2015, 7, 30), QTime(8, 3), Qt::UTC);
    QTest::newRow("an hour") << start << start.addSecs(3600)
                             << QStringList{"07-30 08:10", "07-30 08:20", "07-30 08:30",
                                            "07-30 08:40", "07-30 08:50", "07-30 09:00"};
    QTest::newRow("three days") << start << start.addDays(3)
                                << QStringList{"07-30 12:00", "07-31 00:00", "07-31 12:00",
                                               "08-01 00:00", "08-01 12:00", "08-02 00:00"};
    QTest::newRow("a year") << start << start.addDays(365)
                            << QStringList{"2015-09", "2015-11", "2016-01",
                                           "2016-03", "2016-05", "2016-07"};
}

// Round times, never more than eight.
void TstReportFacts::timeTicks()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QStringList, labels);
    QStringList got;
    for (const TimeTick &t : report::timeTicks(from, to, 8)) {
        QVERIFY(t.at >= from && t.at <= to);
        got.append(t.label);
    }
    QCOMPARE(got, labels);
}

void TstReportFacts::valueScale()
{
    const ValueScale s = report::valueScale(1.2, 8.7, 8);
    QCOMPARE(s.step, 1.0);
    QCOMPARE(s.low, 1.0);
    QCOMPARE(s.high, 9.0);
    QCOMPARE(s.ticks.size(), 9);
    // All readings equal: a scale around them all the same.
    const ValueScale flat = report::valueScale(20, 20, 8);
    QVERIFY(flat.low < 20 && flat.high > 20);
}

QTEST_GUILESS_MAIN(TstReportFacts)
#include "tst_reportfacts.moc"
