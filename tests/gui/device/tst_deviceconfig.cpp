// The commands of the tab "仪器设置" on the real window: address and baud
// code, record interval, device clock, start-of-recording time and storage
// state, against the fake logger on a virtual clock.
#include "HexBytes.h"
#include "TestRig.h"

#include "core/link/Hex.h"
#include "gui/form/Messages.h"
#include "ui_frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace tq;

namespace {

// A request written without its CRC, completed.
QByteArray frameOf(const char *bytes0to5)
{
    // Takes the first six bytes: station, function, two bytes of register and two of value or
    // count. Rows that spell out all eight bytes do not go through this helper, so they check the
    // program's CRC apart from the one FakeLogger computes.
    return FakeLogger::withCrc(hex(bytes0to5));
}

// Finds the button by its object name anywhere below the form. QVERIFY2 returns from this helper
// alone: with a wrong name the failure is recorded and the calling test runs on without the click.
void click(TestRig &rig, const QString &button)
{
    auto *b = rig.form().findChild<QPushButton *>(button);
    QVERIFY2(b, qPrintable(button));
    // Some of these buttons are hidden or lie outside the visible tab; their
    // handlers run all the same, so the click goes to the button itself.
    b->click();
}

// Gives null for an unknown name. setBoxes checks for that; the tests that call this directly use
// the result at once, so their names must exist on the form.
QLineEdit *box(TestRig &rig, const QString &name)
{
    return rig.form().findChild<QLineEdit *>(name);
}

// Entries "objectName=text".
void setBoxes(TestRig &rig, const QStringList &entries)
{
    for (const QString &e : entries) {
        // Splits at the first equals sign, so "txtRecInt=" empties the box and everything after
        // the sign is taken as typed, signs and letters included.
        const qsizetype eq = e.indexOf(u'=');
        QLineEdit *b = box(rig, e.left(eq));
        QVERIFY2(b, qPrintable(e));
        b->setText(e.mid(eq + 1));
    }
}

// The texts in the order of the txtTime array: second, minute, hour, day of the week, day, month,
// year. The expected lists in the tables have to keep this order, which is not the order of the
// bytes on the wire.
QStringList clockBoxes(TestRig &rig)
{
    QStringList out;
    for (QLineEdit *b : rig.form().txtTime)
        out << b->text();
    return out;
}

// Virtual milliseconds from the first frame to each frame, the first being 0. With nothing sent
// the loop never runs, so first() is not called on an empty list.
QList<qint64> sendTimes(const TestRig &rig)
{
    QList<qint64> out;
    for (const FakeLogger::Sent &s : rig.logger.sent)
        out << s.at - rig.logger.sent.first().at;
    return out;
}

// 30 July 2015, 08:44:24. The fourth entry is the day of the week counted from Sunday as 1, which
// makes Thursday 5, and the year has its last two digits only.
const QStringList kThursday{"24", "44", "8", "5", "30", "7", "15"}; // the rig's now
// Put into a box or label before a click to show whether it was written to: no decoded number can
// read like this. The tables spell the same text out as "old", so the two must change together.
const QString kOld = QStringLiteral("old");

} // namespace

// Qt Test runs each test slot once per row of the _data slot with the same name. Every run builds
// its own TestRig, so boxes, sent frames, waits and messages start afresh and the rows do not
// depend on their order.
class TstDeviceConfig : public QObject
{
    Q_OBJECT
private slots:
    void requestFrames_data();
    void requestFrames();
    void registerReplies_data();
    void registerReplies();
    void clockReplies_data();
    void clockReplies();
    void monitorReplies_data();
    void monitorReplies();
    void lateAnswerOfAnotherRead_data();
    void lateAnswerOfAnotherRead();
    void currentTime_data();
    void currentTime();
    void badBoxSendsNothing_data();
    void badBoxSendsNothing();
    void closedPort_data();
    void closedPort();
    void clickDuringBlockWrite_data();
    void clickDuringBlockWrite();
};

// Each row gives the boxes to change, then the exact frames, the waits and the send times the
// click must produce. Rows without a txtStationID entry expect station 2, which the rig's form
// holds already.
void TstDeviceConfig::requestFrames_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QList<qint32>>("waits");
    QTest::addColumn<QList<qint64>>("times"); // of each frame, from the first

    // A register read waits once, 200 ms, for its answer; a single register write waits 500 ms.
    // With one frame sent, the only send time is 0.
    const QList<qint32> read{200};
    const QList<qint32> write{500};
    const QList<qint64> one{0};
    // Four register writes, each followed by a 500 ms pause, then the coil.
    const QList<qint32> block{500, 500, 500, 500, 500, 500, 500, 500, 300};
    // Each register write takes 500 ms for its reply and 500 ms of pause, so the frames leave 1000
    // ms apart and the coil at 4000. The closing 300 ms wait comes after the last frame and
    // therefore shows in the waits but not here.
    const QList<qint64> blockTimes{0, 1000, 2000, 3000, 4000};

    // FA is 250: this read goes to that fixed station whatever the station box says, here 7.
    QTest::newRow("read address at 250")
        << "cmdReadAdd" << QStringList{"txtStationID=7"}
        << QList<QByteArray>{hex("FA 03 00 21 00 01 C1 8B")} << read << one;
    // Text in the station box does not stop this read, since the box is not used for it. The other
    // reads refuse such a box, as badBoxSendsNothing checks.
    QTest::newRow("read address, station box not a number")
        << "cmdReadAdd" << QStringList{"txtStationID=abc"}
        << QList<QByteArray>{hex("FA 03 00 21 00 01 C1 8B")} << read << one;
    QTest::newRow("read baud code")
        << "cmdReadRate" << QStringList{} << QList<QByteArray>{hex("02 03 00 20 00 01 85 F3")}
        << read << one;
    QTest::newRow("read baud code at station 9")
        << "cmdReadRate" << QStringList{"txtStationID=9"}
        << QList<QByteArray>{frameOf("09 03 00 20 00 01")} << read << one;
    // The current address is the low byte of the register number and the new one is the value: 2
    // to 5 gives register 0B 02, value 00 05.
    QTest::newRow("change address 2 to 5")
        << "cmdAddressChange" << QStringList{"txtCurrentAddr=2", "txtObjAddress=5"}
        << QList<QByteArray>{hex("02 06 0B 02 00 05 EA 1E")} << write << one;
    // The frame still goes to station 2 from the station box; the 7 typed as current address only
    // shows up in register 0B 07. 300 is 0x012C, so the value needs both bytes.
    QTest::newRow("change address to 300: value bytes 01 2C")
        << "cmdAddressChange" << QStringList{"txtCurrentAddr=7", "txtObjAddress=300"}
        << QList<QByteArray>{frameOf("02 06 0B 07 01 2C")} << write << one;
    QTest::newRow("change baud code 2 to 3")
        << "cmdBuadRate" << QStringList{"txtCurrentBuad=2", "txtObjectBuad=3"}
        << QList<QByteArray>{hex("02 06 0A 02 00 03 6B E0")} << write << one;
    // The upper ends of both ranges: 255 fills the low byte of the register number (0A FF) and
    // 65535 the whole value (FF FF).
    QTest::newRow("change baud code, new 65535")
        << "cmdBuadRate" << QStringList{"txtCurrentBuad=255", "txtObjectBuad=65535"}
        << QList<QByteArray>{frameOf("02 06 0A FF FF FF")} << write << one;
    QTest::newRow("read interval")
        << "cmdReadInterv" << QStringList{} << QList<QByteArray>{hex("02 03 00 2D 00 01 14 30")}
        << read << one;
    QTest::newRow("set interval 60")
        << "cmdSetRecInt" << QStringList{"txtRecInt=60"}
        << QList<QByteArray>{hex("02 06 00 2D 00 3C 19 E1")} << write << one;
    QTest::newRow("set interval 0 (stops recording)")
        << "cmdSetRecInt" << QStringList{"txtRecInt=0"}
        << QList<QByteArray>{frameOf("02 06 00 2D 00 00")} << write << one;
    // 9999 goes out as the binary number 0x270F, not digit by digit as the clock values do.
    QTest::newRow("set interval 9999")
        << "cmdSetRecInt" << QStringList{"txtRecInt=9999"}
        << QList<QByteArray>{frameOf("02 06 00 2D 27 0F")} << write << one;
    QTest::newRow("read clock") << "cmdTimeRead" << QStringList{}
                                << QList<QByteArray>{hex("02 03 00 1C 00 04 85 FC")} << read << one;
    // The registers are written downwards, 0x25 to 0x22, two decimal digits to a byte: 20 15 is
    // the year, 05 07 day of the week and month, 30 08 day and hour, 44 24 minute and second. The
    // coil comes last, once all four registers have been written.
    QTest::newRow("write clock") << "cmdTimeWrite" << QStringList{}
                                 << QList<QByteArray>{hex("02 06 00 25 20 15 40 3D"),
                                                      hex("02 06 00 24 05 07 8B 60"),
                                                      hex("02 06 00 23 30 08 6D F5"),
                                                      hex("02 06 00 22 44 24 1A E8"),
                                                      hex("02 05 00 08 FF 00 0D CB")}
                                 << block << blockTimes;
    // Minute 0 and second 9 go out as 00 09, and month 12 as the digits 12, not as 0x0C.
    QTest::newRow("write clock: 9 is written as 09")
        << "cmdTimeWrite" << QStringList{"txtTime_0=9", "txtTime_1=0", "txtTime_5=12"}
        << QList<QByteArray>{frameOf("02 06 00 25 20 15"), frameOf("02 06 00 24 05 12"),
                             frameOf("02 06 00 23 30 08"), frameOf("02 06 00 22 00 09"),
                             hex("02 05 00 08 FF 00 0D CB")}
        << block << blockTimes;
    QTest::newRow("read start time")
        << "cmdRecStart" << QStringList{} << QList<QByteArray>{hex("02 03 00 18 00 04 C4 3D")}
        << read << one;
    // The same boxes and byte layout as for the clock, but registers 0x1B down to 0x18 and coil
    // 0x0A. The day of the week is written here too, although reading the start time leaves its
    // box alone.
    QTest::newRow("write start time")
        << "cmdSetRecTime" << QStringList{}
        << QList<QByteArray>{hex("02 06 00 1B 20 15 21 F1"), frameOf("02 06 00 1A 05 07"),
                             frameOf("02 06 00 19 30 08"), frameOf("02 06 00 18 44 24"),
                             hex("02 05 00 0A FF 00 AC 0B")}
        << block << blockTimes;
    QTest::newRow("monitor") << "cmdStartMonitor" << QStringList{}
                             << QList<QByteArray>{hex("02 03 00 29 00 02 15 F0")} << read << one;
}

void TstDeviceConfig::requestFrames()
{
    QFETCH(QString, button);
    QFETCH(QStringList, boxes);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QList<qint32>, waits);
    QFETCH(QList<qint64>, times);
    TestRig rig;
    // This must come before setBoxes: it overwrites all seven clock boxes and would undo a row's
    // own clock values. It must send nothing itself, or the frame lists below would be off by one.
    click(rig, QStringLiteral("cmdCurrent")); // the clock boxes of the rig's now
    setBoxes(rig, boxes);
    QVERIFY(rig.logger.sent.isEmpty());

    click(rig, button);
    QCOMPARE(rig.logger.frames(), frames);
    // The whole list is compared, so an extra retry or a pause in the wrong place fails the row
    // even if the frames are right.
    QCOMPARE(rig.waiter.waits, waits);
    QCOMPARE(sendTimes(rig), times);
    QVERIFY(rig.messages.shown.isEmpty());
    // The traffic boxes show the last exchange; a write is answered by its echo.
    QCOMPARE(rig.form().ui->txtCommand->text(), requestEcho(frames.last()));
    // A register or coil write is answered by the same bytes, so the last frame also tells what
    // the reply box must show. A read's answer differs from its request; registerReplies and
    // clockReplies cover those.
    if (quint8(frames.last().at(1)) != 0x03)
        QCOMPARE(rig.form().stateText(), replyEcho(frames.last()));
    QCOMPARE(rig.form().lampInFront(), Lamp::Yellow);
}

// In each row one read gets one prepared reply. Either the box takes the decoded number or it
// keeps its text; a refused reply must neither empty the box nor put a 0 in it.
void TstDeviceConfig::registerReplies_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QByteArray>("reply"); // empty: the logger stays silent
    QTest::addColumn<QString>("shown");    // "old": the box keeps its text

    // The address is asked of 250, so the answer comes from 250.
    QTest::newRow("address 5") << "cmdReadAdd"
                               << "txtCurrentAddr" << FakeLogger::readReply(0xFA, 3, hex("00 05"))
                               << "5";
    QTest::newRow("address: exception reply")
        << "cmdReadAdd"
        << "txtCurrentAddr" << FakeLogger::withCrc(hex("FA 83 02")) << "old";
    // The value is taken as a signed 16-bit number: 0x8005 is negative and is not shown. The frame
    // itself is well formed, so it is the value and not the framing that is refused.
    QTest::newRow("address: high byte 0x80 (negative in 16 bits)")
        << "cmdReadAdd"
        << "txtCurrentAddr" << FakeLogger::readReply(0xFA, 3, hex("80 05")) << "old";
    // A complete frame with a right CRC, yet from station 7 while 250 was asked. A right CRC alone
    // does not make a frame the answer.
    QTest::newRow("address: station 7's frame is no answer")
        << "cmdReadAdd"
        << "txtCurrentAddr" << FakeLogger::readReply(7, 3, hex("55 02")) << "old";
    QTest::newRow("address: no reply") << "cmdReadAdd"
                                       << "txtCurrentAddr" << QByteArray() << "old";
    QTest::newRow("baud code 3") << "cmdReadRate"
                                 << "txtCurrentBuad" << FakeLogger::readReply(2, 3, hex("00 03"))
                                 << "3";
    QTest::newRow("baud code: another station, another count and no CRC are no answer")
        << "cmdReadRate"
        << "txtCurrentBuad" << hex("07 03 09 01 02 00 00") << "old";
    QTest::newRow("baud code: CRC wrong")
        << "cmdReadRate"
        << "txtCurrentBuad" << hex("02 03 02 00 03 00 00") << "old";
    // Well formed as well, but it carries four data bytes where one register, two bytes, was asked
    // for.
    QTest::newRow("baud code: byte count of two registers")
        << "cmdReadRate"
        << "txtCurrentBuad" << FakeLogger::readReply(2, 3, hex("00 03 00 00")) << "old";
    // The foreign frame is skipped and the search goes on behind it: the 9 of station 7 is passed
    // over and the 3 of station 2 is shown.
    QTest::newRow("baud code: after another station's frame")
        << "cmdReadRate"
        << "txtCurrentBuad"
        << FakeLogger::readReply(7, 3, hex("00 09")) + FakeLogger::readReply(2, 3, hex("00 03"))
        << "3";
    // The noise ends in 02 03, so with the real answer behind it the bytes from there read 02 03
    // 02 03 02 00 04: a plausible header with the value 0x0302 and 00 04 in the place of the CRC.
    // Only the CRC tells it from the real answer, which starts two bytes later and holds 4.
    QTest::newRow("baud code: after noise")
        << "cmdReadRate"
        << "txtCurrentBuad" << hex("00 FF 02 03") + FakeLogger::readReply(2, 3, hex("00 04"))
        << "4";
    QTest::newRow("baud code: reply cut after byte 3")
        << "cmdReadRate"
        << "txtCurrentBuad" << hex("02 03 02 00") << "old";
    // Station, byte count and CRC all fit; only the function differs from the 3 that was sent.
    QTest::newRow("baud code: function 4 reply")
        << "cmdReadRate"
        << "txtCurrentBuad" << FakeLogger::readReply(2, 4, hex("00 03")) << "old";
    QTest::newRow("interval 60") << "cmdReadInterv"
                                 << "txtRecInt" << FakeLogger::readReply(2, 3, hex("00 3C"))
                                 << "60";
    // The largest value shown; one more, 0x8000 in the next row, is negative in 16 bits and leaves
    // the box as it was.
    QTest::newRow("interval 32767")
        << "cmdReadInterv"
        << "txtRecInt" << FakeLogger::readReply(2, 3, hex("7F FF")) << "32767";
    QTest::newRow("interval 0x8000 left alone")
        << "cmdReadInterv"
        << "txtRecInt" << FakeLogger::readReply(2, 3, hex("80 00")) << "old";
    QTest::newRow("interval: exception reply") << "cmdReadInterv"
                                               << "txtRecInt" << hex("02 83 02 C0 F1") << "old";
}

void TstDeviceConfig::registerReplies()
{
    QFETCH(QString, button);
    QFETCH(QString, boxName);
    QFETCH(QByteArray, reply);
    QFETCH(QString, shown);
    TestRig rig;
    // An empty reply in the table becomes nullopt, the fake logger's way of not answering at all.
    rig.logger.responder = [reply](const QByteArray &) -> std::optional<QByteArray> {
        if (reply.isEmpty())
            return std::nullopt;
        return reply;
    };
    box(rig, boxName)->setText(kOld);

    click(rig, button);
    // One request whatever came back: a bad or missing answer is not asked for again.
    QCOMPARE(rig.logger.sent.size(), 1);
    QCOMPARE(box(rig, boxName)->text(), shown);
    // The reply box shows the raw bytes even when they were refused, so only the value box tells
    // whether an answer was accepted.
    QCOMPARE(rig.form().stateText(), replyEcho(reply));
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstDeviceConfig::clockReplies_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("boxes"); // second .. year; "old" where left alone
    QTest::addColumn<bool>("echoFirst");    // txtState shows the reply before the boxes change

    // The registers are read upwards, so the bytes come as minute, second, day, hour, day of the
    // week, month and the year in two bytes. 44 24 30 08 05 07 20 15 therefore fills the boxes
    // with 24, 44, 8, 5, 30, 7, 15; the 20 of the year is dropped.
    QTest::newRow("clock") << "cmdTimeRead"
                           << FakeLogger::readReply(2, 3, hex("44 24 30 08 05 07 20 15"))
                           << kThursday << false;
    QTest::newRow("clock: BCD 09 shows 9")
        << "cmdTimeRead" << FakeLogger::readReply(2, 3, hex("09 00 01 23 07 12 20 99"))
        << QStringList{"0", "9", "23", "7", "1", "12", "99"} << false;
    // The byte count promises 8 but only four bytes follow. The minute, second, day and hour that
    // did arrive are not shown either: it is all boxes or none.
    QTest::newRow("clock: cut after the hour is no answer")
        << "cmdTimeRead" << hex("02 03 08 44 24 30 08") << QStringList(7, kOld) << false;
    QTest::newRow("clock: exception reply")
        << "cmdTimeRead" << hex("02 83 02 C0 F1") << QStringList(7, kOld) << false;
    // The reply holds 04 as day of the week, which must not reach the box. Minute 05 and second 00
    // lose their leading zeros.
    QTest::newRow("start time keeps the day of the week")
        << "cmdRecStart" << FakeLogger::readReply(2, 3, hex("05 00 30 08 04 07 20 15"))
        << QStringList{"0", "5", "8", "old", "30", "7", "15"} << true;
    QTest::newRow("start time: exception reply")
        << "cmdRecStart" << hex("02 83 02 C0 F1") << QStringList(7, kOld) << true;
}

void TstDeviceConfig::clockReplies()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, boxes);
    QFETCH(bool, echoFirst);
    TestRig rig;
    rig.logger.responder = [reply](const QByteArray &) { return reply; };
    for (QLineEdit *b : rig.form().txtTime)
        b->setText(kOld);
    // What txtState held when the minute box took its new text.
    QString stateAtDecode = kOld;
    // Connected after the loop above, so that setting "old" does not count as a change. The minute
    // box is watched because both reads fill it, unlike the day of the week.
    connect(rig.form().txtTime[1], &QLineEdit::textChanged, this,
            [&] { stateAtDecode = rig.form().stateText(); });

    click(rig, button);
    QCOMPARE(clockBoxes(rig), boxes);
    QCOMPARE(rig.form().stateText(), replyEcho(reply));
    // In rows that leave the boxes alone the signal never fires and there is nothing to compare.
    // Otherwise the clock read must fill the boxes while txtState is still empty, and the start
    // time read only after the reply is shown there.
    if (boxes[1] != kOld)
        QCOMPARE(stateAtDecode, echoFirst ? replyEcho(reply) : QString());
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstDeviceConfig::monitorReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("first");  // lblStartCount
    QTest::addColumn<QString>("second"); // lblMinuterCount

    // Two registers, each high byte first: 01 00 is 256 and 00 3C is 60.
    QTest::newRow("256 and 60") << FakeLogger::readReply(2, 3, hex("01 00 00 3C")) << "256"
                                << "60";
    // Each value is judged by itself: 0x8000 is negative and leaves the first label alone, while
    // the 1 behind it is still shown.
    QTest::newRow("first negative: only the second shown")
        << FakeLogger::readReply(2, 3, hex("80 00 00 01")) << "old"
        << "1";
    QTest::newRow("second negative: only the first shown")
        << FakeLogger::readReply(2, 3, hex("00 02 FF FF")) << "2"
        << "old";
    // The count says four data bytes and three came. The first value, 01 00, is complete but is
    // not shown, because the frame as a whole is no answer.
    QTest::newRow("too short for the second is no answer") << hex("02 03 04 01 00 00") << "old"
                                                           << "old";
    QTest::newRow("exception reply") << hex("02 83 02 C0 F1") << "old"
                                     << "old";
    QTest::newRow("no reply") << QByteArray() << "old"
                              << "old";
}

void TstDeviceConfig::monitorReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, first);
    QFETCH(QString, second);
    TestRig rig;
    rig.logger.responder = [reply](const QByteArray &) -> std::optional<QByteArray> {
        if (reply.isEmpty())
            return std::nullopt;
        return reply;
    };
    rig.form().ui->lblStartCount->setText(kOld);
    rig.form().ui->lblMinuterCount->setText(kOld);

    click(rig, QStringLiteral("cmdStartMonitor"));
    QCOMPARE(rig.logger.sent.size(), 1);
    QCOMPARE(rig.form().ui->lblStartCount->text(), first);
    QCOMPARE(rig.form().ui->lblMinuterCount->text(), second);
    QCOMPARE(rig.form().stateText(), replyEcho(reply));
    QVERIFY(rig.messages.shown.isEmpty());
}

// The late answer carries baud code 2. A row fails if that 2 turns up where the second read puts
// its value.
void TstDeviceConfig::lateAnswerOfAnotherRead_data()
{
    using F = FakeLogger::Fault;
    QTest::addColumn<QString>("second"); // the read clicked right after the baud code's
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<int>("secondFault");
    QTest::addColumn<QString>("shown");

    // Both answers reach the line here; the box must show the 45 of the interval register and not
    // the 2 that arrived before it.
    QTest::newRow("the interval's own answer comes after it")
        << "cmdReadInterv"
        << "txtRecInt" << int(F::None) << "45";
    // Station, function and byte count of the two answers are the same; the
    // late one comes while the line settles before the next read.
    QTest::newRow("the interval is not answered") << "cmdReadInterv"
                                                  << "txtRecInt" << int(F::Silent) << "old";
    QTest::newRow("the address read (another station) is not answered")
        << "cmdReadAdd"
        << "txtCurrentAddr" << int(F::Silent) << "old";
}

// The baud code's answer comes too late for its own 200 ms wait: the next
// read waits for the line to settle, and that answer is dropped before it,
// never taken as the next read's answer.
void TstDeviceConfig::lateAnswerOfAnotherRead()
{
    QFETCH(QString, second);
    QFETCH(QString, boxName);
    QFETCH(int, secondFault);
    QFETCH(QString, shown);
    TestRig rig;
    rig.logger.holding[0x20] = 2;  // baud code
    rig.logger.holding[0x2D] = 45; // interval
    // One fault for each request in the order sent: the baud code read is answered late, the
    // second read as the row says.
    rig.logger.script = {FakeLogger::Fault::Late, FakeLogger::Fault(secondFault)};
    box(rig, QStringLiteral("txtCurrentBuad"))->setText(kOld);
    box(rig, boxName)->setText(kOld);

    click(rig, QStringLiteral("cmdReadRate"));
    click(rig, second);
    QCOMPARE(rig.logger.sent.size(), 2);
    // The late answer is not used for its own box either: that read had already ended without a
    // value.
    QCOMPARE(box(rig, QStringLiteral("txtCurrentBuad"))->text(), kOld);
    QCOMPARE(box(rig, boxName)->text(), shown);
    // The reply box shows what came for the second read alone.
    QVERIFY(!rig.form().stateText().contains(
        replyEcho(FakeLogger::readReply(2, 3, hex("00 02"))).trimmed()));
}

void TstDeviceConfig::currentTime_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("Thursday") << QDateTime(QDate(2015, 7, 30), QTime(8, 44, 24)) << kThursday;
    // 2 August 2015 was a Sunday, the first day in this count. The boxes hold plain numbers
    // without leading zeros, so midnight gives 0 and 0.
    QTest::newRow("Sunday is 1") << QDateTime(QDate(2015, 8, 2), QTime(0, 0, 5))
                                 << QStringList{"5", "0", "0", "1", "2", "8", "15"};
    // The other end of the week, 7, and the year 2000, whose last two digits show as a single 0.
    QTest::newRow("Saturday 1 January 2000") << QDateTime(QDate(2000, 1, 1), QTime(23, 59, 59))
                                             << QStringList{"59", "59", "23", "7", "1", "1", "0"};
}

void TstDeviceConfig::currentTime()
{
    QFETCH(QDateTime, now);
    QFETCH(QStringList, boxes);
    TestRig rig;
    rig.now = now;
    rig.form().ui->txtCommand->setText(kOld);
    click(rig, QStringLiteral("cmdCurrent"));
    QCOMPARE(clockBoxes(rig), boxes);
    // The button only fills boxes from the computer's clock: no frame, no wait, and the last
    // command stays on show.
    QVERIFY(rig.logger.sent.isEmpty());
    QVERIFY(rig.waiter.waits.isEmpty());
    QCOMPARE(rig.form().ui->txtCommand->text(), kOld);
}

void TstDeviceConfig::badBoxSendsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("caption");  // the box the message names
    QTest::addColumn<QString>("expected"); // what it says the box must hold

    // The limits follow from where a number goes in the frame. The current address and code are
    // one byte of the register number, the new values and the interval a whole register, and a
    // clock value two decimal digits in one byte.
    const QString byte = QStringLiteral("0到255");
    const QString word = QStringLiteral("0到65535");
    const QString writeStation = QStringLiteral("1到255");
    const QString digits = QStringLiteral("一位或两位数字");

    QTest::newRow("current address 256")
        << "cmdAddressChange" << QStringList{"txtCurrentAddr=256"} << "当前设备地址" << byte;
    QTest::newRow("current address text")
        << "cmdAddressChange" << QStringList{"txtCurrentAddr=two"} << "当前设备地址" << byte;
    QTest::newRow("new address 65536")
        << "cmdAddressChange" << QStringList{"txtObjAddress=65536"} << "设备地址更改为" << word;
    QTest::newRow("new address empty")
        << "cmdAddressChange" << QStringList{"txtObjAddress="} << "设备地址更改为" << word;
    // Without a range check, -1 cut to one byte would pass as 255, an allowed value.
    QTest::newRow("current code -1")
        << "cmdBuadRate" << QStringList{"txtCurrentBuad=-1"} << "当前波特率" << byte;
    QTest::newRow("new code as a rate")
        << "cmdBuadRate" << QStringList{"txtObjectBuad=9600bps"} << "波特率更改为" << word;
    QTest::newRow("interval 65536")
        << "cmdSetRecInt" << QStringList{"txtRecInt=65536"} << "时间间隔" << word;
    QTest::newRow("interval empty")
        << "cmdSetRecInt" << QStringList{"txtRecInt="} << "时间间隔" << word;
    QTest::newRow("interval -1") << "cmdSetRecInt" << QStringList{"txtRecInt=-1"} << "时间间隔"
                                 << word;

    // A fraction is no register value: it would go out rounded, not as typed.
    QTest::newRow("interval 9.99")
        << "cmdSetRecInt" << QStringList{"txtRecInt=9.99"} << "时间间隔" << word;
    QTest::newRow("interval 30.5 (a half)")
        << "cmdSetRecInt" << QStringList{"txtRecInt=30.5"} << "时间间隔" << word;
    QTest::newRow("current address 5.9")
        << "cmdAddressChange" << QStringList{"txtCurrentAddr=5.9"} << "当前设备地址" << byte;
    QTest::newRow("new address 2.5")
        << "cmdAddressChange" << QStringList{"txtObjAddress=2.5"} << "设备地址更改为" << word;
    QTest::newRow("current code 3.5")
        << "cmdBuadRate" << QStringList{"txtCurrentBuad=3.5"} << "当前波特率" << byte;
    QTest::newRow("new code 2.7") << "cmdBuadRate" << QStringList{"txtObjectBuad=2.7"}
                                  << "波特率更改为" << word;

    // The clock boxes: one bad box and nothing at all is written.
    QTest::newRow("clock: all boxes empty (as at start)")
        << "cmdTimeWrite" << QStringList{"txtTime_0=", "txtTime_1=", "txtTime_2=", "txtTime_3=",
                                         "txtTime_4=", "txtTime_5=", "txtTime_6="}
        << "年" << digits;
    QTest::newRow("clock: hidden day of the week empty")
        << "cmdTimeWrite" << QStringList{"txtTime_3="} << "星期" << digits;
    QTest::newRow("clock: year of three digits")
        << "cmdTimeWrite" << QStringList{"txtTime_6=115"} << "年" << digits;
    // The second is in the last register written, so this row shows that all boxes are checked
    // before the first frame goes out. Checking one by one while writing would leave part of a new
    // date in the logger.
    QTest::newRow("clock: second in hex, the last box written")
        << "cmdTimeWrite" << QStringList{"txtTime_0=2A"} << "秒" << digits;
    // Two characters but not two digits: counting the length alone would let it through.
    QTest::newRow("clock: minute negative")
        << "cmdTimeWrite" << QStringList{"txtTime_1=-5"} << "分" << digits;
    QTest::newRow("start time: hour text")
        << "cmdSetRecTime" << QStringList{"txtTime_2=x"} << "时" << digits;
    QTest::newRow("start time: day empty")
        << "cmdSetRecTime" << QStringList{"txtTime_4="} << "日" << digits;

    // The station box: reads go to 0-255, writes never to the broadcast address 0.
    QTest::newRow("read baud code at station 256")
        << "cmdReadRate" << QStringList{"txtStationID=256"} << "设备地址" << byte;
    QTest::newRow("read interval at station text")
        << "cmdReadInterv" << QStringList{"txtStationID=x"} << "设备地址" << byte;
    QTest::newRow("read clock at station empty")
        << "cmdTimeRead" << QStringList{"txtStationID="} << "设备地址" << byte;
    QTest::newRow("read start time at station -1")
        << "cmdRecStart" << QStringList{"txtStationID=-1"} << "设备地址" << byte;
    QTest::newRow("monitor at station 1000")
        << "cmdStartMonitor" << QStringList{"txtStationID=1000"} << "设备地址" << byte;
    // Station 0 addresses every logger on the line at once, so a write there would change them
    // all. That is why the message for writes names 1 as the lowest station.
    QTest::newRow("change address at broadcast 0")
        << "cmdAddressChange" << QStringList{"txtStationID=0"} << "设备地址" << writeStation;
    QTest::newRow("change baud code at station text")
        << "cmdBuadRate" << QStringList{"txtStationID=COM1"} << "设备地址" << writeStation;
    QTest::newRow("set interval at station 256")
        << "cmdSetRecInt" << QStringList{"txtStationID=256"} << "设备地址" << writeStation;
    QTest::newRow("write clock at broadcast 0")
        << "cmdTimeWrite" << QStringList{"txtStationID=0"} << "设备地址" << writeStation;
    QTest::newRow("write start time at broadcast 0")
        << "cmdSetRecTime" << QStringList{"txtStationID=0"} << "设备地址" << writeStation;
}

void TstDeviceConfig::badBoxSendsNothing()
{
    QFETCH(QString, button);
    QFETCH(QStringList, boxes);
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    TestRig rig;
    // Fills the clock boxes first, so that in the clock rows the box the row spoils is the only
    // bad one. The station and the other boxes already hold usable values.
    click(rig, QStringLiteral("cmdCurrent"));
    setBoxes(rig, boxes);
    const QStringList clockBefore = clockBoxes(rig);

    click(rig, button);
    QVERIFY(rig.logger.sent.isEmpty());
    QVERIFY(rig.waiter.waits.isEmpty());
    // One message for one click, even in the row where all seven clock boxes are empty: the check
    // stops at the first bad box, and for the clock that is the year.
    QCOMPARE(rig.messages.shown.size(), 1);
    const RecordedMessages::Message &m = rig.messages.shown.first();
    QVERIFY2(m.text.contains(QStringLiteral("“%1”").arg(caption)), qPrintable(m.text));
    QVERIFY2(m.text.contains(expected), qPrintable(m.text));
    QCOMPARE(m.title, title::kSystemPrompt);
    QCOMPARE(clockBoxes(rig), clockBefore);

    // Mended, the same click goes out.
    setBoxes(rig, {"txtStationID=2", "txtCurrentAddr=2", "txtObjAddress=5", "txtCurrentBuad=2",
                   "txtObjectBuad=3", "txtRecInt=60"});
    // Renews the seven clock boxes, which the list above does not mend. Without it the clock rows
    // would be refused again.
    click(rig, QStringLiteral("cmdCurrent"));
    click(rig, button);
    QVERIFY(!rig.logger.sent.isEmpty());
    // Still the one message from the refused click; the second click adds none.
    QCOMPARE(rig.messages.shown.size(), 1);
}

void TstDeviceConfig::closedPort_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<qint32>>("waits");
    const QList<qint32> none;
    QTest::newRow("read address") << "cmdReadAdd" << none;
    QTest::newRow("read baud code") << "cmdReadRate" << none;
    QTest::newRow("change address") << "cmdAddressChange" << none;
    QTest::newRow("change baud code") << "cmdBuadRate" << none;
    QTest::newRow("read interval") << "cmdReadInterv" << none;
    QTest::newRow("set interval") << "cmdSetRecInt" << none;
    QTest::newRow("read clock") << "cmdTimeRead" << none;
    QTest::newRow("read start time") << "cmdRecStart" << none;
    QTest::newRow("monitor") << "cmdStartMonitor" << none;
    // The writes send nothing, and the pauses between them run all the same.
    QTest::newRow("write clock") << "cmdTimeWrite" << QList<qint32>{500, 500, 500, 500};
    // Of the nine waits with an open port only the four pauses are left. The four 500 ms waits for
    // register replies and the 300 ms after the coil belong to requests that never go out.
    QTest::newRow("write start time") << "cmdSetRecTime" << QList<qint32>{500, 500, 500, 500};
}

void TstDeviceConfig::closedPort()
{
    QFETCH(QString, button);
    QFETCH(QList<qint32>, waits);
    // The argument starts the rig with the port closed.
    TestRig rig(false);
    // Needed for the two block writes: with empty clock boxes they would stop at a message before
    // they ever came to the closed port.
    click(rig, QStringLiteral("cmdCurrent"));
    rig.form().ui->txtCommand->setText(kOld);
    rig.form().ui->txtState->setPlainText(kOld);
    const QStringList clockBefore = clockBoxes(rig);
    const QString addressBefore = rig.form().ui->txtCurrentAddr->text();

    click(rig, button);
    QVERIFY(rig.logger.sent.isEmpty());
    QCOMPARE(rig.waiter.waits, waits);
    // Both traffic boxes held "old" before the click, so being empty now means they were cleared
    // and an earlier exchange cannot be mistaken for this one.
    QVERIFY(rig.form().ui->txtCommand->text().isEmpty());
    QVERIFY(rig.form().stateText().isEmpty());
    QCOMPARE(rig.form().lampInFront(), Lamp::Red);
    QCOMPARE(clockBoxes(rig), clockBefore);
    QCOMPARE(rig.form().ui->txtCurrentAddr->text(), addressBefore);
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstDeviceConfig::clickDuringBlockWrite_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("yearRegister");
    QTest::addColumn<QByteArray>("coil");
    QTest::newRow("clock") << "cmdTimeWrite" << 0x25 << hex("02 05 00 08 FF 00 0D CB");
    QTest::newRow("start time") << "cmdSetRecTime" << 0x1B << hex("02 05 00 0A FF 00 AC 0B");
}

// A block write lasts over 4 s and the window stays live in its pauses. A
// click there waits until the sequence has ended and then runs, in click
// order: the logger never holds registers of two dates, and no click is lost.
void TstDeviceConfig::clickDuringBlockWrite()
{
    QFETCH(QString, button);
    QFETCH(int, yearRegister);
    QFETCH(QByteArray, coil);
    TestRig rig;
    click(rig, QStringLiteral("cmdCurrent"));
    bool clicked = false;
    // The hook runs inside the wait, while the first sequence is still on the call stack, as a
    // real click would arrive during a pause. Reply waits last 500 ms too, so the length alone
    // does not mark a pause; link.busy() tells the two apart.
    rig.waiter.onWait = [&](qint64, qint32 ms) {
        // The first pause after a write: no request cycle is waiting.
        if (clicked || ms != 500 || rig.ctx().link.busy())
            return;
        // Set before the clicks, so that a wait reached through them, and each later pause of the
        // sequence, does not click again.
        clicked = true;
        box(rig, QStringLiteral("txtTime_6"))->setText(QStringLiteral("16"));
        click(rig, button);
        click(rig, QStringLiteral("cmdReadInterv"));
        // Only the year register of the first sequence has gone out; the two clicks returned
        // without sending anything.
        QCOMPARE(rig.logger.sent.size(), 1); // both wait
    };
    click(rig, button);
    QVERIFY(clicked);
    const QList<QByteArray> frames = rig.logger.frames();
    // Five frames for each of the two sequences and one for the interval read.
    QCOMPARE(frames.size(), 11);
    QByteArray year = hex("02 06 00 00 20 15");
    // Byte 3 is the low byte of the register number and byte 5 the low byte of the value. The
    // comparisons take only the first six bytes, so the patched frame needs no new CRC.
    year[3] = char(yearRegister);
    QCOMPARE(frames[0].left(6), year);
    // The next register down, 0x24 after 0x25 for the clock: the first sequence went on and the
    // second did not start in between.
    QCOMPARE(quint8(frames[1].at(3)), quint8(yearRegister - 1));
    QCOMPARE(frames[4], coil);
    // The digits of 16 as one byte, 0x16 and not 0x10.
    year[5] = 0x16; // the box as it was when the second sequence ran
    QCOMPARE(frames[5].left(6), year);
    QCOMPARE(frames[9], coil);
    // The interval read was clicked last and runs last, after the coil of the second sequence.
    QCOMPARE(frames[10], hex("02 03 00 2D 00 01 14 30"));
    QCOMPARE(rig.logger.holding.value(quint16(yearRegister)), quint16(0x2016));
    QVERIFY(rig.messages.shown.isEmpty());
}

QTEST_MAIN(TstDeviceConfig)
#include "tst_deviceconfig.moc"
