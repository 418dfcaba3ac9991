// The port keeper on the fake logger: a device that goes is closed and
// waited for, and the port opens again by itself once it is back.
#include "FakeLogger.h"
#include "VirtualWaiter.h"

#include "core/link/CommandGate.h"
#include "core/link/PortKeeper.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using namespace tq;

namespace {
struct Rig {
    Rig()
    {
        line.open();
        QVERIFY(line.isOpen());
    }
    VirtualWaiter waiter;
    FakeLogger line{waiter};
    CommandGate gate{waiter};
    PortKeeper keeper{line, gate};
    QSignalSpy went{&keeper, &PortKeeper::wentAway};
    QSignalSpy back{&keeper, &PortKeeper::cameBack};
    QSignalSpy gaveUp{&keeper, &PortKeeper::gaveUp};

    // The loss as the system reports it: inside the port's notification,
    // handled once the event loop has its turn.
    void unplug(bool quietly)
    {
        line.unplug(quietly);
        QCoreApplication::processEvents();
        if (quietly)
            keeper.tick();
    }
};
} // namespace

class TstPortKeeper : public QObject
{
    Q_OBJECT
private slots:
    void goneAndBack_data();
    void goneAndBack();
    void closedOnlyAfterTheNotification();
    void stopWaiting();
    void stoppedBeforeTheReportIsHandled();
    void neverUnderARequest();
    void openPortLeftAlone();
};

void TstPortKeeper::goneAndBack_data()
{
    QTest::addColumn<bool>("quietly"); // the system says nothing; the beat finds it
    QTest::addColumn<QString>("backAt");
    // The port closes itself as soon as it has told of the loss.
    QTest::addColumn<bool>("closesItself");
    QTest::newRow("reported, same device") << false << QString() << false;
    QTest::newRow("reported, back at another device") << false << "/dev/ttyUSB1" << false;
    QTest::newRow("found by the beat") << true << QString() << false;
    QTest::newRow("reported by a port that closed itself") << false << QString() << true;
    QTest::newRow("closed itself, back at another device") << false << "/dev/ttyUSB1" << true;
}

void TstPortKeeper::goneAndBack()
{
    QFETCH(bool, quietly);
    QFETCH(QString, backAt);
    QFETCH(bool, closesItself);
    Rig rig;
    rig.line.closesOnLoss = closesItself;
    rig.unplug(quietly);
    QVERIFY(!rig.line.isOpen());
    QVERIFY(rig.keeper.waiting());
    QCOMPARE(rig.went.size(), 1);
    QCOMPARE(rig.keeper.lostDevice(), QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(!rig.keeper.lostWhy().isEmpty());

    // A second report of the same loss changes nothing.
    rig.keeper.lose(QStringLiteral("again"));
    QCOMPARE(rig.went.size(), 1);

    // Every beat tries the port again while the device is missing.
    const int opensBefore = rig.line.opens;
    rig.keeper.tick();
    rig.keeper.tick();
    QCOMPARE(rig.line.opens - opensBefore, 2);
    QVERIFY(rig.keeper.waiting());
    QVERIFY(rig.back.isEmpty());

    rig.line.plugIn(backAt);
    rig.keeper.tick();
    QVERIFY(rig.line.isOpen());
    QVERIFY(!rig.keeper.waiting());
    QCOMPARE(rig.back.size(), 1);
    QCOMPARE(rig.line.deviceInUse(), backAt.isEmpty() ? QStringLiteral("/dev/ttyUSB0") : backAt);
    QCOMPARE(rig.keeper.tries(), 3);

    // Back to watching: a further beat neither opens nor reports anything.
    rig.keeper.tick();
    QCOMPARE(rig.back.size(), 1);
    QCOMPARE(rig.went.size(), 1);
    QVERIFY(rig.gaveUp.isEmpty());
}

// The system reports the loss from inside the port's own read notification;
// closing the port there would delete the notifier under its own call.
void TstPortKeeper::closedOnlyAfterTheNotification()
{
    Rig rig;
    rig.line.unplug(false);
    QVERIFY(rig.line.isOpen());
    QVERIFY(!rig.keeper.waiting());
    QCoreApplication::processEvents();
    QVERIFY(!rig.line.isOpen());
    QVERIFY(rig.keeper.waiting());
}

void TstPortKeeper::stopWaiting()
{
    Rig rig;
    rig.unplug(false);
    rig.keeper.stopWaiting();
    QCOMPARE(rig.gaveUp.size(), 1);
    QVERIFY(!rig.keeper.waiting());
    rig.line.plugIn();
    const int opens = rig.line.opens;
    rig.keeper.tick();
    QCOMPARE(rig.line.opens, opens);
    QVERIFY(!rig.line.isOpen());
    QVERIFY(rig.back.isEmpty());
    // Stopping when nothing waits says nothing.
    rig.keeper.stopWaiting();
    QCOMPARE(rig.gaveUp.size(), 1);
}

// The operator closes the port, or stops, after a port that closed itself
// told of its loss and before the report is handled: nothing is waited for.
void TstPortKeeper::stoppedBeforeTheReportIsHandled()
{
    Rig rig;
    rig.line.closesOnLoss = true;
    rig.line.unplug(false);
    QVERIFY(!rig.line.isOpen());
    rig.keeper.stopWaiting();
    QCoreApplication::processEvents();
    QVERIFY(!rig.keeper.waiting());
    QVERIFY(rig.went.isEmpty());
    rig.line.plugIn();
    const int opens = rig.line.opens;
    rig.keeper.tick();
    QCOMPARE(rig.line.opens, opens);
}

// A beat that comes while a request waits for its reply, or while a command
// holds the port, does nothing; the next free one does its work.
void TstPortKeeper::neverUnderARequest()
{
    Rig rig;
    rig.unplug(false);
    rig.line.plugIn();
    const int opens = rig.line.opens;
    rig.gate.begin(CommandGate::Activity::Cycle);
    rig.keeper.tick();
    rig.gate.end(CommandGate::Activity::Cycle);
    rig.gate.run([&] { rig.keeper.tick(); });
    QCOMPARE(rig.line.opens, opens);
    QVERIFY(rig.keeper.waiting());
    rig.keeper.tick();
    QVERIFY(rig.line.isOpen());
}

// A port that the operator closed, or one that is fine, is not the keeper's
// to open or close.
void TstPortKeeper::openPortLeftAlone()
{
    Rig rig;
    rig.keeper.tick();
    QVERIFY(rig.line.isOpen());
    rig.line.close();
    const int opens = rig.line.opens;
    rig.keeper.tick();
    rig.keeper.lose(QStringLiteral("a closed port cannot go"));
    QCOMPARE(rig.line.opens, opens);
    QVERIFY(!rig.keeper.waiting());
    QVERIFY(rig.went.isEmpty());
}

QTEST_GUILESS_MAIN(TstPortKeeper)
#include "tst_portkeeper.moc"
