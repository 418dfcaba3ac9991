/*
 * Drives one request and reply cycle against a fake logger, and checks the bytes sent, the reply
 * taken, the waits made and the texts and lamp shown. Most tests run on a virtual clock, so a wait
 * moves simulated time and replies can be placed to the millisecond; the last three use the real
 * event loop. Simple requests go through exchange or a write call, while others open a cycle
 * themselves and must go through prepare, send, wait and take in that order. A cycle occupies the
 * link until it is destroyed, which is why several tests put one in its own block. The gate tests
 * cover the queue and the activity marks that commands share.
 */
#include "FakeLogger.h"
#include "HexBytes.h"
#include "VirtualWaiter.h"

#include "core/link/CommandGate.h"
#include "core/link/EventLoopWaiter.h"
#include "core/link/Frame.h"
#include "core/link/Hex.h"
#include "core/link/RequestCycle.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace tq;

namespace {
// Records the last text and lamp it was given. The texts start with old values, so a test can tell
// a text that was cleared (empty) from one that was never touched (still "old request").
struct Display final : LinkDisplay {
    QString command = QStringLiteral("old request");
    QString state = QStringLiteral("old reply");
    Lamp lamp = Lamp::Red;
    void setCommandText(const QString &t) override { command = t; }
    void setStateText(const QString &t) override { state = t; }
    void showLamp(Lamp l) override { lamp = l; }
};

// The members are built in the order they are declared, and the later ones are given references to
// the earlier ones: the waiter must come before the logger, and both, with the display, before the
// link.
struct Bench {
    VirtualWaiter waiter;
    FakeLogger logger{waiter};
    Display display;
    RequestCycle link{logger, waiter, display};
    Bench()
    {
        logger.open();
        // The write calls take the station from here and so start with 02. A read frame names its
        // own station, so this setting does not change it.
        link.setStation(2);
    }
};
} // namespace

// Qt Test runs the private slots in the order declared and feeds a slot from the one of the same
// name ending in _data, once per row. The tests build their own objects, so nothing carries over
// from one to the next.
class TestRequestCycle : public QObject
{
    Q_OBJECT
private slots:
    void exchangeShowsRequestAndReply();
    void closedPortSendsNothing();
    void silentLoggerLeavesStateEmpty();
    void lateReplyIsDiscardedByNextCycle();
    void staleBytesNeverReachTheReply();
    void lateAnswerOfAnEarlierRead_data();
    void lateAnswerOfAnEarlierRead();
    void aReplyBeforeItsRequestIsNotItsAnswer_data();
    void aReplyBeforeItsRequestIsNotItsAnswer();
    void gateRunsClicksInOrder();
    void gateKnowsWhatRuns();
    void overlappingCycleIsRefused();
    void oneCycleMaySendSeveralFrames();
    void writes_data();
    void writes();
    void refusedWrites_data();
    void refusedWrites();
    void writesOnClosedPort();
    void blockWriteReturnsReplyEcho();
    void stoppedWaiterRefusesCycles();

    void delayOfZeroProcessesEventsOnce();
    void delayKeepsItsLength();
    void stopEndsRunningWaits();
};

void TestRequestCycle::exchangeShowsRequestAndReply()
{
    Bench b;
    b.logger.holding[0x21] = 5;
    // Station 250 (FA) differs from the bench's station 2, which shows that exchange sends the
    // frame as given. Register 0x21 holds 5, so the reply carries the data bytes 00 05.
    const auto reply = b.link.exchange(frame::read(250, 3, 0x21, 1), 200);
    QVERIFY(reply);
    QCOMPARE(b.logger.frames(), QList<QByteArray>{hex("FA 03 00 21 00 01 C1 8B")});
    QCOMPARE(b.display.command, QStringLiteral("FA 03 00 21 00 01 C1 8B "));
    QCOMPARE(*reply, FakeLogger::readReply(250, 3, hex("0005")));
    QCOMPARE(b.display.state, replyEcho(*reply));
    QCOMPARE(b.display.lamp, Lamp::Yellow);
    // The fixed wait is made once and in full, even though the reply may be in earlier.
    QCOMPARE(b.waiter.waits, QList<qint32>{200});
    QVERIFY(!b.link.busy());
}

void TestRequestCycle::closedPortSendsNothing()
{
    Bench b;
    b.logger.close();
    // A closed port gives no value at all, both texts are cleared and no time is spent waiting.
    // This differs from silence, where a value comes back but is empty.
    QVERIFY(!b.link.exchange(frame::read(2, 3, 0x20, 1), 200));
    QVERIFY(b.logger.sent.isEmpty());
    QCOMPARE(b.display.command, QString());
    QCOMPARE(b.display.state, QString());
    QCOMPARE(b.display.lamp, Lamp::Red);
    QVERIFY(b.waiter.waits.isEmpty());
}

void TestRequestCycle::silentLoggerLeavesStateEmpty()
{
    Bench b;
    b.logger.fault = FakeLogger::Fault::Silent;
    const auto reply = b.link.exchange(frame::read(2, 3, 0x20, 1), 200);
    // The optional is set but holds no bytes: the request went out and nothing came. The lamp is
    // still yellow, so yellow does not mean that the logger answered.
    QVERIFY(reply && reply->isEmpty());
    QCOMPARE(b.display.command, QStringLiteral("02 03 00 20 00 01 85 F3 "));
    QCOMPARE(b.display.state, QString());
    QCOMPARE(b.display.lamp, Lamp::Yellow);
}

void TestRequestCycle::lateReplyIsDiscardedByNextCycle()
{
    Bench b;
    b.logger.holding[0x20] = 2;
    b.logger.script = {FakeLogger::Fault::Late}; // 250 ms after a request with a 200 ms wait
    const auto first = b.link.exchange(frame::read(2, 3, 0x20, 1), 200);
    QVERIFY(first && first->isEmpty());
    // The first wait ends at 200 ms and the reply is due at 250, so moving on to 300 leaves it
    // unread in the port. The register changes from 2 to 4 so that the second read shows which
    // reply it took.
    b.waiter.advance(100); // the late reply has arrived by now
    b.logger.holding[0x20] = 4;
    const auto second = b.link.exchange(frame::read(2, 3, 0x20, 1), 200);
    QCOMPARE(*second, FakeLogger::readReply(2, 3, hex("0004")));
}

void TestRequestCycle::staleBytesNeverReachTheReply()
{
    Bench b;
    // These bytes are dated 5 ms in the past, so they are already in the port when the exchange
    // begins. They look like the start of a reply with the value 9; the read must give 60 (00 3C)
    // instead.
    b.logger.inject(hex("02 03 02 00 09 FF FF"), b.waiter.nowMs() - 5);
    b.logger.holding[0x2D] = 60;
    const auto reply = b.link.exchange(frame::read(2, 3, 0x2D, 1), 200);
    QCOMPARE(*reply, FakeLogger::readReply(2, 3, hex("003C")));
}

void TestRequestCycle::lateAnswerOfAnEarlierRead_data()
{
    QTest::addColumn<QByteArray>("second");   // the read that follows the late one
    QTest::addColumn<qint64>("after");        // ms between the two
    QTest::addColumn<bool>("secondAnswered"); // the logger answers it
    QTest::addColumn<int>("kind");

    using K = Answer::Kind;
    const QByteArray interval = frame::read(2, 3, 0x2D, 1);
    const QByteArray baud = frame::read(2, 3, 0x20, 1);
    // The late answer comes 250 ms after its request: while the line settles
    // before the next one, which never sees it.
    QTest::newRow("another read, answered: its own answer")
        << interval << qint64(0) << true << int(K::Reply);
    QTest::newRow("another read, unanswered: the late answer is not taken")
        << interval << qint64(0) << false << int(K::None);
    QTest::newRow("the same read again, unanswered: the late answer is not taken")
        << baud << qint64(0) << false << int(K::None);
    QTest::newRow("another read 2.5 s later") << interval << qint64(2500) << true << int(K::Reply);
}

// A read whose answer comes too late for its own wait: the line settles
// before the next read, and the late answer is shown and dropped, never
// taken for the next read's.
void TestRequestCycle::lateAnswerOfAnEarlierRead()
{
    QFETCH(QByteArray, second);
    QFETCH(qint64, after);
    QFETCH(bool, secondAnswered);
    QFETCH(int, kind);
    Bench b;
    // Tells the virtual waiter when the next bytes are due, so that a wait which watches the line
    // can move the clock to that moment.
    b.waiter.nextArrival = [&b](qint64 now) { return b.logger.nextArrivalAfter(now); };
    b.logger.holding[0x20] = 2;
    b.logger.holding[0x2D] = 45;
    // The second cycle begins 200 + after ms from the start, so the late answer is due 50 ms later
    // in every row: at 250 against 200, or at 2750 against 2700.
    b.logger.lateDelayMs = 250 + after;
    b.logger.script = {FakeLogger::Fault::Late,
                       secondAnswered ? FakeLogger::Fault::None : FakeLogger::Fault::Silent};
    const QByteArray baud = frame::read(2, 3, 0x20, 1);
    const qint64 start = b.waiter.nowMs();
    {
        // The block ends the first cycle before the second begins; while one is alive, begin gives
        // nothing.
        auto cycle = b.link.begin();
        cycle->prepare();
        cycle->send(baud);
        cycle->wait(200);
        QCOMPARE(int(cycle->takeAnswer(baud).answer.kind), int(Answer::Kind::None));
    }
    b.waiter.advance(after);
    auto cycle = b.link.begin(RequestCycle::StateText::Kept);
    cycle->prepare();
    // The late answer is in at 250 ms, and the quiet time of 400 ms counts from there, so prepare
    // returns at 650 ms and not at 600.
    if (after == 0) {
        // Quiet for twice the 200 ms wait after the late answer's last byte.
        QCOMPARE(b.waiter.nowMs() - start, 250 + 400);
        QCOMPARE(b.display.state, replyEcho(FakeLogger::readReply(2, 3, hex("0002"))));
    }
    cycle->send(second);
    cycle->wait(200);
    const Reception r = cycle->takeAnswer(second);
    QCOMPARE(int(r.answer.kind), kind);
    // Register 0x2D holds 45 (00 2D) and register 0x20 holds 2, so the data bytes tell the read's
    // own answer from the late one.
    if (r.answered())
        QCOMPARE(r.answer.frame, FakeLogger::readReply(2, 3, hex("002D")));
}

// Bytes that came before the request was all on the wire (8 bytes at 9600
// baud: 9 ms) began before it: they are no answer to it.
void TestRequestCycle::aReplyBeforeItsRequestIsNotItsAnswer_data()
{
    QTest::addColumn<qint64>("arrives"); // ms after the request went out
    QTest::addColumn<int>("kind");
    QTest::newRow("while the request is sent") << qint64(5) << int(Answer::Kind::None);
    QTest::newRow("after it") << qint64(12) << int(Answer::Kind::Reply);
}

void TestRequestCycle::aReplyBeforeItsRequestIsNotItsAnswer()
{
    QFETCH(qint64, arrives);
    QFETCH(int, kind);
    Bench b;
    b.waiter.nextArrival = [&b](qint64 now) { return b.logger.nextArrivalAfter(now); };
    // The logger itself stays silent, so the injected bytes are the only ones that could be taken
    // for an answer.
    b.logger.fault = FakeLogger::Fault::Silent;
    const QByteArray request = frame::read(2, 3, 0x20, 1);
    auto cycle = b.link.begin();
    cycle->prepare();
    // Injected after prepare, so the arrival counts from the moment of sending and not from before
    // any settling. At 5 ms the 9 ms request is still going out and the reply is refused; at 12 ms
    // it is taken.
    b.logger.inject(FakeLogger::readReply(2, 3, hex("0002")), b.waiter.nowMs() + arrives);
    const Reception r = cycle->awaitRead(request, LineTiming{9600});
    QCOMPARE(int(r.answer.kind), kind);
}

// Clicks that come while a command holds the port run after it, in click
// order; a tick is skipped; a download lets them in between its requests;
// once the program is closing, nothing more runs.
void TestRequestCycle::gateRunsClicksInOrder()
{
    VirtualWaiter waiter;
    CommandGate gate(waiter);
    QStringList ran;
    // The two inner runs are queued and return at once, which is why "first ends" comes before
    // "second". "fourth" is queued while "third" runs and so goes to the end.
    gate.run([&] {
        ran << "first";
        QVERIFY(gate.held());
        gate.run([&] { ran << "second"; });
        gate.run([&] {
            ran << "third";
            gate.run([&] { ran << "fourth"; });
        });
        // runIfFree neither runs nor queues its work while the gate is held. The count stays at 2,
        // and "tick" is missing from the order checked below.
        QVERIFY(!gate.runIfFree([&] { ran << "tick"; }));
        QCOMPARE(gate.waiting(), 2);
        ran << "first ends";
    });
    QCOMPARE(ran, (QStringList{"first", "first ends", "second", "third", "fourth"}));
    QVERIFY(!gate.held());
    QVERIFY(gate.runIfFree([&] { ran << "tick"; }));

    ran.clear();
    gate.run([&] {
        for (int page = 1; page <= 2; ++page) {
            ran << QStringLiteral("page %1").arg(page);
            if (page == 1)
                gate.run([&] { ran << "between"; });
            // Without this call "between" would wait for the whole outer run and come after "page
            // 2". On the second page nothing is queued and the call does nothing.
            gate.letWaitingRun();
        }
    });
    QCOMPARE(ran, (QStringList{"page 1", "between", "page 2"}));

    ran.clear();
    gate.run([&] {
        gate.run([&] { ran << "queued"; });
        // Stopping the waiter while the gate is held drops what is already queued, and a later run
        // is neither carried out nor kept: the queue ends at 0.
        waiter.stop();
    });
    gate.run([&] { ran << "later"; });
    QVERIFY(ran.isEmpty());
    QCOMPARE(gate.waiting(), 0);
}

// The cycle, the downloads and the other long runs are known in one place,
// for as long as each lasts.
void TestRequestCycle::gateKnowsWhatRuns()
{
    using Activity = CommandGate::Activity;
    VirtualWaiter waiter;
    FakeLogger logger{waiter};
    Display display;
    CommandGate gate(waiter);
    // The link is given the test's own gate here, so its cycle shows up as an activity beside the
    // downloads marked below.
    RequestCycle link(logger, waiter, display, gate);
    logger.open();
    QVERIFY(gate.idle());

    bool cycleSeen = false;
    // Called during the exchange's wait, the one moment when the cycle can be seen running from
    // outside.
    waiter.onWait = [&](qint64, qint32) {
        cycleSeen = gate.running(Activity::Cycle) && link.busy() && !gate.idle();
    };
    {
        // The mark holds the activity for as long as it lives. The cycle inside the exchange
        // begins and ends within it without ending the download.
        const CommandGate::Mark pages(gate, Activity::PageDownload);
        QCOMPARE(gate.download(), CommandGate::Download::Pages);
        QVERIFY(link.exchange(frame::read(2, 3, 0x20, 1), 200));
        QVERIFY(cycleSeen);
        QVERIFY(!gate.running(Activity::Cycle));
        QVERIFY(gate.running(Activity::PageDownload));
    }
    QCOMPARE(gate.download(), CommandGate::Download::None);

    // A plain begin must be matched by an end with the same activity. The record read nested
    // inside ends by itself and leaves the record download standing.
    gate.begin(Activity::RecordDownload);
    {
        const CommandGate::Mark read(gate, Activity::RecordRead);
        QVERIFY(gate.running(Activity::RecordRead));
    }
    QVERIFY(!gate.running(Activity::RecordRead));
    QCOMPARE(gate.download(), CommandGate::Download::Records);
    gate.end(Activity::RecordDownload);
    QVERIFY(gate.idle());
}

void TestRequestCycle::overlappingCycleIsRefused()
{
    Bench b;
    b.logger.holding[0x20] = 2;
    // Both results start with values that a refusal cannot give, so the checks below fail if the
    // calls inside the wait were never made.
    std::optional<QByteArray> inner = QByteArray("untouched");
    QString commandDuringWait;
    int innerWrite = -1;
    bool clicked = false;
    b.waiter.onWait = [&](qint64, qint32) {
        // The hook would run again on any further wait, including one made by an inner request
        // that was wrongly let through; the flag limits it to one attempt.
        if (std::exchange(clicked, true))
            return;
        inner = b.link.exchange(frame::read(2, 3, 0x2D, 1), 200);
        innerWrite = int(b.link.writeCoil(0, 0, 1));
        // Read after both refused calls: the outer request's text is still there, so a refusal
        // leaves the display alone as well as the line.
        commandDuringWait = b.display.command;
    };
    const auto outer = b.link.exchange(frame::read(2, 3, 0x20, 1), 200);
    QVERIFY(!inner);
    QCOMPARE(innerWrite, int(WriteResult::Busy));
    QCOMPARE(b.logger.sent.size(), 1);
    QCOMPARE(commandDuringWait, QStringLiteral("02 03 00 20 00 01 85 F3 "));
    QCOMPARE(*outer, FakeLogger::readReply(2, 3, hex("0002")));
    QVERIFY(!b.link.busy());
}

void TestRequestCycle::oneCycleMaySendSeveralFrames()
{
    Bench b;
    {
        auto c = b.link.begin();
        QVERIFY(c && c->portOpen());
        c->prepare();
        c->send(frame::read(2, 3, 0x26, 1));
        c->wait(200);
        c->showReply(c->take());
        // Clears what is left of the first reply, so that the second take holds bytes of the
        // second request only.
        c->discardInput();
        c->send(frame::read(2, 3, 0x27, 2));
        c->wait(400);
        c->showReply(c->take());
        QVERIFY(!b.link.begin());
    }
    // Within one cycle the request texts are joined, while the reply text is replaced: only the
    // second reply, two registers of zero, remains.
    QCOMPARE(b.display.command, QStringLiteral("02 03 00 26 00 01 65 F2 02 03 00 27 00 02 74 33 "));
    QCOMPARE(b.display.state, replyEcho(FakeLogger::readReply(2, 3, hex("00000000"))));
    QVERIFY(b.link.begin());
}

void TestRequestCycle::writes_data()
{
    QTest::addColumn<int>("kind"); // 0 register, 1 coil
    QTest::addColumn<QList<int>>("args");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("wait");
    // The four arguments are single bytes, high before low: 0, 45 is register 00 2D and 0, 60 is
    // the value 00 3C. A coil takes two address bytes and a state.
    QTest::newRow("interval 60") << 0 << QList<int>{0, 45, 0, 60} << hex("02 06 00 2D 00 3C 19 E1")
                                 << 500;
    QTest::newRow("coil 8 on") << 1 << QList<int>{0, 8, 1} << hex("02 05 00 08 FF 00 0D CB") << 300;
    QTest::newRow("coil 3 off") << 1 << QList<int>{0, 3, 0} << hex("02 05 00 03 00 00 3D F9")
                                << 300;
    // Only 1 switches a coil on (FF 00). Other values are not refused but sent as off (00 00).
    QTest::newRow("coil value 2 is off")
        << 1 << QList<int>{0, 3, 2} << hex("02 05 00 03 00 00 3D F9") << 300;
    QTest::newRow("coil value -1 is off")
        << 1 << QList<int>{0, 3, -1} << hex("02 05 00 03 00 00 3D F9") << 300;
}

void TestRequestCycle::writes()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, args);
    QFETCH(QByteArray, frame);
    QFETCH(int, wait);
    Bench b;
    const WriteResult r = kind == 0 ? b.link.writeRegister(args[0], args[1], args[2], args[3])
                                    : b.link.writeCoil(args[0], args[1], args[2]);
    QCOMPARE(r, WriteResult::Sent);
    QCOMPARE(b.logger.frames(), QList<QByteArray>{frame});
    QCOMPARE(b.waiter.waits, QList<qint32>{wait});
    QCOMPARE(b.display.state, replyEcho(frame)); // the logger echoes a single write
}

void TestRequestCycle::refusedWrites_data()
{
    QTest::addColumn<QString>("station");
    QTest::addColumn<QList<int>>("args");
    QTest::addColumn<int>("result");
    const int badAddress = int(WriteResult::BadAddress);
    const int badArgument = int(WriteResult::BadArgument);
    // A byte argument must lie in 0 to 255, so 256 is refused and not cut down to 0.
    QTest::newRow("value byte 256") << "2" << QList<int>{0, 45, 1, 256} << badArgument;
    QTest::newRow("negative register byte") << "2" << QList<int>{-1, 45, 0, 1} << badArgument;
    QTest::newRow("address text") << "abc" << QList<int>{0, 45, 0, 1} << badAddress;
    QTest::newRow("address empty") << "" << QList<int>{0, 45, 0, 1} << badAddress;
    QTest::newRow("address 256") << "256" << QList<int>{0, 45, 0, 1} << badAddress;
    // Station 0 addresses all devices on the bus and none of them replies, so a write to it is
    // refused like an unreadable address.
    QTest::newRow("broadcast address") << "0" << QList<int>{0, 45, 0, 1} << badAddress;
}

void TestRequestCycle::refusedWrites()
{
    QFETCH(QString, station);
    QFETCH(QList<int>, args);
    QFETCH(int, result);
    Bench b;
    b.link.setStation(stationFromText(station));
    QCOMPARE(int(b.link.writeRegister(args[0], args[1], args[2], args[3])), result);
    // The arguments and the station are checked before a cycle starts: nothing is sent and the old
    // texts stay. A closed port, by contrast, clears them.
    QVERIFY(b.logger.sent.isEmpty());
    QCOMPARE(b.display.command, QStringLiteral("old request"));
    QCOMPARE(b.display.state, QStringLiteral("old reply"));
}

void TestRequestCycle::writesOnClosedPort()
{
    Bench b;
    b.logger.close();
    QCOMPARE(b.link.writeRegister(0, 45, 0, 60), WriteResult::PortClosed);
    QCOMPARE(b.display.command, QString());
    QCOMPARE(b.display.state, QString());
    WriteResult r = WriteResult::Sent;
    // The block write returns the echo text, so its outcome comes through the pointer; an empty
    // text alone would not tell why it failed. The result starts as Sent to make the change
    // visible.
    QCOMPARE(b.link.writeRegisters(0x27, hex("00000000"), &r), QString());
    QCOMPARE(r, WriteResult::PortClosed);
    QVERIFY(b.logger.sent.isEmpty());
}

void TestRequestCycle::blockWriteReturnsReplyEcho()
{
    Bench b;
    b.logger.holding[0x27] = 0x1234;
    WriteResult r = WriteResult::Busy;
    const QString echo = b.link.writeRegisters(0x27, hex("00000000"), &r);
    QCOMPARE(r, WriteResult::Sent);
    // Four data bytes make two registers, hence the count 00 02 and the byte count 04. These 11
    // bytes and the 2 of the CRC give the 13 groups in the command text.
    QCOMPARE(b.logger.frames().value(0).left(11), hex("02 10 00 27 00 02 04 00 00 00 00"));
    QCOMPARE(b.display.command.split(u' ', Qt::SkipEmptyParts).size(), 13);
    QVERIFY(b.display.command.endsWith(u' '));
    // The reply to a block write repeats only the start register and the count, not the data, so
    // the logger's register is checked as well.
    QCOMPARE(echo, replyEcho(FakeLogger::withCrc(hex("02 10 00 27 00 02"))));
    QCOMPARE(b.display.state, QString()); // the caller shows it
    QCOMPARE(b.waiter.waits, QList<qint32>{200});
    QCOMPARE(b.logger.holding[0x27], quint16(0));
}

void TestRequestCycle::stoppedWaiterRefusesCycles()
{
    Bench b;
    b.waiter.stop();
    QVERIFY(!b.link.exchange(frame::read(2, 3, 0x20, 1), 200));
    // A stopped waiter gives the same result as a link in use: Busy, with nothing sent.
    QCOMPARE(b.link.writeCoil(0, 0, 1), WriteResult::Busy);
    QVERIFY(b.logger.sent.isEmpty());
}

void TestRequestCycle::delayOfZeroProcessesEventsOnce()
{
    EventLoopWaiter w;
    bool ran = false;
    // A timer of 0 ms fires only when events are processed, so the flag shows that a delay of zero
    // still gives the event loop a turn.
    QTimer::singleShot(0, [&] { ran = true; });
    w.delayMs(0);
    QVERIFY(ran);
}

void TestRequestCycle::delayKeepsItsLength()
{
    EventLoopWaiter w;
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    QElapsedTimer t;
    t.start();
    w.delayMs(120);
    QVERIFY2(t.elapsed() >= 120, qPrintable(QString::number(t.elapsed())));
    // A 10 ms timer could fire about 12 times in 120 ms; asking for 3 leaves room for a slow
    // machine.
    QVERIFY(ticks >= 3); // the events kept flowing during the wait
}

void TestRequestCycle::stopEndsRunningWaits()
{
    EventLoopWaiter w;
    int innerDepth = 0;
    QTimer::singleShot(20, [&] {
        // Read inside the outer wait and before the nested one starts, so the depth is 1. The stop
        // comes about 20 ms later, with both waits running, and has to end both.
        innerDepth = w.depth();
        QTimer::singleShot(20, [&] { w.stop(); });
        w.delayMs(60000); // a nested wait, as a second command would start
    });
    QElapsedTimer t;
    t.start();
    w.delayMs(60000);
    // The limit lies far below the 60 s asked for, so it tells a wait cut short from one that ran
    // out without depending on exact timing.
    QVERIFY(t.elapsed() < 10000);
    QCOMPARE(innerDepth, 1);
    QCOMPARE(w.depth(), 0);
    QVERIFY(w.stopped());
    t.restart();
    w.delayMs(60000); // waits after stop return at once
    QVERIFY(t.elapsed() < 10000);
}

// Runs the tests under a QCoreApplication without a GUI, which gives the timers above their event
// loop. The moc file is included because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestRequestCycle)
#include "tst_requestcycle.moc"
