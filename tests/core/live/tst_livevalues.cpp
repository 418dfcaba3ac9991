// The value rule and the number picture of the live reading, without a
// window or a port.
#include "core/live/LiveValues.h"

#include <QTest>

using namespace tq::live;

// Checks two steps apart: one register value to its text, then a whole reply frame to a list of
// texts.
class TstLiveValues : public QObject
{
    Q_OBJECT
private slots:
    void valueRule_data();
    void valueRule();
    void replyTexts_data();
    void replyTexts();
};

void TstLiveValues::valueRule_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0x0929") << 0x0929 << " 23.45";
    QTest::newRow("0x0200") << 0x0200 << " 05.12";
    QTest::newRow("zero") << 0 << " 00.00";
    // The hundreds stand apart from the last two whole digits, so 400.00 reads "4 00.00".
    QTest::newRow("40000 highest positive") << 40000 << "4 00.00";
    // Above 40000 a value counts as raw less 65536: 40001 gives -25535 hundredths, shown as "-2
    // 55.35".
    QTest::newRow("40001 lowest negative") << 40001 << "-2 55.35";
    QTest::newRow("65036 is -5.00") << 65036 << "- 05.00";
    QTest::newRow("65534 is -0.02") << 65534 << "- 00.02";
    QTest::newRow("9999 two-digit whole") << 9999 << " 99.99";
    QTest::newRow("10000 three digits") << 10000 << "1 00.00";
    QTest::newRow("one hundredth") << 1 << " 00.01";
}

void TstLiveValues::valueRule()
{
    QFETCH(int, raw);
    QFETCH(QString, shown);
    QCOMPARE(valueText(hundredths(quint16(raw))), shown);
}

void TstLiveValues::replyTexts_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QStringList>("texts");

    // 02 03 <n> then values 0x0929, 0x0200, 0xFFFF, ... and two CRC bytes.
    QByteArray full = QByteArray::fromHex("020330");
    // 24 values of two bytes make 48, the 0x30 in the header.
    for (int k = 0; k < 24; ++k)
        full += QByteArray::fromHex(k % 2 ? "0200" : "0929");
    full += QByteArray::fromHex("ABCD");
    QStringList ten;
    for (int k = 0; k < 10; ++k)
        ten << (k % 2 ? " 05.12" : " 23.45");

    QTest::newRow("24 values: only the ten boxes") << full << 24 << ten;
    QTest::newRow("count 2: first panel only") << full << 2 << ten.mid(0, 2);
    QTest::newRow("count 0: nothing") << full << 0 << QStringList();
    // Bytes 3 and 4 would make a value of zero, yet a reply this short yields nothing; one value
    // needs at least 6 bytes.
    QTest::newRow("exception reply of 5 bytes")
        << QByteArray::fromHex("0283020000") << 24 << QStringList();
    QTest::newRow("6 bytes: one value")
        << QByteArray::fromHex("0203020929AB") << 24 << QStringList{" 23.45"};
    // The sixth byte is half of the second value and is dropped.
    QTest::newRow("cut short inside value 1") << full.left(6) << 24 << QStringList{" 23.45"};
    // The byte count of 2 is not consulted: the length of the reply and the limit decide, so FE0C,
    // which is 65036, becomes -5.00.
    QTest::newRow("fewer registers: CRC read as next value")
        << QByteArray::fromHex("0203020929FE0C") << 3 << QStringList{" 23.45", "- 05.00"};
    QTest::newRow("empty") << QByteArray() << 24 << QStringList();
    // A channel without a reading shows no number at all.
    QTest::newRow("no reading 0xFFFF") << QByteArray::fromHex("020306FFFF0929FFFFABCD") << 3
                                       << QStringList{"--.--", " 23.45", "--.--"};
}

void TstLiveValues::replyTexts()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, maxLength);
    QFETCH(QStringList, texts);
    // By the signed rule 0xFFFF would be -0.01, but here it gives dashes and keeps its place in
    // the list. In that row the limit of 3 also keeps the CRC from being read as a fourth value.
    QCOMPARE(replyValueTexts(reply, maxLength), texts);
}

// These are plain function calls, so no application object is needed.
QTEST_APPLESS_MAIN(TstLiveValues)
#include "tst_livevalues.moc"
