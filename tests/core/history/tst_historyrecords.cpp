// What a live read and a downloaded data text become in the history, and
// readings written back out as a workbook's rows and CSV lines.
#include "core/history/HistoryCurves.h"
#include "core/history/HistoryExport.h"
#include "core/history/HistoryRecords.h"
#include "core/history/RecordBytes.h"
#include "core/link/Hex.h"

#include <QTest>

using namespace tq;
using namespace tq::history;

// Follows readings into the history and out of it: the frame of a live read and the text of a
// download become readings and records, and readings become curves, counts and CSV lines.
// Declaring Words a metatype lets it be a column of test data. words() starts from channels
// without a reading and fills only the first ones, so an expected value also says that the
// channels after it are empty.
Q_DECLARE_METATYPE(tq::history::Words)

namespace {
QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

Words words(std::initializer_list<quint16> first)
{
    Words w = noReadings();
    int i = 0;
    for (quint16 v : first)
        w[i++] = v;
    return w;
}
} // namespace

class TstHistoryRecords : public QObject
{
    Q_OBJECT
private slots:
    void liveReply_data();
    void liveReply();
    void processedRecords();
    void curvesAndCounts();
    void csvLines();
};

void TstHistoryRecords::liveReply_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("replied");
    QTest::addColumn<Words>("expected");
    // Station, function, byte count, registers, CRC (not looked at here: the
    // request cycle took the frame as the answer).
    QTest::newRow("two registers")
        << bytes("0203040929178400 00") << true << words({0x0929, 0x1784});
    QTest::newRow("FFFF stays none")
        << bytes("020304FFFF1784 0000") << true << words({0xFFFF, 0x1784});
    // The byte count 0x18 is 24, twelve registers. The last two, 000B and 000C, have no place
    // among the ten words and are dropped.
    QTest::newRow("twelve registers, ten kept")
        << bytes("020318000100020003000400050006000700080009000A000B000C0000") << true
        << words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // A good frame without registers still counts as a reply; it just brings no readings.
    QTest::newRow("none asked for") << bytes("0203000000") << true << noReadings();
    // Function 0x83 is 3 with the top bit set, the Modbus sign of an exception. It counts as no
    // reply.
    QTest::newRow("exception reply") << bytes("0283020000") << false << noReadings();
    QTest::newRow("no reply") << QByteArray() << false << noReadings();
}

void TstHistoryRecords::liveReply()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, replied);
    QFETCH(Words, expected);
    const QDateTime at(QDate(2015, 7, 30), QTime(8, 44, 24));
    const LiveReading r = liveReadingOf(frame, at);
    QCOMPARE(r.time, at);
    QCOMPARE(r.replied, replied);
    QCOMPARE(r.words, expected);
}

// The records processing takes, with their 28 bytes; a text read twice
// (page.txt keeps every download) gives each record once.
void TstHistoryRecords::processedRecords()
{
    const QByteArray one = bytes("5B5D150730084424") + recordbytes::wordBytes(words({0x09E2}));
    const QByteArray two = bytes("5B5D150730084524") + recordbytes::wordBytes(words({0x09E3}));
    const QString text = replyEcho(one) + replyEcho(two) + replyEcho(one);
    const QList<MemoryRecord> all = history::processedRecords(text, 0);
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0).stamped, QDateTime(QDate(2015, 7, 30), QTime(8, 44, 24), Qt::UTC));
    QCOMPARE(all.at(0).raw, one);
    QCOMPARE(all.at(1).raw, two);
    // With 1 as the second argument, one of the two records is left.
    QCOMPARE(history::processedRecords(text, 1).size(), 1);
    QVERIFY(history::processedRecords(QString(), 0).isEmpty());
}

void TstHistoryRecords::curvesAndCounts()
{
    QList<Reading> readings(4);
    const QDateTime t(QDate(2015, 7, 30), QTime(23, 59), Qt::UTC);
    readings[0].time = t;
    readings[0].words = words({2530, 6020});
    readings[1].time = t.addSecs(60); // the next day
    readings[1].source = Source::Live;
    readings[1].replied = false;
    readings[2].time = t.addSecs(120);
    readings[2].source = Source::Live;
    readings[2].words = words({65036, 0xFFFF}); // -5.00 as the live panel reads it
    readings[3].time = t.addSecs(30);           // the clock went back
    // This reading keeps the source of a new Reading, and as a memory word 0x3100 is -529.92; a
    // live word would give 125.44.
    readings[3].words = words({0x3100});

    const RecordCurves c = historyCurves(readings, 2);
    QCOMPARE(c.records(), 4);
    QCOMPARE(c.series.size(), 2);
    QCOMPARE(c.series.at(0).heading, QStringLiteral("1#温度"));
    QCOMPARE(c.series.at(0).values.at(0), 25.30);
    QVERIFY(std::isnan(c.series.at(0).values.at(1)));
    QCOMPARE(c.series.at(0).values.at(2), -5.0);
    QCOMPARE(c.series.at(0).values.at(3), -529.92);
    QVERIFY(std::isnan(c.series.at(1).values.at(2)));
    // The last reading is stamped 23:59:30, after one at 00:01:00, so the curve breaks before it.
    // The missing reply is no break of this kind: its values are NaN instead.
    QCOMPARE(c.breakBefore, (QList<bool>{false, false, false, true}));

    const RangeCount n = countReadings(readings);
    QCOMPARE(n.readings, 3);
    QCOMPARE(n.noReply, 1);
    // 23:59 and 23:59:30 fall on the 30th, 00:00 and 00:01 on the 31st.
    QCOMPARE(n.days, 2);
}

void TstHistoryRecords::csvLines()
{
    QList<Reading> readings(2);
    readings[0].time = QDateTime(QDate(2015, 7, 30), QTime(8, 44, 24), Qt::UTC);
    readings[0].words = words({0x09E2, 0xFFFF, 0xFFFE});
    readings[1].time = readings[0].time.addSecs(1);
    readings[1].source = Source::Live;
    readings[1].replied = false;
    // 0xFFFF leaves its field empty, and 0xFFFE is 65534 - 65536 = -2, so -0.02. The reading
    // without a reply keeps its line, with three empty fields.
    QCOMPARE(QString::fromUtf8(historyCsv(readings, 3)),
             QStringLiteral("time,1#温度,1#湿度,2#温度\n"
                            "2015-07-30 08:44:24,25.30,,-0.02\n"
                            "2015-07-30 08:44:25,,,\n"));
}

QTEST_GUILESS_MAIN(TstHistoryRecords)
#include "tst_historyrecords.moc"
