// How the downloaded data text becomes records: pieces at the marker text,
// clean-up and acceptance, time text, values with their sign rule and
// bounds, and the line written for each piece.
#include "RecordFixture.h"

#include "core/export/RecordProcessor.h"

#include <QtTest>

using tq::RecordProcessor;

namespace {

using fixture::kTen;
using fixture::kTime;
using fixture::kTimeText;
using fixture::record;

const QString kTenValues =
    QStringLiteral("25.30 60.20 -01.20 00.00 125.43 -529.92 -00.01 00.01 05.30 100.00 ");

} // namespace

class TstRecordProcessor : public QObject
{
    Q_OBJECT
private slots:
    void pieces_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("pieces"); // 0..N

        QTest::newRow("empty text") << QString() << -1 << QStringList();
        QTest::newRow("no marker")
            << QStringLiteral(" 15 07") << 0 << QStringList{QStringLiteral(" 15 07")};
        QTest::newRow("page text")
            << QStringLiteral(" 5B 5D 15 5B 5D 16 ") << 2
            << QStringList{QStringLiteral(" "), QStringLiteral("15 "), QStringLiteral("16 ")};
        QTest::newRow("bytes before the first marker")
            << QStringLiteral("09 E2 5B 5D 15") << 1
            << QStringList{QStringLiteral("09 E2 "), QStringLiteral("15")};
        QTest::newRow("markers back to back")
            << QStringLiteral("5B 5D 5B 5D ") << 2 << QStringList{QString(), QString(), QString()};
        QTest::newRow("lower case is no marker")
            << QStringLiteral(" 5b 5d 15") << 0 << QStringList{QStringLiteral(" 5b 5d 15")};
        QTest::newRow("marker needs its blank")
            << QStringLiteral(" 15 5B 5D") << 0 << QStringList{QStringLiteral(" 15 5B 5D")};
    }

    void pieces()
    {
        QFETCH(QString, raw);
        QFETCH(int, last);
        QFETCH(QStringList, pieces);
        const RecordProcessor p(raw, 6);
        QCOMPARE(p.lastPiece(), last);
        for (int j = 0; j < pieces.size(); ++j)
            QCOMPARE(p.piece(j).toString(), pieces.at(j));
    }

    // One piece (the raw text's piece 1) with V: its line, or nothing when
    // the piece is not taken.
    void take_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("V");
        QTest::addColumn<QString>("line"); // empty: not taken

        const QString at1 = QStringLiteral("@1\r\n");
        QTest::newRow("complete record, V 9")
            << record(kTime, kTen) << 9 << kTimeText + u' ' + kTenValues + at1;
        QTest::newRow("complete record, V 2: three values")
            << record(kTime, kTen) << 2 << kTimeText + QStringLiteral(" 25.30 60.20 -01.20 ") + at1;
        QTest::newRow("V 0: one value")
            << record(kTime, kTen) << 0 << kTimeText + QStringLiteral(" 25.30 ") + at1;
        QTest::newRow("V below 0 counts as 0")
            << record(kTime, kTen) << -4 << kTimeText + QStringLiteral(" 25.30 ") + at1;
        QTest::newRow("V 40: the pairs run out at ten")
            << record(kTime, kTen) << 40 << kTimeText + u' ' + kTenValues + at1;

        QStringList forty;
        for (int i = 0; i < 40; ++i)
            forty << QStringLiteral("0001");
        QTest::newRow("never more than 32 values")
            << record(kTime, forty) << 100
            << kTimeText + u' ' + QStringLiteral("00.01 ").repeated(32) + at1;

        // The sign rule: a high byte above 0x30 is negative.
        for (const auto &[word, text] : {std::pair{"3100", "-529.92"},
                                         {"30FF", "125.43"},
                                         {"FFFF", "-00.01"},
                                         {"0000", "00.00"},
                                         {"3000", "122.88"},
                                         {"8000", "-327.68"}}) {
            QTest::addRow("word %s", word)
                << record(kTime, {QString::fromLatin1(word), QStringLiteral("0000")}) << 0
                << kTimeText + u' ' + QString::fromLatin1(text) + u' ' + at1;
        }

        QTest::newRow("eight fields: not taken")
            << QStringLiteral(" 5B 5D 15 07 30 08 44 24 09 E2") << 9 << QString();
        QTest::newRow("nine fields: one value")
            << QStringLiteral(" 5B 5D 15 07 30 08 44 24 09 E2 17") << 9
            << kTimeText + QStringLiteral(" 25.30 ") + at1;
        QTest::newRow("0D0A anywhere: not taken")
            << record(kTime, kTen) + QStringLiteral(" 0D0A") << 9 << QString();
        QTest::newRow("0D 0A as two bytes is data")
            << record(kTime, {QStringLiteral("0D0A"), QStringLiteral("0000")}) << 0
            << kTimeText + QStringLiteral(" 33.38 ") + at1;
        QTest::newRow("empty piece: not taken") << QStringLiteral("5B 5D ") << 9 << QString();

        QTest::newRow("three blanks end the row at the empty field")
            << QStringLiteral(" 5B 5D 15 07 30 08 44 24 09 E2   17 84 00 00") << 9
            << kTimeText + QStringLiteral(" 25.30 ") + at1;
        QTest::newRow("two blanks are one")
            << QStringLiteral("5B 5D   15 07  30 08 44 24 09  E2 17 84  ") << 9
            << kTimeText + QStringLiteral(" 25.30 60.20 ") + at1;
        QTest::newRow("a field that is no byte ends the row")
            << record(kTime,
                      {QStringLiteral("09E2"), QStringLiteral("G784"), QStringLiteral("0212")})
            << 9 << kTimeText + QStringLiteral(" 25.30 ") + at1;
        QTest::newRow("a low byte that is no byte ends the row")
            << QStringLiteral(" 5B 5D 15 07 30 08 44 24 09 E2 17 X4 02 12") << 9
            << kTimeText + QStringLiteral(" 25.30 ") + at1;
        QTest::newRow("lower-case hex reads")
            << record(kTime, {QStringLiteral("09e2"), QStringLiteral("0000")}) << 0
            << kTimeText + QStringLiteral(" 25.30 ") + at1;
        QTest::newRow("a CR byte stuck to a high byte is dropped")
            << QStringLiteral(" 5B 5D 15 07 30 08 44 24 090D E2 0D17 84") << 9
            << kTimeText + QStringLiteral(" 25.30 60.20 ") + at1;
        QTest::newRow("a high byte of CRs only leaves the value 0")
            << QStringLiteral(" 5B 5D 15 07 30 08 44 24 0D0D E2 17 84") << 9
            << kTimeText + QStringLiteral(" 00.00 60.20 ") + at1;

        QTest::newRow("time fields: one digit gets two")
            << QStringLiteral(" 5B 5D 15 7 30 8 44 5 09 E2 17 84") << 0
            << QStringLiteral("2015年07月30日08时44分05秒 25.30 ") + at1;
    }

    // Pieces that hold a record but give no row, and why.
    void refusals_data()
    {
        using R = RecordProcessor::Refusal;
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("refusal");

        const QString values = QStringLiteral(" 09 E2 17 84");
        auto timed = [&](const char *time) {
            return QStringLiteral(" 5B 5D ") + QLatin1String(time) + values;
        };
        QTest::newRow("earliest time") << timed("00 01 01 00 00 00") << int(R::None);
        QTest::newRow("latest time") << timed("99 12 31 23 59 59") << int(R::None);
        QTest::newRow("month 00") << timed("15 00 30 08 44 24") << int(R::BadTime);
        QTest::newRow("month 13") << timed("15 13 30 08 44 24") << int(R::BadTime);
        QTest::newRow("day 00") << timed("15 07 00 08 44 24") << int(R::BadTime);
        QTest::newRow("day 32") << timed("15 07 32 08 44 24") << int(R::BadTime);
        QTest::newRow("hour 24") << timed("15 07 30 24 44 24") << int(R::BadTime);
        QTest::newRow("minute 60") << timed("15 07 30 08 60 24") << int(R::BadTime);
        QTest::newRow("second 90") << timed("15 07 09 08 17 90") << int(R::BadTime);
        QTest::newRow("hour EE (no BCD)") << timed("15 07 09 EE 17 50") << int(R::BadTime);
        QTest::newRow("day 3A") << timed("15 07 3A 08 44 24") << int(R::BadTime);
        QTest::newRow("year FF (unwritten memory)")
            << timed("FF FF FF FF FF FF") << int(R::BadTime);
        QTest::newRow("a sign in the time") << timed("15 07 30 08 44 -") << int(R::BadTime);

        const QString gap = QStringLiteral(" [GAP:200+200]");
        QTest::newRow("gap among the values") << QStringLiteral(" 5B 5D 15 07 30 08 44 24 09 E2") +
                                                     gap + QStringLiteral(" 17 84 00 00")
                                              << int(R::Cut);
        QTest::newRow("gap among the time bytes")
            << QStringLiteral(" 5B 5D 15 07") + gap + QStringLiteral(" 84 00 00 00 11 22 33 44")
            << int(R::Cut);
        QTest::newRow("gap after four fields: cut, not too short")
            << QStringLiteral(" 5B 5D 15 07 30 08") + gap << int(R::Cut);
        QTest::newRow("gap right after a whole record")
            << record(kTime, kTen) + gap + QStringLiteral(" 11 22 33") << int(R::None);
    }

    void refusals()
    {
        QFETCH(QString, raw);
        QFETCH(int, refusal);
        RecordProcessor p(raw, 9);
        QCOMPARE(p.lastPiece(), 1);
        RecordProcessor::Refusal why = RecordProcessor::Refusal::NotARecord;
        const auto row = p.take(1, &why);
        QCOMPARE(int(why), refusal);
        QCOMPARE(row.has_value(), refusal == int(RecordProcessor::Refusal::None));
        QVERIFY(p.timeText(1).isEmpty() == !row.has_value());
    }

    void take()
    {
        QFETCH(QString, raw);
        QFETCH(int, V);
        QFETCH(QString, line);
        RecordProcessor p(raw, V);
        QCOMPARE(p.lastPiece(), 1);
        const auto row = p.take(1);
        QCOMPARE(row.has_value(), !line.isEmpty());
        if (row)
            QCOMPARE(RecordProcessor::line(*row, 1), line);
    }

    // The work tables: the value of piece j, index i, in row j - 1,
    // column i; the time text of piece j; untaken pieces leave zeros.
    void workTables()
    {
        const QString raw = QStringLiteral("5B 5D 0D0A ") + record(kTime, kTen) +
                            record(QStringLiteral("16 01 02 03 04 05"),
                                   {QStringLiteral("3100"), QStringLiteral("0000")});
        RecordProcessor p(raw, 9);
        QCOMPARE(p.lastPiece(), 3);
        QVERIFY(!p.take(1));
        QVERIFY(p.take(2));
        QVERIFY(p.take(3));
        QCOMPARE(p.value(0, 0), 0.0f);
        QCOMPARE(p.value(1, 0), 25.3f);
        QCOMPARE(p.value(1, 9), 100.0f);
        QCOMPARE(p.value(2, 0), -529.92f);
        QCOMPARE(p.timeText(1), QString());
        QCOMPARE(p.timeText(2), kTimeText);
        QCOMPARE(p.timeText(3), QStringLiteral("2016年01月02日03时04分05秒"));
    }

    void cleanUp_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("outer blanks") << QStringLiteral("  15 07 ") << QStringLiteral("15 07");
        QTest::newRow("two blanks") << QStringLiteral("15  07") << QStringLiteral("15 07");
        QTest::newRow("three blanks leave two")
            << QStringLiteral("15   07") << QStringLiteral("15  07");
        QTest::newRow("four blanks leave two")
            << QStringLiteral("15    07") << QStringLiteral("15  07");
        QTest::newRow("line breaks stay")
            << QStringLiteral("15\r\n07 ") << QStringLiteral("15\r\n07");
    }

    void cleanUp()
    {
        QFETCH(QString, piece);
        QFETCH(QString, cleaned);
        QCOMPARE(RecordProcessor::cleanUp(piece), cleaned);
    }

    void valueText_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("5.3") << 5.3f << QStringLiteral("05.30");
        QTest::newRow("-1.2") << -1.2f << QStringLiteral("-01.20");
        QTest::newRow("125.43") << 125.43f << QStringLiteral("125.43");
        QTest::newRow("0") << 0.0f << QStringLiteral("00.00");
        QTest::newRow("-0.01") << -0.01f << QStringLiteral("-00.01");
        QTest::newRow("-529.92") << -529.92f << QStringLiteral("-529.92");
        QTest::newRow("12345.67") << 12345.67f << QStringLiteral("12345.67");
    }

    void valueText()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(RecordProcessor::valueText(value), text);
    }

    void heading_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QStringLiteral("1#温度");
        QTest::newRow("1") << 1 << QStringLiteral("1#湿度");
        QTest::newRow("2") << 2 << QStringLiteral("2#温度");
        QTest::newRow("9") << 9 << QStringLiteral("5#湿度");
        QTest::newRow("10") << 10 << QStringLiteral("6#温度");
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
