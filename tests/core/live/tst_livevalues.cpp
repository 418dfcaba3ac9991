// The value rule, the number picture and the request boxes of the live
// reading, without a window or a port.
#include "core/live/LiveValues.h"

#include <QTest>

using namespace tq::live;

class TstLiveValues : public QObject
{
    Q_OBJECT
private slots:
    void valueRule_data();
    void valueRule();
    void replyTexts_data();
    void replyTexts();
    void request_data();
    void request();
    void interval_data();
    void interval();
};

void TstLiveValues::valueRule_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0x0929") << 0x0929 << " 23.45";
    QTest::newRow("0x0200") << 0x0200 << " 05.12";
    QTest::newRow("zero") << 0 << " 00.00";
    QTest::newRow("40000 highest positive") << 40000 << "4 00.00";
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
    for (int k = 0; k < 24; ++k)
        full += QByteArray::fromHex(k % 2 ? "0200" : "0929");
    full += QByteArray::fromHex("ABCD");
    QStringList ten;
    for (int k = 0; k < 10; ++k)
        ten << (k % 2 ? " 05.12" : " 23.45");

    QTest::newRow("24 values: only the ten boxes") << full << 24 << ten;
    QTest::newRow("count 2: first panel only") << full << 2 << ten.mid(0, 2);
    QTest::newRow("count 0: nothing") << full << 0 << QStringList();
    QTest::newRow("exception reply of 5 bytes")
        << QByteArray::fromHex("0283020000") << 24 << QStringList();
    QTest::newRow("6 bytes: one value")
        << QByteArray::fromHex("0203020929AB") << 24 << QStringList{" 23.45"};
    QTest::newRow("cut short inside value 1") << full.left(6) << 24 << QStringList{" 23.45"};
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
    QCOMPARE(replyValueTexts(reply, maxLength), texts);
}

void TstLiveValues::request_data()
{
    QTest::addColumn<QStringList>("boxes"); // address, function, start, count
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("badCaption");
    QTest::addColumn<QList<int>>("bytes");

    QTest::newRow("design texts") << QStringList{"2", "3", "1", "24"} << true << QString()
                                  << QList<int>{2, 3, 1, 24};
    QTest::newRow("fractions rounded down") << QStringList{"2.9", "3.5", "10.99", "24.2"} << true
                                            << QString() << QList<int>{2, 3, 10, 24};
    QTest::newRow("limits") << QStringList{"255", "0", "255", "0"} << true << QString()
                            << QList<int>{255, 0, 255, 0};
    QTest::newRow("address text") << QStringList{"abc", "3", "1", "24"} << false
                                  << QStringLiteral("设备地址") << QList<int>{};
    QTest::newRow("address 256") << QStringList{"256", "3", "1", "24"} << false
                                 << QStringLiteral("设备地址") << QList<int>{};
    QTest::newRow("address -0.5 rounds to -1") << QStringList{"-0.5", "3", "1", "24"} << false
                                               << QStringLiteral("设备地址") << QList<int>{};
    QTest::newRow("function empty")
        << QStringList{"2", "", "1", "24"} << false << QStringLiteral("功能号") << QList<int>{};
    QTest::newRow("start 0") << QStringList{"2", "3", "0", "24"} << false
                             << QStringLiteral("起始地址") << QList<int>{};
    QTest::newRow("start 0.9 rounds to 0") << QStringList{"2", "3", "0.9", "24"} << false
                                           << QStringLiteral("起始地址") << QList<int>{};
    QTest::newRow("count 300") << QStringList{"2", "3", "1", "300"} << false
                               << QStringLiteral("数据长度") << QList<int>{};
}

void TstLiveValues::request()
{
    QFETCH(QStringList, boxes);
    QFETCH(bool, ok);
    QFETCH(QString, badCaption);
    QFETCH(QList<int>, bytes);
    BadBox bad;
    const auto r = parseRequest(boxes[0], boxes[1], boxes[2], boxes[3], &bad);
    QCOMPARE(r.has_value(), ok);
    if (ok) {
        QCOMPARE((QList<int>{r->device, r->function, r->start, r->count}), bytes);
    } else {
        QCOMPARE(bad.caption, badCaption);
        QVERIFY(!bad.expected.isEmpty());
    }
}

void TstLiveValues::interval_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ms"); // -1: refused
    QTest::newRow("design 1000") << "1000" << 1000;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("timer limit") << "65535" << 65535;
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("negative") << "-5" << -1;
    QTest::newRow("fraction") << "100.5" << -1;
    QTest::newRow("too long") << "65536" << -1;
    QTest::newRow("text") << "1s" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TstLiveValues::interval()
{
    QFETCH(QString, text);
    QFETCH(int, ms);
    QCOMPARE(parseInterval(text).value_or(-1), ms);
}

QTEST_APPLESS_MAIN(TstLiveValues)
#include "tst_livevalues.moc"
