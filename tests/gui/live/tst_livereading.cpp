// "单次", "循环", "停止" and the tick of the cycle timer on the real window, against the
// fake logger on a virtual clock.
#include "Clicks.h"
#include "TestRig.h"

#include "core/link/PortKeeper.h"
#include "gui/live/LiveReading.h"
#include "ui_frmMain.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace tq;

namespace {
// The texts come in the order of txtValue1, where index 0 belongs to the first register of the
// reply. The comparisons below rely on there being ten boxes.
QStringList valueTexts(TestRig &rig)
{
    QStringList out;
    for (QLineEdit *box : rig.form().txtValue1)
        out << box->text();
    return out;
}

// The label is also where the count is kept: tests seed it with setText, and the next read counts
// on from that text.
QString counter(TestRig &rig)
{
    return rig.form().ui->lblCounter->text();
}

QString liveState(TestRig &rig)
{
    return rig.form().ui->lblLiveState->text();
}

QString portState(TestRig &rig)
{
    return rig.form().ui->lblPortState->text();
}

// The tab "实时采集" on screen, so that its boxes are painted as the
// operator sees them.
void showLiveTab(TestRig &rig)
{
    // The tab must be the current one and the window exposed, because currentBoxes looks at
    // painted pixels only for boxes that are visible.
    rig.window->show();
    rig.form().ui->SSTab1->setCurrentWidget(rig.form().ui->tabLive);
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
}

// The pixels of a box's digits, by colour: yellow for a current value, grey
// for one that is not.
struct Ink {
    int yellow = 0;
    int grey = 0;
};

Ink inkOf(QLineEdit *box)
{
    // The conversion gives the pixels a fixed format without transparency before their colours are
    // compared.
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Full yellow (255, 255, 0) counts here and the grey (128, 128, 128) in the branch
            // below. A half-blended edge pixel such as (127, 127, 0) is neither: too dark for
            // yellow, and its blue is too far from its green for grey. Near-black pixels are left
            // out too.
            if (c.red() > 150 && c.green() > 150 && c.blue() < 60)
                ++ink.yellow;
            else if (c.red() > 60 && qAbs(c.red() - c.green()) < 12 &&
                     qAbs(c.green() - c.blue()) < 12)
                ++ink.grey;
        }
    }
    return ink;
}

// Which boxes show a current value: the property the window keeps, the
// palette's colour and the painted digits must all agree.
QList<bool> currentBoxes(TestRig &rig)
{
    QList<bool> out;
    for (QLineEdit *box : rig.form().txtValue1) {
        const bool current = box->property("current").toBool();
        const QColor text = box->palette().color(QPalette::Text);
        // A disagreement is logged with the box's name, because the returned list alone would not
        // tell which of the signs was off.
        if (text != (current ? QColor(255, 255, 0) : QColor(128, 128, 128)))
            qWarning() << box->objectName() << "palette" << text << "current" << current;
        // Tests that do not call showLiveTab have hidden boxes; these are judged by property and
        // palette alone.
        if (box->isVisible()) {
            const Ink ink = inkOf(box);
            if (current ? (ink.yellow == 0 || ink.grey > ink.yellow)
                        : (ink.grey == 0 || ink.yellow > 0))
                qWarning() << box->objectName() << "painted yellow" << ink.yellow << "grey"
                           << ink.grey << "current" << current;
            // Some grey is tolerated next to yellow digits, as long as it does not outweigh them.
            out << (current && ink.yellow > 0 && ink.grey <= ink.yellow &&
                    text == QColor(255, 255, 0));
        } else {
            out << (current && text == QColor(255, 255, 0));
        }
    }
    return out;
}

// Ways for a read to end without a valid reply. The first three are faults set on the fake logger
// and still let the request go out; PortGone unplugs the port, so nothing is sent.
enum class NoAnswer { Silent, Damaged, Refused, PortGone };
} // namespace

// Needed for NoAnswer to serve as a test data column. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(NoAnswer)

class TstLiveReading : public QObject
{
    Q_OBJECT
private slots:
    void requestFrame_data();
    void requestFrame();
    void readOnceShowsValues();
    void replyDecoding_data();
    void replyDecoding();
    void closedPort();
    void silentLogger();
    void badBoxOnClick_data();
    void badBoxOnClick();
    void cycle();
    void cycleRefusesBadInterval_data();
    void cycleRefusesBadInterval();
    void counterWrap_data();
    void counterWrap();
    void tickWithBadBoxGoesOnQuietly();
    void editDuringCycle();
    void clickInsideAWaitRunsAfterIt();
    void refusedLiveReadChangesNothing();

    void valuesWithoutAReply_data();
    void valuesWithoutAReply();
    void boxesTheReplyDidNotReach();
    void cycleGoesOnAfterThePortCameBack();
    void waitingEndedBy_data();
    void waitingEndedBy();
};

void TstLiveReading::requestFrame_data()
{
    QTest::addColumn<QStringList>("boxes"); // txtStationID, txtFunID, txtStartID, txtDataLength
    QTest::addColumn<QByteArray>("frame");
    // Address 02, function 03, start 0000, count 0018 (24), then the CRC 45F3. The start box
    // counts from 1 and the frame from 0, so "1" becomes 0000. fromHex skips the space.
    QTest::newRow("design texts") << QStringList{"2", "3", "1", "24"}
                                  << QByteArray::fromHex("020300000018 45F3");
    QTest::newRow("start 10 is register 9")
        << QStringList{"2", "3", "10", "24"} << QByteArray::fromHex("020300090018");
    QTest::newRow("function sent as typed")
        << QStringList{"2", "4", "1", "2"} << QByteArray::fromHex("020400000002");
    // 2.7, 1.9 and 24.5 become 2, 1 and 24, and start 1 is then sent as register 0.
    QTest::newRow("fractions rounded down")
        << QStringList{"2.7", "3", "1.9", "24.5"} << QByteArray::fromHex("020300000018");
    // A count of 0 is a valid box text, so the request is sent as it stands and not refused.
    QTest::newRow("count 0") << QStringList{"2", "3", "1", "0"}
                             << QByteArray::fromHex("020300000000");
}

void TstLiveReading::requestFrame()
{
    QFETCH(QStringList, boxes);
    QFETCH(QByteArray, frame);
    TestRig rig;
    auto *ui = rig.form().ui;
    ui->txtStationID->setText(boxes[0]);
    ui->txtFunID->setText(boxes[1]);
    ui->txtStartID->setText(boxes[2]);
    ui->txtDataLength->setText(boxes[3]);
    click(ui->comDoOnce);
    QCOMPARE(rig.logger.frames().size(), 1);
    // Rows given without their CRC are checked on bytes 0-5.
    QCOMPARE(rig.logger.frames().first().left(frame.size()), frame);
    // One read waits twice for 100 ms on the virtual clock; later tests use this 200 ms as the
    // length of a reading.
    QCOMPARE(rig.waiter.waits, (QList<qint32>{100, 100}));
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstLiveReading::readOnceShowsValues()
{
    TestRig rig;
    // These cover the edges of the value format: the 0xFFFF mark, the last positive value 40000,
    // the first negative one 40001, and small numbers that need leading zeros.
    const QList<quint16> raws{0x0929, 0x0200, 0xFFFF, 40000, 40001, 65036, 1, 2, 3, 4};
    for (int i = 0; i < raws.size(); ++i)
        rig.logger.holding[quint16(i)] = raws[i];
    click(rig.form().ui->comDoOnce);

    // Raw values are hundredths: 0x0929 is 2345, shown as " 23.45". Above 40000 they are negative,
    // less 65536: 40001 gives -25535, or -255.35, and 65036 gives -500, or -5.00. A space parts
    // the sign and hundreds from the last four digits. 0xFFFF shows dashes instead of the -0.01
    // this rule would give.
    QCOMPARE(valueTexts(rig), (QStringList{" 23.45", " 05.12", "--.--", "4 00.00", "-2 55.35",
                                           "- 05.00", " 00.01", " 00.02", " 00.03", " 00.04"}));
    QCOMPARE(rig.form().txtValue1[0]->palette().color(QPalette::Text), QColor(255, 255, 0));
    QCOMPARE(counter(rig), QStringLiteral("1"));
    QCOMPARE(rig.form().lampInFront(), Lamp::Green);
    QCOMPARE(rig.form().ui->txtCommand->text(), QStringLiteral("02 03 00 00 00 18 45 F3 "));
    // The whole 53-byte reply is echoed: " 02 03 30 09 29 ...".
    const QString echo = rig.form().ui->txtState->toPlainText();
    // Address, function and byte count make 3 bytes, 24 registers make 48 and the CRC 2, which is
    // 53. Each byte is echoed as a space and two hex digits, hence three characters.
    QCOMPARE(echo.size(), 53 * 3);
    QVERIFY(echo.startsWith(QStringLiteral(" 02 03 30 09 29 02 00 FF FF")));
    click(rig.form().ui->comDoOnce);
    QCOMPARE(counter(rig), QStringLiteral("2"));
}

void TstLiveReading::replyDecoding_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QByteArray>("reply"); // empty: the model answers
    QTest::addColumn<int>("changed");      // boxes 0..changed-1 take new text
    QTest::newRow("count 2: first panel") << "2" << QByteArray() << 2;
    QTest::newRow("count 0: nothing") << "0" << QByteArray() << 0;
    // 0x83 is function 3 with its top bit set, the Modbus form of an exception reply; it carries
    // no values.
    QTest::newRow("exception reply") << "24" << QByteArray::fromHex("0283020000") << 0;
    // Only a whole frame with its CRC answers the request.
    QTest::newRow("cut short after 3 values")
        << "24" << QByteArray::fromHex("02033009290929092909") << 0;
    // The request goes to station 2, so a well-formed reply from station 7 must not reach the
    // boxes.
    QTest::newRow("another station's reply")
        << "2" << FakeLogger::readReply(7, 3, QByteArray::fromHex("09290929")) << 0;
    // Two registers need four data bytes; this reply carries six and so cannot belong to the
    // request.
    QTest::newRow("byte count of another request")
        << "2" << FakeLogger::readReply(2, 3, QByteArray::fromHex("092909290929")) << 0;
    // The reading must look past the frame of station 7 to its own answer behind it. Had the stray
    // frame been taken, the boxes would show " 00.01".
    QTest::newRow("the answer after a stray frame")
        << "2"
        << FakeLogger::readReply(7, 3, QByteArray::fromHex("00010001")) +
               FakeLogger::readReply(2, 3, QByteArray::fromHex("09290929"))
        << 2;
}

void TstLiveReading::replyDecoding()
{
    QFETCH(QString, count);
    QFETCH(QByteArray, reply);
    QFETCH(int, changed);
    TestRig rig;
    // Registers beyond the requested count are filled as well, so a box that wrongly takes a value
    // would show " 23.45" and not its dashes.
    for (quint16 i = 0; i < 24; ++i)
        rig.logger.holding[i] = 0x0929;
    if (!reply.isEmpty())
        rig.logger.responder = [reply](const QByteArray &) { return reply; };
    rig.form().ui->txtDataLength->setText(count);
    click(rig.form().ui->comDoOnce);

    const QStringList texts = valueTexts(rig);
    for (int k = 0; k < 10; ++k)
        QCOMPARE(texts[k], k < changed ? QStringLiteral(" 23.45") : QStringLiteral("--.--"));
    // What arrived is echoed even when it is not accepted as the answer, so the operator can see
    // it.
    QVERIFY(!rig.form().ui->txtState->toPlainText().isEmpty());
    // The count follows requests sent, not replies accepted.
    QCOMPARE(counter(rig), QStringLiteral("1"));
}

void TstLiveReading::closedPort()
{
    TestRig rig(false);
    // Old texts and a yellow lamp are put in place first; otherwise empty boxes and a red lamp
    // could not be told from the state before the click.
    rig.form().ui->txtCommand->setText(QStringLiteral("old"));
    rig.form().ui->txtState->setPlainText(QStringLiteral("old"));
    rig.form().showLamp(Lamp::Yellow);
    click(rig.form().ui->comDoOnce);
    QVERIFY(rig.logger.sent.isEmpty());
    QCOMPARE(rig.form().lampInFront(), Lamp::Red);
    QCOMPARE(counter(rig), QStringLiteral("0"));
    QVERIFY(rig.form().ui->txtCommand->text().isEmpty());
    QVERIFY(rig.form().ui->txtState->toPlainText().isEmpty());
    // The closed port is noticed before the read begins to wait for a reply.
    QVERIFY(rig.waiter.waits.isEmpty());
}

void TstLiveReading::silentLogger()
{
    TestRig rig;
    // The request is sent as usual and no byte comes back.
    rig.logger.fault = FakeLogger::Fault::Silent;
    click(rig.form().ui->comDoOnce);
    // Counted, since the request went out; but not green, since nothing answered.
    QCOMPARE(counter(rig), QStringLiteral("1"));
    QCOMPARE(rig.form().lampInFront(), Lamp::Red);
    QVERIFY(rig.form().ui->txtState->toPlainText().isEmpty());
    QCOMPARE(valueTexts(rig), QStringList(10, QStringLiteral("--.--")));
    // Nothing was ever read: there is no last reading to name.
    QCOMPARE(rig.form().ui->lblLiveState->text(), QStringLiteral("无应答"));
}

void TstLiveReading::badBoxOnClick_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("address text") << "txtStationID"
                                  << "x"
                                  << "设备地址";
    QTest::newRow("address 256") << "txtStationID"
                                 << "256"
                                 << "设备地址";
    QTest::newRow("function empty") << "txtFunID"
                                    << ""
                                    << "功能号";
    QTest::newRow("start 0") << "txtStartID"
                             << "0"
                             << "起始地址";
    QTest::newRow("count -1") << "txtDataLength"
                              << "-1"
                              << "数据长度";
}

void TstLiveReading::badBoxOnClick()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    TestRig rig;
    // The box is found by its object name, so the names in the table must match those in the form.
    rig.form().findChild<QLineEdit *>(box)->setText(text);
    click(rig.form().ui->comDoOnce);
    // The boxes are checked before anything is sent, so a bad text costs neither a request nor a
    // count.
    QVERIFY(rig.logger.sent.isEmpty());
    QCOMPARE(counter(rig), QStringLiteral("0"));
    // A click reports the bad box in one message that names its caption; the cycle's tick, tested
    // below, stays quiet in the same case.
    QCOMPARE(rig.messages.shown.size(), 1);
    QVERIFY2(rig.messages.lastText().contains(caption), qPrintable(rig.messages.lastText()));
    QCOMPARE(rig.messages.shown.first().title, title::kSystemPrompt);
}

void TstLiveReading::cycle()
{
    TestRig rig;
    // The tick sends nothing without this flag, so the tests that drive the cycle set it
    // themselves.
    rig.ctx().state.portReady = true;
    auto *ui = rig.form().ui;
    QTimer &timer = rig.window->live().cycleTimer();
    // This is the interval before the first start; the click replaces it with the one typed in the
    // box.
    QCOMPARE(timer.interval(), 3000);
    // A count other than 0 makes the reset at the start of the cycle visible.
    ui->lblCounter->setText(QStringLiteral("17"));

    click(ui->cmdOneM);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 1000);
    QCOMPARE(counter(rig), QStringLiteral("0"));
    QVERIFY(rig.logger.sent.isEmpty()); // the first read comes one interval later

    // The handler is called directly, so the test need not wait for real seconds to pass.
    for (int i = 0; i < 3; ++i)
        rig.window->live().tick();
    QCOMPARE(counter(rig), QStringLiteral("3"));
    QCOMPARE(rig.logger.frames().size(), 3);

    // Closing the port does not end the cycle; the ticks show the red lamp.
    rig.logger.close();
    rig.window->live().tick();
    QCOMPARE(rig.form().lampInFront(), Lamp::Red);
    // Nothing was sent on the closed port, so the count stays at 3.
    QCOMPARE(counter(rig), QStringLiteral("3"));
    QVERIFY(timer.isActive());
    rig.logger.open();

    click(ui->cmdStopOnce);
    QVERIFY(!timer.isActive());
    // Stopping resets the count as well, so the single read that follows starts again from 0.
    QCOMPARE(counter(rig), QStringLiteral("0"));
    click(ui->comDoOnce);
    QCOMPARE(counter(rig), QStringLiteral("1"));
    QVERIFY(!timer.isActive());

    // The timer's own tick reaches the handler.
    QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
    // Three ticks, one click and this timeout make five; the tick on the closed port sent no
    // frame.
    QCOMPARE(rig.logger.frames().size(), 5);
}

void TstLiveReading::cycleRefusesBadInterval_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << "0";
    QTest::newRow("text") << "fast";
    QTest::newRow("fraction") << "10.5";
    QTest::newRow("beyond the timer") << "70000";
}

void TstLiveReading::cycleRefusesBadInterval()
{
    QFETCH(QString, text);
    TestRig rig;
    rig.form().txtTimerSet0->setText(text);
    // A started cycle would set the count to 0, so the 5 still standing afterwards shows that the
    // refusal came before the reset.
    rig.form().ui->lblCounter->setText(QStringLiteral("5"));
    click(rig.form().ui->cmdOneM);
    QVERIFY(!rig.window->live().cycleTimer().isActive());
    QCOMPARE(counter(rig), QStringLiteral("5"));
    QCOMPARE(rig.messages.shown.size(), 1);
    QVERIFY(rig.messages.lastText().contains(QStringLiteral("定时(ms)")));
}

void TstLiveReading::counterWrap_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QString>("after");
    QTest::newRow("65535 counts on") << "65535" << true << "65536";
    // The count goes back to 0 before the read and the read then adds one, which gives 1. On the
    // closed port of the next row the same reset is left at 0.
    QTest::newRow("65536 wraps, then counts") << "65536" << true << "1";
    QTest::newRow("wraps on a closed port") << "65536" << false << "0";
}

void TstLiveReading::counterWrap()
{
    QFETCH(QString, before);
    QFETCH(bool, portOpen);
    QFETCH(QString, after);
    TestRig rig(portOpen);
    // The flag is set for the closed port too, so that the port itself is the only difference
    // between the rows.
    rig.ctx().state.portReady = true;
    rig.form().ui->lblCounter->setText(before);
    rig.window->live().tick();
    QCOMPARE(counter(rig), after);
}

void TstLiveReading::tickWithBadBoxGoesOnQuietly()
{
    TestRig rig;
    rig.ctx().state.portReady = true;
    click(rig.form().ui->cmdOneM);
    // The text changes after the cycle has started, so the bad box is met by the tick and not by
    // the click.
    rig.form().ui->txtStartID->setText(QStringLiteral("abc"));
    rig.window->live().tick();
    rig.window->live().tick();
    QVERIFY(rig.logger.sent.isEmpty());
    QVERIFY(rig.messages.shown.isEmpty());
    QVERIFY(rig.window->live().cycleTimer().isActive());
    // The boxes are read anew at each tick, so a corrected text takes effect without starting the
    // cycle again.
    rig.form().ui->txtStartID->setText(QStringLiteral("1"));
    rig.window->live().tick();
    QCOMPARE(rig.logger.frames().size(), 1);

    // Without the port-ready flag a tick sends nothing.
    rig.ctx().state.portReady = false;
    rig.window->live().tick();
    QCOMPARE(rig.logger.frames().size(), 1);
}

void TstLiveReading::editDuringCycle()
{
    TestRig rig;
    rig.ctx().state.portReady = true;
    click(rig.form().ui->cmdOneM);
    rig.window->live().tick();
    // Two backspaces remove "24" before the 2 is typed, as an operator would do it between two
    // ticks.
    QTest::keyClicks(rig.form().ui->txtDataLength, QStringLiteral("\b\b2"));
    rig.window->live().tick();
    // Byte 5 is the low byte of the count, here 24 and after the edit 2.
    QCOMPARE(rig.logger.frames().at(0).at(5), char(24));
    QCOMPARE(rig.logger.frames().at(1).at(5), char(2));
}

// "单次" clicked while a reading waits for its reply runs right after it, and
// never inside it; a tick of the cycle there is skipped.
void TstLiveReading::clickInsideAWaitRunsAfterIt()
{
    TestRig rig;
    rig.ctx().state.portReady = true;
    // The hook runs at every wait, including those of the postponed reading; without this counter
    // each of them would click again.
    int nested = 0;
    rig.waiter.onWait = [&](qint64, qint32) {
        if (nested++ == 0) { // once, inside the first wait
            click(rig.form().ui->comDoOnce);
            rig.window->live().tick();
            QCOMPARE(rig.logger.frames().size(), 1);
        }
    };
    click(rig.form().ui->comDoOnce);
    // One frame belongs to the outer click and one to the click inside its wait; the skipped tick
    // adds none.
    QCOMPARE(rig.logger.frames().size(), 2);
    QCOMPARE(counter(rig), QStringLiteral("2"));
    QCOMPARE(rig.waiter.waits, (QList<qint32>{100, 100, 100, 100}));
    // The second request went out after the first one's wait had ended.
    QCOMPARE(rig.logger.sent.at(1).at - rig.logger.sent.at(0).at, 200);
}

// Underneath, the request cycle refuses a cycle inside another one: a
// live read refused so changes nothing, not the counter, not the lamp.
void TstLiveReading::refusedLiveReadChangesNothing()
{
    TestRig rig;
    rig.waiter.onWait = [&](qint64, qint32) {
        // The call is made while the exchange below is waiting, which is when the lamp is yellow.
        if (rig.waiter.depth() == 1 && rig.form().lampInFront() == Lamp::Yellow) {
            rig.window->live().readLiveValues({2, 3, 1, 24});
            QCOMPARE(rig.form().lampInFront(), Lamp::Yellow);
        }
    };
    rig.form().ui->lblCounter->setText(QStringLiteral("7"));
    // The exchange is started on the link itself and not by a live read, so it leaves the counter
    // alone. The space falls inside a byte but fromHex skips it: 02 03 00 20 00 01 85 F3.
    QVERIFY(rig.ctx().link.exchange(QByteArray::fromHex("0203002000018 5F3"), 200));
    QCOMPARE(counter(rig), QStringLiteral("7"));
    // The single frame is that of the outer exchange; the refused read sent none.
    QCOMPARE(rig.logger.frames().size(), 1);
}

void TstLiveReading::valuesWithoutAReply_data()
{
    QTest::addColumn<NoAnswer>("how");
    QTest::addColumn<bool>("counted"); // the request went out
    QTest::newRow("silence") << NoAnswer::Silent << true;
    QTest::newRow("damaged reply") << NoAnswer::Damaged << true;
    QTest::newRow("refused (exception)") << NoAnswer::Refused << true;
    QTest::newRow("port gone") << NoAnswer::PortGone << false;
}

// A read without a valid reply leaves the values but shows them as not
// current, and the first valid reply shows them as current again.
void TstLiveReading::valuesWithoutAReply()
{
    QFETCH(NoAnswer, how);
    QFETCH(bool, counted);
    TestRig rig;
    // With the tab on screen, currentBoxes checks the painted digits as well.
    showLiveTab(rig);
    for (quint16 i = 0; i < 24; ++i)
        rig.logger.holding[i] = 0x0929;
    click(rig.form().ui->comDoOnce);
    QCOMPARE(currentBoxes(rig), QList<bool>(10, true));
    QCOMPARE(rig.form().lampInFront(), Lamp::Green);
    QCOMPARE(liveState(rig), QString());

    // The clock moves on between the good read and the failed one, so a message with the time of
    // the failure, 08:44:31, would not match the expected 08:44:24.
    rig.now = rig.now.addSecs(7);
    switch (how) {
    case NoAnswer::Silent:
        rig.logger.fault = FakeLogger::Fault::Silent;
        break;
    case NoAnswer::Damaged:
        rig.logger.fault = FakeLogger::Fault::CorruptCrc;
        break;
    case NoAnswer::Refused:
        rig.logger.fault = FakeLogger::Fault::Exception;
        break;
    case NoAnswer::PortGone:
        rig.logger.unplug();
        // The window has to take notice of the lost port before the next click.
        QCoreApplication::processEvents();
        break;
    }
    click(rig.form().ui->comDoOnce);
    QCOMPARE(valueTexts(rig), QStringList(10, QStringLiteral(" 23.45")));
    QCOMPARE(currentBoxes(rig), QList<bool>(10, false));
    QCOMPARE(liveState(rig), QStringLiteral("无应答，最后一次读数 08:44:24"));
    QVERIFY(rig.form().lampInFront() != Lamp::Green);
    QCOMPARE(counter(rig), counted ? QStringLiteral("2") : QStringLiteral("1"));

    rig.logger.fault = FakeLogger::Fault::None;
    // A port that was pulled out needs the device back and a tick of the keeper to open it; for
    // the other faults, clearing the fault is enough.
    if (how == NoAnswer::PortGone) {
        rig.logger.plugIn();
        rig.window->keeper().tick();
    }
    // The first register changes to 512, so " 05.12" proves that a new value arrived and the old
    // text was not just coloured again.
    rig.logger.holding[0] = 0x0200;
    click(rig.form().ui->comDoOnce);
    QCOMPARE(rig.form().txtValue1[0]->text(), QStringLiteral(" 05.12"));
    QCOMPARE(currentBoxes(rig), QList<bool>(10, true));
    QCOMPARE(liveState(rig), QString());
    QCOMPARE(rig.form().lampInFront(), Lamp::Green);
}

// A box that the last reply did not reach keeps an older value, which is
// therefore not current.
void TstLiveReading::boxesTheReplyDidNotReach()
{
    TestRig rig;
    showLiveTab(rig);
    for (quint16 i = 0; i < 24; ++i)
        rig.logger.holding[i] = 0x0929;
    click(rig.form().ui->comDoOnce);
    // The first read filled all ten boxes; the second asks for two registers, so boxes 2 to 9 keep
    // values from the reply before.
    rig.form().ui->txtDataLength->setText(QStringLiteral("2"));
    click(rig.form().ui->comDoOnce);
    QList<bool> expected(10, false);
    expected[0] = expected[1] = true;
    QCOMPARE(currentBoxes(rig), expected);
    // A short but valid reply is no failure, so no message appears although eight boxes are grey.
    QCOMPARE(liveState(rig), QString());
    QCOMPARE(rig.form().lampInFront(), Lamp::Green);
}

// The adapter pulled out during a cycle and plugged in again under another
// device: the window says so without a box, and the cycle reads again
// without a click.
void TstLiveReading::cycleGoesOnAfterThePortCameBack()
{
    TestRig rig;
    rig.ctx().state.portReady = true;
    click(rig.form().ui->cmdOneM);
    rig.window->live().tick();
    QCOMPARE(rig.logger.frames().size(), 1);

    rig.logger.unplug();
    QCoreApplication::processEvents();
    QVERIFY(!rig.logger.isOpen());
    // The lamp turns red on the loss itself, before another tick of the cycle.
    QCOMPARE(rig.form().lampInFront(), Lamp::Red);
    QCOMPARE(portState(rig), QStringLiteral("串口 COM1（/dev/ttyUSB0）已断开，正在等待重新连接…"));
    QCOMPARE(currentBoxes(rig), QList<bool>(10, false));
    QVERIFY(rig.messages.shown.isEmpty());

    // Ticks meanwhile send nothing and count nothing; tries fail quietly.
    rig.window->live().tick();
    // The device is still away, so this try to open the port fails without a message.
    rig.window->keeper().tick();
    QCOMPARE(rig.logger.frames().size(), 1);
    QCOMPARE(counter(rig), QStringLiteral("1"));
    QCOMPARE(rig.form().lampInFront(), Lamp::Red);
    QVERIFY(rig.messages.shown.isEmpty());

    rig.logger.plugIn(QStringLiteral("/dev/ttyUSB1"));
    // The clock is set before the keeper's tick, since the time of the reconnection goes into the
    // text checked below.
    rig.now = QDateTime(QDate(2015, 7, 30), QTime(8, 45, 3));
    rig.window->keeper().tick();
    QVERIFY(rig.logger.isOpen());
    QCOMPARE(portState(rig), QStringLiteral("已重新连接 08:45:03"));
    QVERIFY(rig.window->live().cycleTimer().isActive());
    rig.window->live().tick();
    QCOMPARE(rig.logger.frames().size(), 2);
    // The count goes on from 1; losing the port and getting it back does not reset it.
    QCOMPARE(counter(rig), QStringLiteral("2"));
    QCOMPARE(rig.form().lampInFront(), Lamp::Green);
    QCOMPARE(currentBoxes(rig), QList<bool>(10, true));
}

void TstLiveReading::waitingEndedBy_data()
{
    QTest::addColumn<QString>("how");
    // The second column holds the object name of the button to click; the empty one stands for
    // closing the window.
    QTest::newRow("关闭串口") << "CmdCloseCom";
    QTest::newRow("停止") << "cmdStopOnce";
    QTest::newRow("closing the window") << "";
}

void TstLiveReading::waitingEndedBy()
{
    QFETCH(QString, how);
    TestRig rig;
    rig.ctx().state.portReady = true;
    click(rig.form().ui->cmdOneM);
    rig.logger.unplug();
    QCoreApplication::processEvents();
    // This makes sure that the wait for the port has begun, or its end below would prove nothing.
    QVERIFY(rig.window->keeper().waiting());

    if (how.isEmpty())
        rig.window->close();
    else
        click(rig.form().findChild<QPushButton *>(how));
    QVERIFY(!rig.window->keeper().waiting());
    // After either button the text still names the lost port but no longer promises a
    // reconnection. It is not checked once the window is closed.
    if (!how.isEmpty())
        QCOMPARE(portState(rig), QStringLiteral("串口 COM1（/dev/ttyUSB0）已断开"));

    // The device is back, so a keeper still waiting would open it at this tick; the unchanged
    // number of opens shows that it did not even try.
    rig.logger.plugIn();
    const int opens = rig.logger.opens;
    rig.window->keeper().tick();
    QCOMPARE(rig.logger.opens, opens);
    QVERIFY(!rig.logger.isOpen());
}

// The tests build the real window, so they need the application object that this macro creates.
QTEST_MAIN(TstLiveReading)
#include "tst_livereading.moc"
