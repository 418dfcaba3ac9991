// "读记录信息", "读指针", "清条数", "清指针" and "手动记录" on the real window,
// against the fake logger on a virtual clock. Frames are written out in
// full, CRC included, as a second implementation computed them.
#include "Clicks.h"
#include "HexBytes.h"
#include "TestRig.h"

#include "gui/records/RecordDownloads.h"
#include "ui_frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace tq;

namespace {
// The three boxes of the frame "有效记录总数（及指针）".
QStringList boxes(TestRig &rig)
{
    // The order is count, pointer, pages. setBoxes() writes the same order, and kOld and the
    // "after" columns rely on it, so a change here has to be made in all of them.
    auto *ui = rig.form().ui;
    return {ui->txtRecord->text(), ui->txtRecPoint->text(), ui->txtRecPages->text()};
}

// Puts known texts into the three boxes before a click. The list must hold at least three entries,
// because the indices are not checked.
void setBoxes(TestRig &rig, const QStringList &texts)
{
    auto *ui = rig.form().ui;
    ui->txtRecord->setText(texts[0]);
    ui->txtRecPoint->setText(texts[1]);
    ui->txtRecPages->setText(texts[2]);
}

// Starting texts that differ, box by box, from what the replies in these tests produce. A box that
// still shows its entry was left alone; an empty or different one was written to.
const QStringList kOld{"7", "99", "9"};
} // namespace

// Each slot with a _data partner runs once per row of that table, with a TestRig built anew inside
// the slot. Registers, sent frames and messages therefore do not carry over from one row to the
// next.
class TstRecordStore : public QObject
{
    Q_OBJECT
private slots:
    void informationRequests();
    void information_data();
    void information();
    void pointerAlone_data();
    void pointerAlone();
    void writes_data();
    void writes();
    void writesRefused_data();
    void writesRefused();
};

// Two frames in one command: both echoes stay in txtCommand, txtState holds
// only the second reply, and the second request follows the first wait.
void TstRecordStore::informationRequests()
{
    TestRig rig;
    // 30 is the record count and 0x0230 is pointer 560. The word in 0x28 comes back in the same
    // reply as the pointer, so an odd value there shows that it does not leak into the result.
    rig.logger.holding[0x26] = 30;
    rig.logger.holding[0x27] = 0x0230;
    rig.logger.holding[0x28] = 0x5678;
    rig.form().ui->txtState->setPlainText(QStringLiteral("old"));
    click(rig.form().ui->cmdPoint);

    // In a Modbus RTU frame the bytes are station, function, first register, number of registers
    // and CRC. The count is thus one register from 0026 and the pointer two registers from 0027.
    QCOMPARE(rig.logger.frames(),
             (QList<QByteArray>{hex("02 03 00 26 00 01 65 F2"), hex("02 03 00 27 00 02 74 33")}));
    QCOMPARE(rig.logger.sent[1].at - rig.logger.sent[0].at, 200);
    // The pointer request waits 400 here but 300 when "读指针" sends the same frame alone, so the two
    // commands cannot simply share one wait.
    QCOMPARE(rig.waiter.waits, (QList<qint32>{200, 400}));
    QCOMPARE(rig.form().ui->txtCommand->text(),
             QStringLiteral("02 03 00 26 00 01 65 F2 02 03 00 27 00 02 74 33 "));
    // After the byte count 04 come 02 30 (560), then 56 78 from the second register, then the CRC.
    // Replies are shown with a blank before each byte, while txtCommand has the blank after it.
    QCOMPARE(rig.form().ui->txtState->toPlainText(), QStringLiteral(" 02 03 04 02 30 56 78 F7 06"));
    // The page count is the pointer divided by 200, cut to a whole number, plus one: 560 / 200
    // gives 2, so 3 pages.
    QCOMPARE(boxes(rig), (QStringList{"30", "560", "3"}));
    QCOMPARE(rig.form().lampInFront(), Lamp::Yellow);
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstRecordStore::information_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QList<quint16>>("registers"); // 0026, 0027, 0028
    QTest::addColumn<QList<int>>("faults");        // FakeLogger::Fault per request
    QTest::addColumn<QStringList>("after");        // txtRecord, txtRecPoint, txtRecPages

    using F = FakeLogger::Fault;
    // An empty list leaves the logger's script empty, so both requests get their normal replies.
    const QList<int> clean;
    QTest::newRow("30 records, pointer 560, second register unused")
        << true << QList<quint16>{0x001E, 0x0230, 0x5678} << clean << QStringList{"30", "560", "3"};
    // 0x8000 is 32768, one more than a signed 16-bit number holds, so no count is shown. Pointer 0
    // still yields one page: 0 / 200 + 1.
    QTest::newRow("count 0x80 00 overflows: box stays empty")
        << true << QList<quint16>{0x8000, 0, 0} << clean << QStringList{"", "0", "1"};
    QTest::newRow("count 0x7F FF is the largest")
        << true << QList<quint16>{0x7FFF, 199, 0} << clean << QStringList{"32767", "199", "1"};
    // The step to the next page falls exactly on 200: pointer 199 gives 0 + 1 = 1 page, pointer
    // 200 gives 1 + 1 = 2.
    QTest::newRow("pointer 200: two pages")
        << true << QList<quint16>{1, 200, 0} << clean << QStringList{"1", "200", "2"};
    // The pointer, unlike the count, is taken as unsigned, so values above 32767 are valid. 65520
    // / 200 is 327 whole pages, plus one is 328.
    QTest::newRow("pointer 65520: 328 pages")
        << true << QList<quint16>{1638, 65520, 0} << clean << QStringList{"1638", "65520", "328"};
    // Losing the count does not stop the command. The pointer is still asked for, and the pages
    // follow from the pointer alone.
    QTest::newRow("no count reply")
        << true << QList<quint16>{30, 560, 0} << QList<int>{int(F::Silent), int(F::None)}
        << QStringList{"", "560", "3"};
    QTest::newRow("count reply of four bytes")
        << true << QList<quint16>{30, 560, 0} << QList<int>{int(F::Truncate), int(F::None)}
        << QStringList{"", "560", "3"};
    // An old pointer would send the next page download to the wrong pages.
    QTest::newRow("no pointer reply: pointer and pages emptied")
        << true << QList<quint16>{30, 560, 0} << QList<int>{int(F::None), int(F::Silent)}
        << QStringList{"30", "", ""};
    // A refusal's code and CRC bytes stand where a value would: they are no
    // count and no pointer.
    QTest::newRow("exception reply to the count")
        << true << QList<quint16>{30, 560, 0} << QList<int>{int(F::Exception), int(F::None)}
        << QStringList{"", "560", "3"};
    QTest::newRow("exception reply to the pointer: pointer and pages emptied")
        << true << QList<quint16>{30, 560, 0} << QList<int>{int(F::None), int(F::Exception)}
        << QStringList{"30", "", ""};
    // The old pointer and pages stay because the command ends before a request goes out. That
    // differs from an open port whose pointer request fails, where both boxes are emptied.
    QTest::newRow("port closed: only the count box is emptied")
        << false << QList<quint16>{30, 560, 0} << clean << QStringList{"", "99", "9"};
}

void TstRecordStore::information()
{
    QFETCH(bool, portOpen);
    QFETCH(QList<quint16>, registers);
    QFETCH(QList<int>, faults);
    QFETCH(QStringList, after);
    TestRig rig(portOpen);
    for (int k = 0; k < 3; ++k)
        rig.logger.holding[quint16(0x26 + k)] = registers[k];
    for (int f : faults)
        rig.logger.script.append(FakeLogger::Fault(f));
    setBoxes(rig, kOld);
    // Marker texts: with the port closed no reply could replace them, so finding both boxes empty
    // afterwards shows that the command itself clears them.
    rig.form().ui->txtState->setPlainText(QStringLiteral("old"));
    rig.form().ui->txtCommand->setText(QStringLiteral("old"));

    click(rig.form().ui->cmdPoint);
    QCOMPARE(boxes(rig), after);
    // Both requests go out on an open port even when the first one fails, whatever the scripted
    // fault.
    QCOMPARE(rig.logger.frames().size(), portOpen ? 2 : 0);
    if (!portOpen) {
        QVERIFY(rig.form().ui->txtState->toPlainText().isEmpty());
        QVERIFY(rig.form().ui->txtCommand->text().isEmpty());
    }
    // A missing, short or refused reply shows up as an empty box and not as a message.
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstRecordStore::pointerAlone_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("state");

    QTest::newRow("pointer 560") << true << int(FakeLogger::Fault::None)
                                 << QStringList{"7", "560", "3"}
                                 << QStringLiteral(" 02 03 04 02 30 56 78 F7 06");
    // Unlike "读记录信息", this command does not touch the pages box when the pointer is lost: the 9
    // stays beside an empty pointer.
    QTest::newRow("no reply: pointer emptied, pages kept")
        << true << int(FakeLogger::Fault::Silent) << QStringList{"7", "", "9"} << QString();
    // The row's name speaks of the three boxes. txtState is still cleared, as its empty column
    // says, and so is txtCommand.
    QTest::newRow("port closed: nothing changes")
        << false << int(FakeLogger::Fault::None) << kOld << QString();
}

// "读指针" is hidden, but its handler is wired all the same.
void TstRecordStore::pointerAlone()
{
    QFETCH(bool, portOpen);
    QFETCH(int, fault);
    QFETCH(QStringList, after);
    QFETCH(QString, state);
    TestRig rig(portOpen);
    rig.logger.holding[0x27] = 0x0230;
    rig.logger.holding[0x28] = 0x5678;
    rig.logger.fault = FakeLogger::Fault(fault);
    setBoxes(rig, kOld);
    rig.form().ui->txtState->setPlainText(QStringLiteral("old"));

    // isHidden() reports the widget's own hidden flag. isVisible() would also be false for a
    // normal button in a window that is not shown, and would prove nothing.
    QVERIFY(rig.form().ui->cmdReadAddress->isHidden());
    // QAbstractButton::click() runs the handler without mouse events, so it works on a hidden
    // button, provided the button is enabled.
    rig.form().ui->cmdReadAddress->click();
    QCOMPARE(boxes(rig), after);
    QCOMPARE(rig.form().ui->txtState->toPlainText(), state);
    if (portOpen) {
        QCOMPARE(rig.logger.frames(), QList<QByteArray>{hex("02 03 00 27 00 02 74 33")});
        QCOMPARE(rig.waiter.waits, QList<qint32>{300});
        QCOMPARE(rig.form().ui->txtCommand->text(), QStringLiteral("02 03 00 27 00 02 74 33 "));
    } else {
        QVERIFY(rig.logger.sent.isEmpty());
        QVERIFY(rig.form().ui->txtCommand->text().isEmpty());
    }
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstRecordStore::writes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QList<qint32>>("waits");
    QTest::addColumn<QString>("command"); // txtCommand afterwards
    QTest::addColumn<QString>("state");   // txtState afterwards

    // The first frame writes one register: quantity 00 01, byte count 02, value 00 00. txtCommand
    // ends with the coil frame alone, whereas "读记录信息" keeps both of its echoes.
    QTest::newRow("清条数: function 16 on 0026, then coil 0003")
        << "cmdClearRecCount"
        << QList<QByteArray>{hex("02 10 00 26 00 01 02 00 00 B5 A6"),
                             hex("02 05 00 03 FF 00 7C 09")}
        << QList<qint32>{200, 300} << QStringLiteral("02 05 00 03 FF 00 7C 09 ")
        << QStringLiteral(" 02 05 00 03 FF 00 7C 09");
    // A function 16 reply repeats the first register and the quantity but not the data, so the
    // state text is shorter than the command.
    QTest::newRow("清指针: two registers of 0 from 0027")
        << "cmdWriteREC" << QList<QByteArray>{hex("02 10 00 27 00 02 04 00 00 00 00 BF 15")}
        << QList<qint32>{200} << QStringLiteral("02 10 00 27 00 02 04 00 00 00 00 BF 15 ")
        << QStringLiteral(" 02 10 00 27 00 02 F1 F0");
    // FF 00 is the Modbus value for switching a coil on. A function 05 reply repeats the request,
    // so command and state differ just in where the blanks stand.
    QTest::newRow("手动记录: coil 0000 on")
        << "Command1" << QList<QByteArray>{hex("02 05 00 00 FF 00 8C 09")} << QList<qint32>{300}
        << QStringLiteral("02 05 00 00 FF 00 8C 09 ") << QStringLiteral(" 02 05 00 00 FF 00 8C 09");
}

void TstRecordStore::writes()
{
    QFETCH(QString, button);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QList<qint32>, waits);
    QFETCH(QString, command);
    QFETCH(QString, state);
    TestRig rig;
    // The registers start at values other than 0, so the zeros checked at the end must come from
    // the write, and the 30 shows whether the count was left alone.
    rig.logger.holding[0x26] = 30;
    rig.logger.holding[0x27] = 560;
    rig.logger.holding[0x28] = 1;
    setBoxes(rig, kOld);

    // The rows hold object names from the form. Renaming a button there still compiles, but
    // findChild() then returns null.
    click(rig.form().findChild<QPushButton *>(button));
    QCOMPARE(rig.logger.frames(), frames);
    QCOMPARE(rig.waiter.waits, waits);
    // The coil of "清条数" follows the register write's wait.
    for (int k = 1; k < frames.size(); ++k)
        QCOMPARE(rig.logger.sent[k].at - rig.logger.sent[k - 1].at, qint64(waits[k - 1]));
    QCOMPARE(rig.form().ui->txtCommand->text(), command);
    QCOMPARE(rig.form().ui->txtState->toPlainText(), state);
    QCOMPARE(boxes(rig), kOld); // read again with "读记录信息"
    QVERIFY(rig.messages.shown.isEmpty());

    // What the logger was told.
    if (button == QLatin1String("cmdClearRecCount")) {
        QCOMPARE(rig.logger.holding[0x26], quint16(0));
        QVERIFY(rig.logger.coils.value(3));
    } else if (button == QLatin1String("cmdWriteREC")) {
        QCOMPARE(rig.logger.holding[0x27], quint16(0));
        QCOMPARE(rig.logger.holding[0x28], quint16(0));
        QCOMPARE(rig.logger.holding[0x26], quint16(30));
    } else {
        QVERIFY(rig.logger.coils.value(0));
    }
}

void TstRecordStore::writesRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("station");
    QTest::addColumn<bool>("told");

    // Three buttons with three refusals each. The closed-port rows use a valid station, so the
    // port alone stops the write, and they expect silence; a bad address is told to the operator.
    for (const char *button : {"cmdClearRecCount", "cmdWriteREC", "Command1"}) {
        QTest::addRow("%s, port closed", button) << button << false << "2" << false;
        // A write to 0 would reach every logger on the line.
        QTest::addRow("%s, address 0", button) << button << true << "0" << true;
        QTest::addRow("%s, address not a number", button) << button << true << "x" << true;
    }
}

void TstRecordStore::writesRefused()
{
    QFETCH(QString, button);
    QFETCH(bool, portOpen);
    QFETCH(QString, station);
    QFETCH(bool, told);
    TestRig rig(portOpen);
    rig.form().ui->txtStationID->setText(station);
    setBoxes(rig, kOld);
    rig.form().ui->txtState->setPlainText(QStringLiteral("old"));

    click(rig.form().findChild<QPushButton *>(button));
    // The check of the address must come before the first byte is sent, so an empty list of sent
    // frames is the main point here.
    QVERIFY(rig.logger.sent.isEmpty());
    QCOMPARE(boxes(rig), kOld);
    QCOMPARE(rig.messages.shown.size(), told ? 1 : 0);
    if (told)
        QVERIFY2(rig.messages.lastText().contains(QStringLiteral("设备地址")),
                 qPrintable(rig.messages.lastText()));
    else
        QVERIFY(rig.form().ui->txtState->toPlainText().isEmpty());
}

QTEST_MAIN(TstRecordStore)
#include "tst_recordstore.moc"
