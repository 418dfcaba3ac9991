// The clock block write on its own, without a window: its writes, its
// progress, its stop, and the gate that knows it runs.
#include "CoreRig.h"

#include "core/device/ClockBlock.h"

#include <QTest>

using namespace tq;
using namespace tq::device;

namespace {
// 2015-07-30 08:44:24, a Thursday.
std::array<BlockWrite, 4> writesOf(const ClockBlock &block)
{
    // The seven texts run second, minute, hour, weekday, day, month, year. Each is one or two
    // decimal digits, so clockBlockWrites() refuses none of them and its optional can be read
    // without a check.
    const auto writes = clockBlockWrites(block.writeAt, {QStringLiteral("24"), QStringLiteral("44"),
                                                         QStringLiteral("8"), QStringLiteral("5"),
                                                         QStringLiteral("30"), QStringLiteral("7"),
                                                         QStringLiteral("15")});
    return *writes;
}
} // namespace

class TstClockBlockWrite : public QObject
{
    Q_OBJECT
private slots:
    void writesThenCoil_data();
    void writesThenCoil();
    void stopEndsBeforeTheNextWrite();
    void refusalEndsAtOnce();
};

void TstClockBlockWrite::writesThenCoil_data()
{
    QTest::addColumn<bool>("clock");
    QTest::addColumn<int>("coil");
    QTest::newRow("clock") << true << 0x08;
    QTest::newRow("start of recording") << false << 0x0A;
}

// Runs one block to its end: four register writes, then one coil write that tells the two blocks
// apart by its address.
void TstClockBlockWrite::writesThenCoil()
{
    QFETCH(bool, clock);
    QFETCH(int, coil);
    const ClockBlock &block = clock ? kClock : kRecordStart;
    CoreRig b;
    QList<int> progress;
    bool marked = true;
    // The waits come while run() is still working, so this looks at the gate from inside the run.
    // One wait without the BlockWrite mark leaves marked false for good.
    b.waiter.onWait = [&](qint64, qint32) {
        marked = marked && b.gate.running(CommandGate::Activity::BlockWrite);
    };
    ClockBlockWrite write(b.link);
    write.progress = [&](int done) { progress << done; };
    QCOMPARE(write.run(block, writesOf(block)), WriteResult::Sent);

    QCOMPARE(progress, (QList<int>{1, 2, 3, 4, 5}));
    QVERIFY(marked);
    QVERIFY(!b.gate.running(CommandGate::Activity::BlockWrite));
    const QList<QByteArray> frames = b.logger.frames();
    QCOMPARE(frames.size(), 5);
    // Byte 3 is the low byte of the register address. The block goes out from its highest register
    // down, so frame 0 is at writeAt + 3 and frame 3 at writeAt.
    QCOMPARE(quint8(frames[0].at(3)), quint8(block.writeAt + 3)); // the year first
    QCOMPARE(quint8(frames[3].at(3)), block.writeAt);
    // Function 5 writes a single coil, and it has to come after all four register writes.
    QCOMPARE(quint8(frames[4].at(1)), quint8(0x05));
    QCOMPARE(quint8(frames[4].at(3)), quint8(coil));
    // The year register holds BCD: 0x20 for the century and 0x15 from the box text "15".
    QCOMPARE(b.logger.holding.value(quint16(block.writeAt + 3)), quint16(0x2015));
    QCOMPARE(b.waiter.waits, (QList<qint32>{500, 500, 500, 500, 500, 500, 500, 500, 300}));
}

void TstClockBlockWrite::stopEndsBeforeTheNextWrite()
{
    CoreRig b;
    ClockBlockWrite write(b.link);
    // The stop comes from inside the progress call for the second write, so the third write and
    // the coil must not go out.
    write.progress = [&](int done) {
        if (done == 2)
            write.stop();
    };
    // A stopped run gives no WriteResult at all, which keeps it apart from both Sent and a
    // refusal.
    QCOMPARE(write.run(kClock, writesOf(kClock)), std::nullopt);
    QCOMPARE(b.logger.frames().size(), 2);
    QVERIFY(b.gate.idle());
}

void TstClockBlockWrite::refusalEndsAtOnce()
{
    CoreRig b;
    b.link.setStation(0); // no write goes to every logger
    QList<int> progress;
    ClockBlockWrite write(b.link);
    write.progress = [&](int done) { progress << done; };
    QCOMPARE(write.run(kClock, writesOf(kClock)), WriteResult::BadAddress);
    // Station 0 is refused before the first frame, so nothing is sent, counted or waited for.
    QVERIFY(b.logger.sent.isEmpty());
    QVERIFY(progress.isEmpty());
    QVERIFY(b.waiter.waits.isEmpty());
}

QTEST_GUILESS_MAIN(TstClockBlockWrite)
#include "tst_clockblockwrite.moc"
