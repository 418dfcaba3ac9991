// The records of the downloaded data text as 处理数据 shows them: a line per
// record with its place, the values the module settings ask for and no
// more, "--" where the logger has no reading.
#include "RecordFixture.h"

#include "core/export/RecordProcessor.h"

#include <QtTest>

using tq::RecordProcessor;

namespace {

using fixture::kTen;
using fixture::kTime;
using fixture::kTimeText;
using fixture::record;

// Each value is followed by a blank, the last one too. Whole numbers are padded to two digits with
// the sign in front, and "--" takes the seventh place so that the later values keep theirs.
const QString kTenValues =
    QStringLiteral("25.30 60.20 -01.20 00.00 125.43 -529.92 -- 00.01 05.30 100.00 ");
const QString kUnwritten = QStringLiteral(" FF").repeated(40);

// The line for place j: time, blank, values, "@j" and CRLF. Because values brings its own trailing
// blank, a row without values is the time, one blank and "@1".
QString lineOf(const QString &values, int j)
{
    return kTimeText + u' ' + values + QStringLiteral("@%1\r\n").arg(j);
}

} // namespace

Q_DECLARE_METATYPE(std::optional<qint32>)

class TstRecordProcessor : public QObject
{
    Q_OBJECT
private slots:
    // Every place's line, or nothing for a place without a record.
    void lines_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("V");
        // The expected lastPiece(), which counts places and not rows: a place whose record is
        // refused is still counted.
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("lines");

        const QString one = record(kTime, kTen);
        QTest::newRow("V 10") << one << 10 << 1 << lineOf(kTenValues, 1);
        // section() takes the first nine texts but drops the blank after the last, so it is added
        // again.
        QTest::newRow("V 9") << one << 9 << 1 << lineOf(kTenValues.section(u' ', 0, 8) + u' ', 1);
        QTest::newRow("V 2: two values")
            << one << 2 << 1 << lineOf(QStringLiteral("25.30 60.20 "), 1);
        QTest::newRow("V 0: no value") << one << 0 << 1 << lineOf(QString(), 1);
        QTest::newRow("V below 0 counts as 0") << one << -4 << 1 << lineOf(QString(), 1);
        QTest::newRow("V 40: the ten the record holds") << one << 40 << 1 << lineOf(kTenValues, 1);
        QTest::newRow("unwritten memory after the last record gives nothing")
            << one + kUnwritten << 10 << 1 << lineOf(kTenValues, 1);
        // A value is a signed 16-bit count of hundredths: FFFE is -2, shown as -00.02. FFFF would
        // be -0.01 but is kept for "no reading".
        QTest::newRow("no values: FFFF is none, FFFE is -0.02")
            << record(kTime, QStringList(9, QStringLiteral("FFFF")) << QStringLiteral("FFFE")) << 10
            << 1 << lineOf(QStringLiteral("-- ").repeated(9) + QStringLiteral("-00.02 "), 1);
        // The first record has month 13 and gives no row, yet the good one behind it is still
        // marked @2.
        QTest::newRow("a place without a record keeps its number")
            << record(QStringLiteral("15 13 30 08 44 24"), kTen) + one << 2 << 2
            << lineOf(QStringLiteral("25.30 60.20 "), 2);
        QTest::newRow("a record short of its bytes is no row")
            << one + fixture::partialRecord(kTime, {QStringLiteral("0102")}) << 1 << 2
            << lineOf(QStringLiteral("25.30 "), 1);
        // Whatever stands before the first marker is piece 0. Text without a marker therefore ends
        // at 0 and empty text at -1, and the loop from 1 in lines() runs for neither.
        QTest::newRow("text without a marker") << QStringLiteral(" 15 07") << 10 << 0 << QString();
        QTest::newRow("empty text") << QString() << 10 << -1 << QString();
    }

    void lines()
    {
        QFETCH(QString, raw);
        QFETCH(int, V);
        QFETCH(int, places);
        QFETCH(QString, lines);
        const RecordProcessor p(raw, V);
        QCOMPARE(p.lastPiece(), places);
        QString got;
        for (int j = 1; j <= p.lastPiece(); ++j) {
            if (const auto row = p.take(j)) {
                // The row is measured against the processor's own count because V may be out of
                // range: -4 has to act as 0, and 40 as the ten a record holds.
                QCOMPARE(row->values.size(), p.valuesPerRecord());
                got += RecordProcessor::line(*row, j);
            }
        }
        QCOMPARE(got, lines);
        // The places just outside the range give no row. Place 0 is the text before the first
        // marker and is never a record.
        QVERIFY(!p.take(0));
        QVERIFY(!p.take(p.lastPiece() + 1));
    }

    // Values are given in hundredths: 530 is 5.30 and is padded to "05.30", while -120 puts its
    // sign before the padding, "-01.20".
    void valueText_data()
    {
        QTest::addColumn<std::optional<qint32>>("hundredths");
        QTest::addColumn<QString>("text");
        QTest::newRow("5.30") << std::optional<qint32>(530) << QStringLiteral("05.30");
        QTest::newRow("-1.20") << std::optional<qint32>(-120) << QStringLiteral("-01.20");
        QTest::newRow("none") << std::optional<qint32>() << QStringLiteral("--");
    }

    void valueText()
    {
        QFETCH(std::optional<qint32>, hundredths);
        QFETCH(QString, text);
        QCOMPARE(RecordProcessor::valueText(hundredths), text);
    }

    // Columns count from 0 and go in pairs, temperature on even i and humidity on odd i, with i /
    // 2 + 1 as the pair's number. Column 9 is 9 / 2 + 1 = 5 and odd, so 5#湿度.
    void heading_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QStringLiteral("1#温度");
        QTest::newRow("1") << 1 << QStringLiteral("1#湿度");
        QTest::newRow("2") << 2 << QStringLiteral("2#温度");
        QTest::newRow("9") << 9 << QStringLiteral("5#湿度");
    }

    void heading()
    {
        QFETCH(int, i);
        QFETCH(QString, text);
        QCOMPARE(RecordProcessor::heading(i), text);
    }
};

QTEST_APPLESS_MAIN(TstRecordProcessor)
#include "tst_recordprocessor.moc"
