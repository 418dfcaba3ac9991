// The records of a downloaded text as curves (the pieces and values of
// processing, where each curve breaks) and what each curve sums up to: the
// count, the extremes with their time, the mean, the mean kinetic
// temperature and the time outside the limits.
#include "RecordFixture.h"

#include "core/analysis/RecordCurves.h"
#include "core/analysis/RecordStatistics.h"
#include "core/export/RecordProcessor.h"

#include <QtTest>

#include <cmath>

using namespace tq;

namespace {

using fixture::kTen;
using fixture::record;

// NaN marks a missing reading in a curve. In the test tables it also stands for a limit that is
// not set or a result that should be empty.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
// The leading blank keeps the mark apart from the field before it when texts are joined.
const QString kGap = QStringLiteral(" [GAP:200+200]");

// The time bytes of 30 July 2015, 08:mm:00.
QString at(int minute)
{
    // The two digits of a byte are read as they stand, so 15 means 2015 and minute 5 has to be
    // padded to 05.
    return QStringLiteral("15 07 30 08 %1 00").arg(minute, 2, 10, QChar(u'0'));
}

// Adds seconds instead of passing the minute to QTime, as some tracks go past the hour: minute 135
// gives 10:15. The times are in UTC, like those readCurves returns.
QDateTime timeAt(int minute)
{
    return QDateTime(QDate(2015, 7, 30), QTime(8, 0).addSecs(minute * 60), Qt::UTC);
}

// Curves of one series made by hand: a reading every listed minute, NaN for
// none; breakBefore marks the records where the curve breaks.
struct Track {
    // Minutes and values run side by side, one entry for each record, so both lists need the same
    // length. Breaks holds positions in those lists and not minutes: {2} breaks the curve before
    // the third record.
    QList<int> minutes;
    QList<double> values;
    QList<int> breaks = {};
};

// Builds what readCurves would return for one series, so the statistics can be checked without a
// text. The index is chosen to fit the quantity, as even indexes are temperatures and odd ones
// humidities.
RecordCurves curvesOf(const Track &t, bool temperature)
{
    RecordCurves c;
    for (int r = 0; r < t.minutes.size(); ++r) {
        c.times.append(timeAt(t.minutes.at(r)));
        c.pieces.append(r + 1);
        c.breakBefore.append(t.breaks.contains(r));
    }
    CurveSeries s;
    s.index = temperature ? 0 : 1;
    s.heading = RecordProcessor::heading(s.index);
    s.temperature = temperature;
    s.values = t.values;
    c.series.append(s);
    return c;
}

// Turns the NaN of a table column into a limit that is not set.
std::optional<double> limit(double v)
{
    return std::isnan(v) ? std::nullopt : std::optional<double>(v);
}

} // namespace

// Lets a Track travel through the test table as a column. The macro has to stand outside any
// namespace, after the struct is complete and before the column is added.
Q_DECLARE_METATYPE(Track)

class TstRecordCurves : public QObject
{
    Q_OBJECT
private slots:
    // Which records are drawn, from which pieces, and where every curve
    // breaks: what lies between two records and is not drawn, or a clock
    // set back.
    void records_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("V");
        // 0 means no limit on the number of records, and a fraction is cut off.
        QTest::addColumn<double>("limit");
        // Pieces are numbered from 1 through the text, and one that is not drawn keeps its number.
        // A list of 1 and 3 therefore says that piece 2 was left out.
        QTest::addColumn<QList<int>>("pieces");
        QTest::addColumn<QList<bool>>("breaks");
        QTest::addColumn<QStringList>("headings");
        // gap marks, cut, incomplete, bad time, stray fields
        QTest::addColumn<QList<int>>("notDrawn");

        const QStringList ten = {"1#温度", "1#湿度", "2#温度", "2#湿度", "3#温度",
                                 "3#湿度", "4#温度", "4#湿度", "5#温度", "5#湿度"};
        const QString three = record(at(0), kTen) + record(at(5), kTen) + record(at(10), kTen);
        const QList<bool> none3 = {false, false, false};
        const QList<int> all = {0, 0, 0, 0, 0};

        QTest::newRow("three records, V 10")
            << three << 10 << 0.0 << QList<int>{1, 2, 3} << none3 << ten << all;
        QTest::newRow("V 2: two curves") << three << 2 << 0.0 << QList<int>{1, 2, 3} << none3
                                         << QStringList{"1#温度", "1#湿度"} << all;
        // V may ask for more values than a record has; the curves stop at ten.
        QTest::newRow("V 32: the ten values a record holds")
            << three << 32 << 0.0 << QList<int>{1, 2, 3} << none3 << ten << all;
        // The records are still read and keep their times and pieces, though there is no curve to
        // show them.
        QTest::newRow("V 0: no curve")
            << three << 0 << 0.0 << QList<int>{1, 2, 3} << none3 << QStringList() << all;
        // 2.9 is cut to 2, so the third record is not read.
        QTest::newRow("record limit 2")
            << three << 10 << 2.9 << QList<int>{1, 2} << QList<bool>{false, false} << ten << all;
        // The short record is counted as incomplete. No break is marked, because no record follows
        // that could carry it.
        QTest::newRow("a record short of its bytes is not drawn")
            << record(at(0), kTen) + fixture::partialRecord(at(5), {"09E2", "1784"}) << 10 << 0.0
            << QList<int>{1} << QList<bool>{false} << ten << QList<int>{0, 0, 1, 0, 0};
        // The two fields ahead of the first record count as stray and the gap mark as one gap. The
        // first record carries no break, since nothing is drawn before it.
        QTest::newRow("bytes before the first marker")
            << QStringLiteral(" 44 24") + kGap + three << 10 << 0.0 << QList<int>{1, 2, 3} << none3
            << ten << QList<int>{1, 0, 0, 0, 2};

        // The extra field falls inside a value of the second record and spoils that record alone.
        // The third is read again and takes the break.
        QTest::newRow("a record left out: 0D0A")
            << record(at(0), kTen) +
                   record(at(5), kTen)
                       .replace(QStringLiteral(" 17 84"), QStringLiteral(" 17 0D0A 84")) +
                   record(at(10), kTen)
            << 10 << 0.0 << QList<int>{1, 3} << QList<bool>{false, true} << ten
            << QList<int>{0, 0, 1, 0, 0};
        // The record stops after its first value because the gap cuts it, so it adds to both the
        // gap marks and the cut records.
        QTest::newRow("a record cut by a block not read")
            << record(at(0), kTen) + QStringLiteral(" 5B 5D 15 07 30 08 05 00 09 E2") + kGap +
                   record(at(10), kTen)
            << 10 << 0.0 << QList<int>{1, 3} << QList<bool>{false, true} << ten
            << QList<int>{1, 1, 0, 0, 0};
        // The first record was complete when the gap came and stays drawn. The two fields after
        // the gap are neither a piece nor counted as stray, but the next record must break all the
        // same.
        QTest::newRow("a block not read after a whole record")
            << record(at(0), kTen) + kGap + QStringLiteral(" 11 22") + record(at(10), kTen) << 10
            << 0.0 << QList<int>{1, 2} << QList<bool>{false, true} << ten
            << QList<int>{1, 0, 0, 0, 0};
        QTest::newRow("time bytes that are no time")
            << record(at(0), kTen) + record(QStringLiteral("15 07 30 08 61 00"), kTen) +
                   record(at(10), kTen)
            << 10 << 0.0 << QList<int>{1, 3} << QList<bool>{false, true} << ten
            << QList<int>{0, 0, 0, 1, 0};
        // The month and the day are both within their usual ranges here, so only a check of the
        // date as a whole finds this one.
        QTest::newRow("30 February")
            << record(at(0), kTen) + record(QStringLiteral("15 02 30 08 05 00"), kTen) +
                   record(at(10), kTen)
            << 10 << 0.0 << QList<int>{1, 3} << QList<bool>{false, true} << ten
            << QList<int>{0, 0, 0, 1, 0};
        QTest::newRow("29 February of a leap year is a date")
            << record(QStringLiteral("16 02 29 08 05 00"), kTen) << 10 << 0.0 << QList<int>{1}
            << QList<bool>{false} << ten << all;
        // A record is compared with the one just before it. 08:05 after 08:10 breaks the curve,
        // while 08:06 after 08:05 does not, although it is still earlier than the first record.
        QTest::newRow("the clock set back")
            << record(at(10), kTen) + record(at(5), kTen) + record(at(6), kTen) << 10 << 0.0
            << QList<int>{1, 2, 3} << QList<bool>{false, true, false} << ten << all;
        // Without a record there are no series either, even though V asks for ten.
        QTest::newRow("empty text")
            << QString() << 10 << 0.0 << QList<int>() << QList<bool>() << QStringList() << all;
    }

    void records()
    {
        QFETCH(QString, raw);
        QFETCH(int, V);
        QFETCH(double, limit);
        QFETCH(QList<int>, pieces);
        QFETCH(QList<bool>, breaks);
        QFETCH(QStringList, headings);
        QFETCH(QList<int>, notDrawn);

        const RecordCurves c = readCurves(raw, V, limit);
        QCOMPARE(c.pieces, pieces);
        QCOMPARE(c.breakBefore, breaks);
        QCOMPARE(c.times.size(), pieces.size());
        QStringList names;
        for (const CurveSeries &s : c.series) {
            names << s.heading;
            // The name was added just above, so its position is the size less one. This holds the
            // series to the order of the values in a record.
            QCOMPARE(s.index, int(names.size()) - 1);
            QCOMPARE(s.temperature, s.index % 2 == 0);
            QCOMPARE(s.values.size(), pieces.size());
        }
        QCOMPARE(names, headings);
        const records::ReadingTally &t = c.tally;
        // The order here has to match that of the notDrawn column, which is a plain list of
        // numbers.
        QCOMPARE((QList<int>{t.gapMarks, t.cut, t.incomplete, t.badTime, t.strayFields}), notDrawn);
    }

    // The values are the records' own words as decimal numbers; the
    // logger's mark for no reading (FFFF) is none, never a point.
    void valuesOfTheRecords()
    {
        // FFFF gives no value, 0001 gives 0.01, and FFFE is 65534 - 65536 = -2 hundredths, or
        // -0.02. The word next to the mark for no reading is still a reading. The seven values not
        // listed here are expected to be missing.
        const QStringList second = {"FFFF", "0001", "FFFE"};
        const QString raw = record(QStringLiteral("15 07 30 08 44 24"), kTen) +
                            record(QStringLiteral("15 07 30 08 49 24"), second);
        const RecordCurves c = readCurves(raw, 10);
        QCOMPARE(c.times,
                 (QList<QDateTime>{QDateTime(QDate(2015, 7, 30), QTime(8, 44, 24), Qt::UTC),
                                   QDateTime(QDate(2015, 7, 30), QTime(8, 49, 24), Qt::UTC)}));
        const QList<double> first = {25.30,   60.20, -1.20, 0.00, 125.43,
                                     -529.92, kNone, 0.01,  5.30, 100.00};
        const QList<double> next = {kNone, 0.01,  -0.02, kNone, kNone,
                                    kNone, kNone, kNone, kNone, kNone};
        // Checked before the loop, which reaches into the list by position.
        QCOMPARE(c.series.size(), 10);
        for (int i = 0; i < 10; ++i) {
            // QCOMPARE takes two NaNs as equal, which a plain comparison would not, so missing
            // values can be checked in the same way as the others.
            QCOMPARE(c.series.at(i).values.at(0), first.at(i));
            QCOMPARE(c.series.at(i).values.at(1), next.at(i));
        }
    }

    // Hand-computed: readings every five minutes unless said, so the usual
    // interval is 300 s.
    void statistics_data()
    {
        QTest::addColumn<Track>("track");
        QTest::addColumn<bool>("temperature");
        QTest::addColumn<double>("lower"); // NaN: none
        QTest::addColumn<double>("upper");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<int>("minimumAt"); // minute
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("maximumAt");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("kinetic"); // NaN: none
        QTest::addColumn<qint64>("below");   // seconds
        QTest::addColumn<qint64>("above");

        // 25.5 at minute 15 stands until the next record, 300 s above. 19.0 is the last reading
        // and has no successor, so it counts for one usual interval, 300 s below. The missing
        // reading enters neither the count nor the mean: 87 / 4 = 21.75.
        QTest::newRow("a gap, one reading above and the last below")
            << Track{{0, 5, 10, 15, 20}, {20.5, kNone, 22.0, 25.5, 19.0}} << true << 20.0 << 25.0
            << 4 << 19.0 << 20 << 25.5 << 15 << 21.75 << 22.075249627206628 << qint64(300)
            << qint64(300);
        // The first reading lasts until the record without a value one minute later, which gives
        // 60 s. The missing one adds nothing, and the other three add 300 s each, the last by the
        // usual interval: 960 s in all.
        QTest::newRow("a reading before a gap stands until the gap")
            << Track{{0, 1, 5, 10, 15}, {30.0, kNone, 30.0, 30.0, 30.0}} << true << kNone << 25.0
            << 4 << 30.0 << 0 << 30.0 << 0 << 30.0 << 30.0 << qint64(0)
            << qint64(60 + 300 + 300 + 300);
        // A single record gives no interval to go by, so no time is counted although 5.0 is above
        // the limit.
        QTest::newRow("one value") << Track{{0}, {5.0}} << true << kNone << 4.0 << 1 << 5.0 << 0
                                   << 5.0 << 0 << 5.0 << 5.0 << qint64(0) << qint64(0);
        // With a count of 0 the extremes and the mean are not compared, so the zeros and the -1 in
        // this row are just fillers.
        QTest::newRow("all values missing")
            << Track{{0, 5}, {kNone, kNone}} << true << 0.0 << 1.0 << 0 << 0.0 << -1 << 0.0 << -1
            << 0.0 << kNone << qint64(0) << qint64(0);
        QTest::newRow("a humidity has no kinetic temperature")
            << Track{{0, 5, 10}, {50.0, 60.0, 70.0}} << false << 55.0 << 65.0 << 3 << 50.0 << 0
            << 70.0 << 10 << 60.0 << kNone << qint64(300) << qint64(300);
        QTest::newRow("the first of equal extremes")
            << Track{{0, 5, 10, 15}, {20.0, 25.0, 20.0, 25.0}} << true << kNone << kNone << 4
            << 20.0 << 0 << 25.0 << 5 << 22.5 << 22.832025320829596 << qint64(0) << qint64(0);
        QTest::newRow("a value on a limit is inside")
            << Track{{0, 5}, {25.0, 20.0}} << true << 20.0 << 25.0 << 2 << 20.0 << 5 << 25.0 << 0
            << 22.5 << 22.832025320829596 << qint64(0) << qint64(0);
        // 33.0 is followed by a pause of two hours, but nobody knows what the value was meanwhile.
        // It counts for 300 s and not for 7200 s, so five readings give 1500 s.
        QTest::newRow("a pause in recording counts one interval")
            << Track{{0, 5, 10, 130, 135}, {31.0, 32.0, 33.0, 34.0, 35.0}} << false << kNone << 30.0
            << 5 << 31.0 << 0 << 35.0 << 135 << 33.0 << kNone << qint64(0) << qint64(5 * 300);
        // From minute 5 to minute 2 the difference would be -180 s. The break makes that reading
        // count for one usual interval instead, so four readings give 1200 s.
        QTest::newRow("the clock set back: a break, never negative time")
            << Track{{0, 5, 2, 7}, {40.0, 40.0, 40.0, 40.0}, {2}} << false << kNone << 30.0 << 4
            << 40.0 << 0 << 40.0 << 0 << 40.0 << kNone << qint64(0) << qint64(4 * 300);
        // The plain mean is 10, while the kinetic temperature of 33.35 lies close to the warm
        // reading, which weighs far more.
        QTest::newRow("a wide spread")
            << Track{{0, 5}, {-20.0, 40.0}} << true << kNone << kNone << 2 << -20.0 << 0 << 40.0
            << 5 << 10.0 << 33.35205078918926 << qint64(0) << qint64(0);
        // -529.92 is below -273.15 and has no valid absolute temperature, so the kinetic result is
        // empty. The reading still enters the count, the minimum, the mean and the time below the
        // limit.
        QTest::newRow("below absolute zero: no kinetic temperature")
            << Track{{0, 5}, {-529.92, 20.0}} << true << -30.0 << kNone << 2 << -529.92 << 0 << 20.0
            << 5 << -254.96 << kNone << qint64(300) << qint64(0);
    }

    void statistics()
    {
        QFETCH(Track, track);
        QFETCH(bool, temperature);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(int, count);
        QFETCH(double, minimum);
        QFETCH(int, minimumAt);
        QFETCH(double, maximum);
        QFETCH(int, maximumAt);
        QFETCH(double, mean);
        QFETCH(double, kinetic);
        QFETCH(qint64, below);
        QFETCH(qint64, above);

        const RecordCurves c = curvesOf(track, temperature);
        // The 0 is the position in the list of series, not the index of the value: a humidity
        // track has index 1 but is still the first and only series.
        const SeriesStatistics st = seriesStatistics(c, 0, {limit(lower), limit(upper)});
        QCOMPARE(st.count, count);
        // Without readings the extremes have no time to compare, so these checks are left out.
        if (count > 0) {
            QCOMPARE(st.minimum, minimum);
            QCOMPARE(st.minimumAt, timeAt(minimumAt));
            QCOMPARE(st.maximum, maximum);
            QCOMPARE(st.maximumAt, timeAt(maximumAt));
            // Sums of decimal fractions carry rounding errors, so a small absolute tolerance is
            // used.
            QVERIFY(std::abs(st.mean - mean) < 1e-9);
        }
        // Checks first whether there should be a result at all, so an empty one cannot slip past
        // the comparison under the condition below.
        QCOMPARE(st.meanKinetic.has_value(), !std::isnan(kinetic));
        if (st.meanKinetic)
            QVERIFY2(std::abs(*st.meanKinetic - kinetic) < 1e-9,
                     qPrintable(QString::number(*st.meanKinetic, 'g', 17)));
        QCOMPARE(st.secondsBelow, below);
        QCOMPARE(st.secondsAbove, above);
        QCOMPARE(st.secondsOutside(), below + above);
    }

    // Against the formula worked out in 50-digit decimal arithmetic, apart
    // from this code: exp and ln of the mean of exp(-10000 / T).
    void meanKinetic_data()
    {
        QTest::addColumn<QList<double>>("celsius");
        QTest::addColumn<double>("expected"); // NaN: none

        QTest::newRow("four readings")
            << QList<double>{20.5, 22.0, 25.5, 19.0} << 22.075249627206628;
        // The plain mean of these is 11.2. The one reading of 30 lifts the kinetic temperature to
        // about 17.9.
        QTest::newRow("a warm excursion weighs more than the mean")
            << QList<double>{2, 8, 8, 8, 30} << 17.853908416874440;
        QTest::newRow("equal readings give themselves") << QList<double>{25.3, 25.3, 25.3} << 25.3;
        // exp(-10000 / 3.15 K) is far below the smallest double.
        QTest::newRow("near absolute zero") << QList<double>{-270.0, -269.5} << -269.50092321175991;
        // -273.15 is 0 K, where the exponent would divide by zero. The result is empty for the
        // whole list; the reading is not dropped to save the rest.
        QTest::newRow("at absolute zero") << QList<double>{-273.15, 20.0} << kNone;
        QTest::newRow("no readings") << QList<double>() << kNone;
    }

    void meanKinetic()
    {
        QFETCH(QList<double>, celsius);
        QFETCH(double, expected);
        const auto mkt = meanKineticTemperature(celsius);
        // Tested before the value is used, and it also covers the rows that expect no result.
        QCOMPARE(mkt.has_value(), !std::isnan(expected));
        if (mkt)
            QVERIFY2(std::abs(*mkt - expected) < 1e-9, qPrintable(QString::number(*mkt, 'g', 17)));
    }

    // The statistics of a text as processing reads it: the simulator's
    // channel 5 has no sensor, so its curves have no readings.
    void statisticsOfText()
    {
        QString raw;
        // The first word runs from 09E2 to 09E5, that is 2530 to 2533 hundredths, or 25.30 to
        // 25.33, at minutes 0, 5, 10 and 15. The digits are turned to upper case because
        // QString::arg writes hexadecimal in lower case.
        for (int m = 0; m < 4; ++m)
            raw +=
                record(at(m * 5), {QStringLiteral("09%1").arg(0xE2 + m, 2, 16).toUpper(), "1784",
                                   "0000", "0000", "0000", "0000", "0000", "0000", "FFFF", "FFFF"});
        const RecordCurves c = readCurves(raw, 10);
        QCOMPARE(usualInterval(c), qint64(300));
        // The limit lies between 25.31 and 25.32, so the last two readings are above it. One lasts
        // until the next record and the other for the usual interval, which makes the 600 s
        // expected below.
        const SeriesStatistics t = seriesStatistics(c, 0, {std::nullopt, 25.315});
        QCOMPARE(t.count, 4);
        QCOMPARE(t.minimum, 25.30);
        QCOMPARE(t.maximum, 25.33);
        QCOMPARE(t.maximumAt, timeAt(15));
        QVERIFY(std::abs(t.mean - 25.315) < 1e-9);
        QCOMPARE(t.secondsAbove, qint64(600));
        // Index 8 is 5#温度, whose words are FFFF in these records. The series exists but has
        // nothing to count, so its kinetic temperature is empty too.
        QCOMPARE(seriesStatistics(c, 8).count, 0);
        QVERIFY(!seriesStatistics(c, 8).meanKinetic);
    }
};

// Runs the tests with a core application only, as nothing here needs a window. The moc file is
// included after it because the test class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstRecordCurves)
#include "tst_recordcurves.moc"
