// Decoding of configuration replies and the clock boxes' BCD texts, without
// a window or a port.
#include "core/device/DeviceReplies.h"

#include <QTest>

using namespace tq::device;

Q_DECLARE_METATYPE(tq::device::ClockBox)

class TstDeviceReplies : public QObject
{
    Q_OBJECT
private slots:
    void registerValues_data();
    void registerValues();
    void bcd_data();
    void bcd();
    void clockRead_data();
    void clockRead();
    void clockTexts_data();
    void clockTexts();
    void clockWrites();
    void clockWriteBadBox_data();
    void clockWriteBadBox();
};

// A reply is station, function, byte count, then two bytes for each register, high byte first.
// Register k starts at byte 3 + 2k: in 0203040100003C, k 1 reads 00 3C, which is 60. Several rows
// end without a checksum, so decoding may not depend on one.
void TstDeviceReplies::registerValues_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("value"); // -1: nothing

    QTest::newRow("address 5") << QByteArray::fromHex("0203020005C5B6") << 0 << 5;
    QTest::newRow("interval 60") << QByteArray::fromHex("020302003C0000") << 0 << 60;
    // In an exception reply the function has its high bit set (0x83 for 0x03), and the byte after
    // it is an error code, not a byte count.
    QTest::newRow("exception reply") << QByteArray::fromHex("028302C0F1") << 0 << -1;
    // 0x8000 is negative as a signed 16-bit number and gives nothing, while 0x7FFF, the greatest
    // positive one, still counts.
    QTest::newRow("high byte 0x80: signed, left alone")
        << QByteArray::fromHex("0203028000") << 0 << -1;
    QTest::newRow("32767 still shown") << QByteArray::fromHex("0203027FFF") << 0 << 32767;
    QTest::newRow("monitor first 256") << QByteArray::fromHex("0203040100003C") << 0 << 256;
    QTest::newRow("monitor second 60") << QByteArray::fromHex("0203040100003C") << 1 << 60;
    // Each register is judged alone: the refused 8000 in front does not hide the 0001 behind it.
    QTest::newRow("monitor second after bad first")
        << QByteArray::fromHex("02030480000001") << 1 << 1;
    QTest::newRow("short: second missing") << QByteArray::fromHex("020304010000") << 1 << -1;
    QTest::newRow("short: low byte missing") << QByteArray::fromHex("02030200") << 0 << -1;
    QTest::newRow("nothing") << QByteArray() << 0 << -1;
}

void TstDeviceReplies::registerValues()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, k);
    QFETCH(int, value);
    // No row expects a negative number, so -1 is free to stand for "nothing".
    QCOMPARE(registerValue(reply, k).value_or(-1), value);
}

void TstDeviceReplies::bcd_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("text");
    QTest::newRow("0x05") << 0x05 << "5";
    QTest::newRow("0x09 without leading zero") << 0x09 << "9";
    QTest::newRow("0x30") << 0x30 << "30";
    QTest::newRow("0x00") << 0x00 << "0";
    QTest::newRow("0x59") << 0x59 << "59";
}

void TstDeviceReplies::bcd()
{
    QFETCH(int, byte);
    QFETCH(QString, text);
    // The text is the byte's two hex digits read as decimal, less a leading zero: 0x30 is "30",
    // not 48.
    QCOMPARE(bcdText(quint8(byte)), text);
    QCOMPARE(bcdByte(text), std::optional<quint8>(quint8(byte)));
    // A leading zero is accepted as long as the text stays within two digits: "5" becomes "05" and
    // passes, "30" becomes "030" and is refused.
    QCOMPARE(bcdByte(QStringLiteral("0") + text).has_value(), text.size() == 1);
    // Anything but one or two decimal digits is refused.
    for (const char *bad : {"", "123", "1a", "A", "-1", "1.5", "+5", "5 5"})
        QVERIFY2(!bcdByte(QString::fromLatin1(bad)), bad);
}

void TstDeviceReplies::clockRead_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("withWeekday");
    // Box texts by index second..year; "-" marks a box left alone.
    QTest::addColumn<QStringList>("boxes");

    // The bytes do not come in box order. After the three header bytes they are minute 44, second
    // 24, day 30, hour 08, weekday 05, month 07, century 20 and year 15; the century has no box.
    QTest::newRow("clock read") << QByteArray::fromHex("02030844243008050720152BA5") << true
                                << QStringList{"24", "44", "8", "5", "30", "7", "15"};
    // This reply does carry a weekday, 04, but without withWeekday its box must not be touched.
    QTest::newRow("start time keeps weekday")
        << QByteArray::fromHex("020308050030080407201500") << false
        << QStringList{"0", "5", "8", "-", "30", "7", "15"};
    QTest::newRow("exception reply") << QByteArray::fromHex("028302C0F1") << true
                                     << QStringList{"-", "-", "-", "-", "-", "-", "-"};
    // The day travels before the hour, so it survives this cut although its box comes after the
    // weekday's, which is lost.
    QTest::newRow("cut after the hour") << QByteArray::fromHex("02030844243008") << true
                                        << QStringList{"24", "44", "8", "-", "30", "-", "-"};
    // The century byte has arrived but the year byte has not, and the century alone must not fill
    // the year box.
    QTest::newRow("cut before the year") << QByteArray::fromHex("02030844243008050720") << true
                                         << QStringList{"24", "44", "8", "5", "30", "7", "-"};
}

void TstDeviceReplies::clockRead()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, withWeekday);
    QFETCH(QStringList, boxes);
    // clockBoxTexts() lists just the boxes it has a text for, so a box it leaves out keeps the "-"
    // it starts with here.
    QStringList got(kClockBoxes, QStringLiteral("-"));
    for (const auto &[box, text] : clockBoxTexts(reply, withWeekday))
        got[box] = text;
    QCOMPARE(got, boxes);
}

// Qt counts weekdays from Monday 1 to Sunday 7, the clock from Sunday 1 to Saturday 7. Thursday is
// 4 in Qt and 5 here; Sunday and Saturday check both ends of the shift. The year keeps its last
// two digits.
void TstDeviceReplies::clockTexts_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("Thursday 30 July 2015 08:44:24")
        << QDateTime(QDate(2015, 7, 30), QTime(8, 44, 24))
        << QStringList{"24", "44", "8", "5", "30", "7", "15"};
    QTest::newRow("Sunday is 1") << QDateTime(QDate(2024, 3, 3), QTime(0, 0, 0))
                                 << QStringList{"0", "0", "0", "1", "3", "3", "24"};
    QTest::newRow("Saturday is 7") << QDateTime(QDate(2024, 12, 28), QTime(23, 59, 9))
                                   << QStringList{"9", "59", "23", "7", "28", "12", "24"};
}

void TstDeviceReplies::clockTexts()
{
    QFETCH(QDateTime, at);
    QFETCH(QStringList, boxes);
    const auto texts = clockTextsAt(at);
    QCOMPARE(QStringList(texts.begin(), texts.end()), boxes);
}

// Each BlockWrite is a register address, its high byte and its low byte. The digits are packed as
// BCD, so "44" becomes 0x44, and the year register comes first with 0x20 as its century.
void TstDeviceReplies::clockWrites()
{
    const std::array<QString, kClockBoxes> boxes{"24", "44", "8", "5", "30", "7", "15"};
    const auto clock = clockBlockWrites(0x22, boxes);
    QVERIFY(clock);
    QCOMPARE(clock->at(0), (BlockWrite{0x25, 0x20, 0x15}));
    QCOMPARE(clock->at(1), (BlockWrite{0x24, 0x05, 0x07}));
    QCOMPARE(clock->at(2), (BlockWrite{0x23, 0x30, 0x08}));
    QCOMPARE(clock->at(3), (BlockWrite{0x22, 0x44, 0x24}));
    // Another start address moves the addresses alone: 0x18 + 3 is 0x1B for the year, with the
    // same data bytes.
    const auto start = clockBlockWrites(0x18, boxes);
    QVERIFY(start);
    QCOMPARE(start->at(0), (BlockWrite{0x1B, 0x20, 0x15}));
    QCOMPARE(start->at(3), (BlockWrite{0x18, 0x44, 0x24}));
}

void TstDeviceReplies::clockWriteBadBox_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // Reading a start time leaves the weekday box alone, so it can still be empty when the block
    // is to be written.
    QTest::newRow("empty weekday (as at start)") << int(Weekday) << "";
    QTest::newRow("year of three digits") << int(Year) << "115";
    // Read as hex, "2A" would fit a byte, but A is no decimal digit and so no BCD.
    QTest::newRow("hex digit in the second") << int(Second) << "2A";
    QTest::newRow("blank minute") << int(Minute) << " ";
}

void TstDeviceReplies::clockWriteBadBox()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    std::array<QString, kClockBoxes> boxes{"24", "44", "8", "5", "30", "7", "15"};
    boxes[index] = text;
    // kClockBoxes is one past the last box, so if the failed call did not set bad, the comparison
    // with index would fail.
    ClockBox bad = kClockBoxes;
    QVERIFY(!clockBlockWrites(0x22, boxes, &bad));
    QCOMPARE(int(bad), index);
    QVERIFY(!clockBoxCaption(bad).isEmpty());
}

QTEST_APPLESS_MAIN(TstDeviceReplies)
#include "tst_devicereplies.moc"
