// The one register read under every caller, on the fake logger: what it
// sends, how it waits, and what it makes of each kind of reply.
#include "CoreRig.h"

#include "core/link/Frame.h"
#include "core/link/RegisterRead.h"

#include <QTest>

using namespace tq;

namespace {
// Reads three holding registers from 0x27 with a fixed 200 ms wait.
RegisterReply readThree(CoreRig &b)
{
    auto cycle = b.link.begin();
    cycle->prepare();
    return readRegisters(*cycle, {2, 0x03, 0x27, 3}, ReplyWait::fixed(200));
}
} // namespace

class TstRegisterRead : public QObject
{
    Q_OBJECT
private slots:
    void outcomes_data();
    void outcomes();
    void waitsInParts();
    void waitsOnlyForTheAnswer();
};

void TstRegisterRead::outcomes_data()
{
    using F = RegisterReply::Failure;
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("bytes"); // some bytes came
    QTest::newRow("answered") << int(FakeLogger::Fault::None) << int(F::None) << true;
    QTest::newRow("silence") << int(FakeLogger::Fault::Silent) << int(F::NoReply) << false;
    QTest::newRow("refusal") << int(FakeLogger::Fault::Exception) << int(F::Refused) << true;
    QTest::newRow("bad CRC") << int(FakeLogger::Fault::CorruptCrc) << int(F::Damaged) << true;
    QTest::newRow("cut short") << int(FakeLogger::Fault::Truncate) << int(F::Damaged) << true;
}

// Only a frame that answers the request gives values: a refusal, a damaged
// or a cut reply gives none, and never the bytes of the CRC as a register.
void TstRegisterRead::outcomes()
{
    QFETCH(int, fault);
    QFETCH(int, failure);
    QFETCH(bool, bytes);
    CoreRig b;
    b.logger.holding[0x27] = 0x0102;
    b.logger.holding[0x28] = 0xFFFE;
    b.logger.holding[0x29] = 0x0000;
    b.logger.fault = FakeLogger::Fault(fault);

    const RegisterReply r = readThree(b);
    QCOMPARE(b.logger.frames(), QList<QByteArray>{frame::read(2, 0x03, 0x27, 3)});
    QCOMPARE(int(r.failure), failure);
    QCOMPARE(r.received.isEmpty(), !bytes);
    if (r.ok()) {
        QCOMPARE(r.values(), (QList<quint16>{0x0102, 0xFFFE, 0x0000}));
        QCOMPARE(r.word(2), std::optional<quint16>(0));
        QCOMPARE(r.word(3), std::nullopt);
    } else {
        QVERIFY(r.values().isEmpty());
        QCOMPARE(r.word(0), std::nullopt);
    }
    if (r.failure == RegisterReply::Failure::Refused)
        QCOMPARE(quint8(r.frame.at(2)), b.logger.exceptionCode);
}

// The live read's wait: two half waits, then what runs between the wait and
// the reply, then the reply.
void TstRegisterRead::waitsInParts()
{
    CoreRig b;
    b.logger.holding[0x27] = 7;
    auto cycle = b.link.begin();
    cycle->prepare();
    QList<qint32> waitsBefore;
    const RegisterReply r =
        readRegisters(*cycle, {2, 0x03, 0x27, 1},
                      ReplyWait{100, 2, [&] { waitsBefore = b.waiter.waits; }, nullptr});
    QCOMPARE(waitsBefore, (QList<qint32>{100, 100}));
    QCOMPARE(r.values(), QList<quint16>{7});
}

// With the line's timing the read ends when the answer is in, long before
// the fixed wait would.
void TstRegisterRead::waitsOnlyForTheAnswer()
{
    CoreRig b;
    b.logger.holding[0x27] = 9;
    b.logger.replyDelayMs = 20;
    LineTiming timing;
    timing.baud = 9600;
    auto cycle = b.link.begin();
    cycle->prepare();
    const qint64 from = b.waiter.nowMs();
    const RegisterReply r =
        readRegisters(*cycle, {2, 0x03, 0x27, 1}, ReplyWait::untilAnswered(timing));
    QCOMPARE(r.values(), QList<quint16>{9});
    QVERIFY2(b.waiter.nowMs() - from < 100, qPrintable(QString::number(b.waiter.nowMs() - from)));
}

QTEST_GUILESS_MAIN(TstRegisterRead)
#include "tst_registerread.moc"
