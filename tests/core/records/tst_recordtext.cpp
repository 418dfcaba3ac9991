// The texts of the record store without a window or a port: page counts,
// the decoded record line, the judgement of a record-memory reply and the
// lines of the download files.
#include "core/records/RecordText.h"

#include "core/link/Crc16.h"
#include "core/link/Hex.h"

#include <QTest>

using namespace tq::records;

namespace {
// The data text of a record as the logger stores it.
QString recordText(const QByteArray &time, const QList<quint16> &values)
{
    // Marker, six time bytes, then each value as two bytes with the high one first. Ten values
    // make 2 + 6 + 20 = 28 bytes.
    QByteArray r("\x5B\x5D", 2);
    r += time;
    for (quint16 v : values) {
        r += char(v >> 8);
        r += char(v & 0xFF);
    }
    // Each byte becomes three characters, a blank and two upper-case hex digits, so a row can cut
    // a record after n bytes with left(n * 3).
    return tq::replyEcho(r);
}

// The hex digits of the six bytes are themselves the digits of date and time, so this constant and
// kHead have to change together.
const QByteArray kTime = QByteArray::fromHex("150730084424");
const QString kHead = QStringLiteral("15年07月30日08时44分24秒：");
} // namespace

// Qt Test pairs slots by name: the one ending in _data fills a table, and its partner then runs
// once per row. Renaming only one of a pair cuts the rows off. fileItems has no table and runs
// once.
class TstRecordText : public QObject
{
    Q_OBJECT
private slots:
    void pages_data();
    void pages();
    void doneData_data();
    void doneData();
    void judge_data();
    void judge();
    void fileItems();
    void ranges_data();
    void ranges();
};

// The expected count is the whole part of the pointer divided by 200, cut towards zero, plus 1:
// 199 gives 0 + 1 = 1 and 560 gives 2 + 1 = 3.
void TstRecordText::pages_data()
{
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<int>("pages"); // -1: no page count

    QTest::newRow("0") << "0" << 1;
    QTest::newRow("199") << "199" << 1;
    QTest::newRow("200") << "200" << 2;
    QTest::newRow("399") << "399" << 2;
    QTest::newRow("560") << "560" << 3;
    QTest::newRow("65520") << "65520" << 328;
    // 399 / 200 is 1, plus 1 makes 2; rounding the pointer to 400 first would give 3.
    QTest::newRow("Int before the division") << "399.9" << 2;
    QTest::newRow("negative truncates towards zero") << "-150" << 1;
    QTest::newRow("Int of -0.5 is -1") << "-0.5" << 1;
    // Zero pages is still a result, unlike the refused texts below, which give no value at all.
    QTest::newRow("-200") << "-200" << 0;
    QTest::newRow("blanks around") << " 400 " << 3;
    QTest::newRow("empty box") << "" << -1;
    QTest::newRow("not a number") << "12a" << -1;
    QTest::newRow("beyond 32 bits") << "1e12" << -1;
}

void TstRecordText::pages()
{
    QFETCH(QString, pointer);
    QFETCH(int, pages);
    const auto got = pagesFromPointer(pointer);
    // As -1 stands for an empty result, no row can expect a real count of -1.
    QCOMPARE(got.has_value(), pages != -1);
    if (got)
        QCOMPARE(*got, qint64(pages));
}

void TstRecordText::doneData_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");

    // Words from 0x3100 are below zero; FFFF is no reading.
    const QList<quint16> ten{0x09E2, 0x1784, 0xFF88, 0x2710, 0xFFFF, 0, 1, 99, 100, 0x8000};
    // Each signed word is a count of hundredths, with at least two digits before the point and two
    // blanks after it: 0x09E2 = 2530 gives 25.30, and 0xFF88 = -120 gives -01.20.
    const QString tenValues = QStringLiteral("25.30  60.20  -01.20  100.00  --  00.00  "
                                             "00.01  00.99  01.00  -327.68  ");
    QTest::newRow("complete record") << recordText(kTime, ten) << kHead + tenValues;
    QTest::newRow("three values (14 byte texts)")
        << recordText(kTime, {0x09E2, 0x1784, 0x0005})
        << kHead + QStringLiteral("25.30  60.20  00.05  ");

    const QString full = recordText(kTime, ten);
    // Half a word at the end refuses the whole record, although nine complete values stand before
    // it.
    QTest::newRow("27 byte texts: last low byte missing") << full.left(27 * 3) << QString();
    QTest::newRow("13 byte texts: one high byte alone") << full.left(13 * 3) << QString();
    // Marker, time and two complete values, 2 + 6 + 4 = 12, are still too few for a line.
    QTest::newRow("12 byte texts") << full.left(12 * 3) << QString();
    QTest::newRow("one byte text") << QStringLiteral(" 5B") << QString();
    QTest::newRow("empty") << QString() << QString();
    // As long as the complete record, so only the absent marker can refuse it.
    QTest::newRow("no marker (empty memory)")
        << tq::replyEcho(QByteArray(28, char(0xFF))) << QString();
    QTest::newRow("markers swapped")
        << QString(full).replace(0, 6, QStringLiteral(" 5D 5B")) << QString();
    QTest::newRow("lower-case marker")
        << QString(full).replace(0, 6, QStringLiteral(" 5b 5d")) << QString();
    QTest::newRow("time digits copied as they stand")
        << recordText(QByteArray::fromHex("99AB0000FF01"), {0x0102, 0, 0})
        << QStringLiteral("99年AB月00日00时FF分01秒：02.58  00.00  00.00  ");
    // The two extra pieces bring the 12 byte texts up to the 14 that a line needs, yet only the
    // values before ZZ are shown.
    QTest::newRow("a piece that is no hex number ends the values")
        << recordText(kTime, {0x09E2, 0x1784}) + QStringLiteral(" ZZ 00")
        << kHead + QStringLiteral("25.30  60.20  ");
    // Seventeen values take 2 + 6 + 34 = 42 bytes; the last one lies beyond byte 40 and is
    // dropped.
    QTest::newRow("a 40-byte record gives 16 values, no more")
        << recordText(kTime, QList<quint16>(17, 0x0064))
        << kHead + QStringLiteral("01.00  ").repeated(16);
}

void TstRecordText::doneData()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(recordLine(text), line);
}

void TstRecordText::judge_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("kind");

    // Takes its argument by value, so the CRC goes onto a copy and each row gets a frame that is
    // whole as far as the CRC tells.
    auto withCrc = [](QByteArray b) {
        tq::appendCrc(b);
        return b;
    };
    // The third byte, C8, announces the 200 data bytes that follow it.
    const QByteArray page = withCrc(QByteArray::fromHex("0204C8") + QByteArray(200, char(0x5B)));
    QByteArray corrupt = page;
    // One bit of a data byte flips after the CRC was appended, so length, function and byte count
    // stay right and only the CRC can show the damage.
    corrupt[50] = char(corrupt[50] ^ 0x01);

    QTest::newRow("complete page") << page << int(ReplyKind::Good);
    QTest::newRow("record of two bytes")
        << withCrc(QByteArray::fromHex("0204025B5D")) << int(ReplyKind::Good);
    QTest::newRow("nothing") << QByteArray() << int(ReplyKind::Empty);
    // 84 is function 04 with its top bit set; the right CRC is what separates this reply from a
    // damaged one.
    QTest::newRow("exception") << withCrc(QByteArray::fromHex("028402"))
                               << int(ReplyKind::Exception);
    QTest::newRow("a data byte changed") << corrupt << int(ReplyKind::Damaged);
    QTest::newRow("cut short") << page.left(120) << int(ReplyKind::Damaged);
    QTest::newRow("four bytes") << page.left(4) << int(ReplyKind::Damaged);
    QTest::newRow("CRC right, shorter than its byte count")
        << withCrc(QByteArray::fromHex("0204C85B5D")) << int(ReplyKind::Damaged);
    QTest::newRow("CRC right, longer than its byte count")
        << withCrc(QByteArray::fromHex("0204025B5D15")) << int(ReplyKind::Damaged);
    // Byte count and CRC both fit here, so the function byte 03 alone decides.
    QTest::newRow("CRC right, another function")
        << withCrc(QByteArray::fromHex("0203025B5D")) << int(ReplyKind::Damaged);
}

void TstRecordText::judge()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, kind);
    QCOMPARE(int(judgeReply(reply)), kind);
}

void TstRecordText::fileItems()
{
    // page.txt: a quoted data text and CR LF.
    QCOMPARE(fileItem(QStringLiteral(" 5B 5D 15 07")), QByteArray("\" 5B 5D 15 07\"\r\n"));
    // An empty text still yields a quoted item of its own, not an empty result.
    QCOMPARE(fileItem(QString()), QByteArray("\"\"\r\n"));
    // data.txt: the display's lines keep CR LF inside the quotes, in UTF-8.
    QCOMPARE(fileItem(QStringLiteral("15年07月\n16年\n")),
             QByteArray("\"15\xE5\xB9\xB4"
                        "07\xE6\x9C\x88\r\n16\xE5\xB9\xB4\r\n\"\r\n"));
    // A line end that is already CR LF is kept and only the bare LF gains a CR, so nothing is
    // doubled.
    QCOMPARE(fileItem(QStringLiteral("a\r\nb\n")), QByteArray("\"a\r\nb\r\n\"\r\n"));

    QCOMPARE(plainDecimal(400), QStringLiteral("400"));
    QCOMPARE(plainDecimal(-28), QStringLiteral("-28"));
    QCOMPARE(plainDecimal(3.5), QStringLiteral("3.5"));
}

void TstRecordText::ranges_data()
{
    QTest::addColumn<QList<qint64>>("numbers");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << QList<qint64>{5} << "5";
    QTest::newRow("two apart") << QList<qint64>{5, 9} << "5、9";
    // Two neighbours are enough for a run, as 9 and 10 show; a number without neighbours stands
    // alone.
    QTest::newRow("runs") << QList<qint64>{1, 2, 3, 7, 9, 10} << "1～3、7、9～10";
    QTest::newRow("none") << QList<qint64>{} << "";
}

void TstRecordText::ranges()
{
    QFETCH(QList<qint64>, numbers);
    QFETCH(QString, text);
    QCOMPARE(numberRanges(numbers), text);
}

// No window is needed, so the main function creates only a core application. The moc output is
// included below it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstRecordText)
#include "tst_recordtext.moc"
