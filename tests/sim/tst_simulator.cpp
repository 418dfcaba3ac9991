#include "FileBytes.h"
#include "HexBytes.h"
#include "SimProcess.h"

#include "core/link/Crc16.h"
#include "core/link/EventLoopWaiter.h"
#include "core/link/Frame.h"
#include "core/link/Hex.h"
#include "core/link/PortKeeper.h"
#include "core/link/PortMap.h"
#include "core/link/QtSerialLine.h"
#include "core/link/RequestCycle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include <pty.h>
#include <unistd.h>

using namespace tq;

namespace {

constexpr qint32 kWaitMs = 200;
const char *const kClock = "2015-07-30 08:44:24"; // a Thursday

struct Display final : LinkDisplay {
    QString command, state;
    void setCommandText(const QString &t) override { command = t; }
    void setStateText(const QString &t) override { state = t; }
    void showLamp(Lamp) override {}
};

// Our own link layer on the simulator's line, reached as COM1 through the
// port map that the simulator wrote.
struct Line {
    explicit Line(const SimProcess &sim) : serial(sim.folder())
    {
        serial.setCommPort(sim.comPort());
        link.setStation(2);
    }
    QtSerialLine serial;
    EventLoopWaiter waiter;
    Display display;
    RequestCycle link{serial, waiter, display};

    QByteArray ask(const QByteArray &frame, qint32 waitMs = kWaitMs)
    {
        return link.exchange(frame, waitMs).value_or(QByteArray("refused"));
    }
    // The registers of a normal read reply; empty for anything else.
    QList<int> read(quint8 device, quint8 function, quint16 reg, quint16 count,
                    qint32 waitMs = kWaitMs)
    {
        const QByteArray r = ask(frame::read(device, function, reg, count), waitMs);
        if (r.size() != 5 + 2 * count || quint8(r.at(1)) != function || !crcMatches(r))
            return {};
        QList<int> values;
        for (int k = 0; k < count; ++k)
            values.append(quint8(r.at(3 + 2 * k)) << 8 | quint8(r.at(4 + 2 * k)));
        return values;
    }
    QByteArray writeRegister(quint16 reg, quint16 value, quint8 device = 2)
    {
        return ask(frame::writeRegister(device, quint8(reg >> 8), quint8(reg), quint8(value >> 8),
                                        quint8(value)));
    }
    QByteArray writeCoil(quint16 coil, quint8 device = 2)
    {
        return ask(frame::writeCoil(device, quint8(coil >> 8), quint8(coil), true));
    }
    // The record memory bytes of a function-4 read (N registers, 2N bytes).
    QByteArray memory(quint16 byteAddress, quint16 count)
    {
        const QByteArray r = ask(frame::read(2, 4, byteAddress, count), 300);
        if (r.size() != 5 + 2 * count || !crcMatches(r))
            return {};
        return r.mid(3, 2 * count);
    }
};

// A running simulator and a line open on it.
struct Bench {
    explicit Bench(const QStringList &args) : sim(args) {}
    bool start()
    {
        if (!sim.start()) {
            qWarning("%s", qPrintable(sim.errorString()));
            return false;
        }
        line = std::make_unique<Line>(sim);
        if (!line->serial.open()) {
            qWarning("%s", qPrintable(line->serial.errorString()));
            return false;
        }
        return true;
    }
    SimProcess sim;
    std::unique_ptr<Line> line;
};

QStringList quietArgs(const QStringList &more = {})
{
    return QStringList{"--records", "10", "--interval", "0", "--clock", kClock, "--seed", "7"} +
           more;
}

QByteArray bcdTime(int yy, int mo, int dd, int hh, int mi, int ss)
{
    QByteArray b;
    for (int v : {yy, mo, dd, hh, mi, ss})
        b.append(char((v / 10) << 4 | (v % 10)));
    return b;
}

// An exception reply, CRC included, to a request of this function.
bool isException(const QByteArray &reply, quint8 function, quint8 code)
{
    return reply.size() == 5 && quint8(reply.at(1)) == (function | 0x80) &&
           quint8(reply.at(2)) == code && crcMatches(reply);
}

// What came back for a request, read as it came.
struct Arrival {
    QByteArray bytes;
    int pieces = 0;      // reads that returned bytes
    qint64 wholeMs = -1; // from the request to the last awaited byte
};

// Sends request and reads until size bytes are in or limitMs has passed;
// then, if given, is sent as soon as the first bytes are in.
Arrival receive(QtSerialLine &serial, const QByteArray &request, qsizetype size, qint64 limitMs,
                const QByteArray &then = {})
{
    Arrival a;
    QElapsedTimer clock;
    clock.start();
    serial.write(request);
    while (a.bytes.size() < size && clock.elapsed() < limitMs) {
        QTest::qWait(1);
        const QByteArray got = serial.readAll();
        if (got.isEmpty())
            continue;
        if (a.bytes.isEmpty() && !then.isEmpty())
            serial.write(then);
        a.bytes += got;
        ++a.pieces;
    }
    if (a.bytes.size() >= size)
        a.wholeMs = clock.elapsed();
    return a;
}

// Milliseconds of n bytes on the line, 10 bits a byte.
double wireMs(int bytes, int baud)
{
    return bytes * 10000.0 / baud;
}

} // namespace

class TestSimulator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void readsRegisterFamilies_data();
    void readsRegisterFamilies();
    void liveValuesChangeAndCarryTheSpecialChannels();
    void silentForOtherAddressesAndBadCrc_data();
    void silentForOtherAddressesAndBadCrc();
    void recordMemoryReadAtByteOffset_data();
    void recordMemoryReadAtByteOffset();

    void intervalWriteIsReadBack();
    void addressAndBaudChanges();
    void clockSetWithCoil8();
    void startOfRecordingWithCoil10();
    void storeClearsAndManualRecord();
    void recordsAreStoredEveryInterval();

    void faultModes_data();
    void faultModes();
    void lateReplyIsDiscardedByTheNextCycle();
    void faultOnEveryNthRequest_data();
    void faultOnEveryNthRequest();
    void dieAfterLeavesTheLineDead();

    void pacedReplyTakesItsTimeOnTheWire_data();
    void pacedReplyTakesItsTimeOnTheWire();
    void pacedPageComesInPieces();
    void pacedLoggerAnswersOneRequestAtATime();

    void tcpConnectionsReachOneLogger();

    void exitRestoresThePortMap();
    void leaveAndReturn();

private:
    std::unique_ptr<Bench> m_shared; // read-only requests share one simulator
};

namespace {
// Every byte that comes on socket within ms.
QByteArray receive(QTcpSocket &socket, int ms)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        socket.waitForReadyRead(int(qMax<qint64>(1, ms - clock.elapsed())));
        got += socket.readAll();
    }
    return got;
}
} // namespace

// Behind a TCP port each connection is a way onto the one logger: every
// request is answered on the connection it came on, a frame that comes in
// two pieces is still one request, a bad frame gets nothing, and a closed
// connection leaves the others served.
void TestSimulator::tcpConnectionsReachOneLogger()
{
    SimProcess sim(quietArgs({"--tcp", "0", "--pace", "9600"}));
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const QUrl url(sim.devicePath());
    QCOMPARE(url.scheme(), QStringLiteral("tcp"));
    QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
    QTcpSocket a, b;
    a.connectToHost(url.host(), quint16(url.port()));
    b.connectToHost(url.host(), quint16(url.port()));
    QVERIFY(a.waitForConnected(3000) && b.waitForConnected(3000));

    const QByteArray address = frame::read(2, 3, 0x21, 1);  // 2
    const QByteArray interval = frame::read(2, 3, 0x2D, 1); // 0
    a.write(address.first(3));
    a.flush();
    QTest::qWait(10);
    a.write(address.mid(3));
    b.write(interval);
    QByteArray bad = frame::read(2, 3, 0x26, 1);
    bad[7] = char(bad[7] ^ 0x01);
    b.write(bad);
    a.flush();
    b.flush();
    const QByteArray toA = receive(a, 400), toB = receive(b, 400);
    QCOMPARE(toA.size(), 7);
    QVERIFY(crcMatches(toA));
    QCOMPARE(toA.first(5), hex("02 03 02 00 02"));
    QCOMPARE(toB.size(), 7);
    QVERIFY(crcMatches(toB));
    QCOMPARE(toB.first(5), hex("02 03 02 00 00"));

    a.abort();
    b.write(address);
    const QByteArray again = receive(b, 400);
    QCOMPARE(again.first(5), hex("02 03 02 00 02"));
    QVERIFY(sim.isRunning());
    QVERIFY(sim.stop());
}

void TestSimulator::initTestCase()
{
    if (SimProcess::program().isEmpty())
        QSKIP("TQ_SIM names no simulator");
    m_shared = std::make_unique<Bench>(quietArgs());
    QVERIFY(m_shared->start());
}

void TestSimulator::cleanupTestCase()
{
    m_shared.reset();
}

void TestSimulator::readsRegisterFamilies_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("baud-rate code") << 2 << 0x20 << QList<int>{2};
    QTest::newRow("address, read at 250") << 250 << 0x21 << QList<int>{2};
    QTest::newRow("count, pointer, high word") << 2 << 0x26 << QList<int>{10, 280, 0};
    QTest::newRow("storage state, free records") << 2 << 0x29 << QList<int>{0, 1628};
    QTest::newRow("interval") << 2 << 0x2D << QList<int>{0};
    // The first of the ten records, ten minutes back; seconds are not kept.
    QTest::newRow("start of recording") << 2 << 0x18 << QList<int>{0x3400, 0x3008, 0x0507, 0x2015};
}

void TestSimulator::readsRegisterFamilies()
{
    QFETCH(int, device);
    QFETCH(int, reg);
    QFETCH(QList<int>, expected);
    Line &line = *m_shared->line;
    QCOMPARE(line.read(quint8(device), 3, quint16(reg), quint16(expected.size())), expected);
    // The reply shown is the one libmodbus framed.
    QVERIFY(line.display.state.startsWith(replyEcho(QByteArray(1, char(device)) + '\x03')));
}

void TestSimulator::liveValuesChangeAndCarryTheSpecialChannels()
{
    Line &line = *m_shared->line;
    const QList<int> first = line.read(2, 3, 0, 24);
    QCOMPARE(first.size(), 24);
    QVERIFY2(first[4] > 40000 && first[4] < 65535, "channel 3 is below zero");
    QCOMPARE(first[8], 0xFFFF);
    QCOMPARE(first[9], 0xFFFF);
    for (int k : {0, 2, 6})
        QVERIFY(first[k] > 1000 && first[k] < 3500);
    for (int k : {1, 3, 5, 7})
        QVERIFY(first[k] >= 0 && first[k] <= 10000);

    line.waiter.delayMs(1100); // values move on once a second
    const QList<int> second = line.read(2, 3, 0, 10);
    QCOMPARE(second.size(), 10);
    QVERIFY(second.mid(0, 8) != first.mid(0, 8));
}

void TestSimulator::silentForOtherAddressesAndBadCrc_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("another address") << frame::read(5, 3, 0x21, 1);
    QTest::newRow("address 0 (a write without reply)") << frame::writeRegister(0, 0x00, 0x2D, 0, 0);
    QByteArray bad = frame::read(2, 3, 0x21, 1);
    bad[7] = char(bad.at(7) ^ 0x01);
    QTest::newRow("bad CRC") << bad;
}

void TestSimulator::silentForOtherAddressesAndBadCrc()
{
    QFETCH(QByteArray, request);
    Line &line = *m_shared->line;
    QCOMPARE(line.ask(request), QByteArray());
    // The device is still there for its own requests.
    QCOMPARE(line.read(2, 3, 0x21, 1), QList<int>{2});
}

void TestSimulator::recordMemoryReadAtByteOffset_data()
{
    QTest::addColumn<int>("byteAddress");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("records"); // record numbers that start in the block
    QTest::addColumn<int>("blankFrom");      // first 0xFF byte of the block, -1 none

    // Ten records of 28 bytes end at byte 280.
    QTest::newRow("page 0") << 0 << 100 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << -1;
    QTest::newRow("page 1") << 200 << 100 << QList<int>{9, 10} << 80;
    QTest::newRow("record 10") << 252 << 14 << QList<int>{10} << -1;
    QTest::newRow("past the last record") << 280 << 14 << QList<int>{} << 0;
    QTest::newRow("end of memory") << 65500 << 100 << QList<int>{} << 0;
}

void TestSimulator::recordMemoryReadAtByteOffset()
{
    QFETCH(int, byteAddress);
    QFETCH(int, count);
    QFETCH(QList<int>, records);
    QFETCH(int, blankFrom);

    const QByteArray data = m_shared->line->memory(quint16(byteAddress), quint16(count));
    QCOMPARE(data.size(), 2 * count);
    for (int n : records) {
        const int at = (n - 1) * 28 - byteAddress;
        QCOMPARE(data.mid(at, 2), hex("5B 5D"));
        // Record n of ten, one a minute, the last one a minute before 08:44:24.
        const QByteArray time = bcdTime(15, 7, 30, 8, 34 + n - 1, 24);
        QCOMPARE(data.mid(at + 2, 6), time.left(data.size() - at - 2)); // a page may cut it
        if (at + 28 <= data.size())
            QCOMPARE(data.mid(at + 24, 4), hex("FF FF FF FF")); // channel 5
    }
    if (blankFrom >= 0)
        QCOMPARE(data.mid(blankFrom), QByteArray(data.size() - blankFrom, char(0xFF)));
}

void TestSimulator::intervalWriteIsReadBack()
{
    Bench b(quietArgs());
    QVERIFY(b.start());
    Line &line = *b.line;
    QCOMPARE(line.link.writeRegister(0x00, 0x2D, 0x00, 0x3C), WriteResult::Sent);
    QCOMPARE(line.display.state, QStringLiteral(" 02 06 00 2D 00 3C 19 E1")); // the echo
    QCOMPARE(line.read(2, 3, 0x2D, 1), QList<int>{60});
    QCOMPARE(line.read(2, 3, 0x29, 1), QList<int>{1}); // recording
}

void TestSimulator::addressAndBaudChanges()
{
    Bench b(quietArgs());
    QVERIFY(b.start());
    Line &line = *b.line;

    // The low byte of the register must name the current address.
    QVERIFY(isException(line.writeRegister(0x0B07, 5), 6, 2));
    QVERIFY(isException(line.writeRegister(0x0B02, 250), 6, 3));
    QCOMPARE(line.writeRegister(0x0B02, 5), hex("02 06 0B 02 00 05 EA 1E"));
    QCOMPARE(line.read(2, 3, 0x21, 1), QList<int>{});
    QCOMPARE(line.read(5, 3, 0x21, 1), QList<int>{5});
    QCOMPARE(line.read(250, 3, 0x21, 1), QList<int>{5});

    const QByteArray baud = frame::writeRegister(5, 0x0A, 0x02, 0x00, 0x03);
    QCOMPARE(line.ask(baud), baud);
    QCOMPARE(line.read(5, 3, 0x20, 1), QList<int>{3});
    QVERIFY(isException(line.ask(baud), 6, 2)); // the code is 3 now
}

void TestSimulator::clockSetWithCoil8()
{
    Bench b({"--interval", "0", "--clock", "2020-01-01 00:00:00"});
    QVERIFY(b.start());
    Line &line = *b.line;

    // Thursday 30 July 2015, 08:44:24, written highest register first.
    const QList<QPair<quint16, quint16>> writes{
        {0x25, 0x2015}, {0x24, 0x0507}, {0x23, 0x3008}, {0x22, 0x4424}};
    for (const auto &[reg, value] : writes)
        QCOMPARE(line.writeRegister(reg, value).size(), 8);
    QCOMPARE(line.read(2, 3, 0x22, 4), (QList<int>{0x4424, 0x3008, 0x0507, 0x2015}));
    QCOMPARE(line.read(2, 3, 0x1F, 1), QList<int>{0x2020}); // not set before the coil

    QCOMPARE(line.writeCoil(0x0008), hex("02 05 00 08 FF 00 0D CB"));
    const QList<int> clock = line.read(2, 3, 0x1C, 4);
    QCOMPARE(clock.size(), 4);
    QCOMPARE(clock.mid(1), (QList<int>{0x3008, 0x0507, 0x2015}));
    QCOMPARE(clock[0] >> 8, 0x44);
    QVERIFY2((clock[0] & 0xFF) >= 0x24 && (clock[0] & 0xFF) <= 0x29, "the clock ticks on");

    // Not a BCD value, and a date that does not exist: refused.
    QVERIFY(isException(line.writeRegister(0x22, 0x441A), 6, 3));
    QCOMPARE(line.writeRegister(0x23, 0x3108).size(), 8); // 31 July is fine...
    QCOMPARE(line.writeRegister(0x24, 0x0506).size(), 8); // ...31 June is not
    QVERIFY(isException(line.writeCoil(0x0008), 5, 3));
}

void TestSimulator::startOfRecordingWithCoil10()
{
    Bench b({"--records", "0", "--interval", "60", "--clock", kClock});
    QVERIFY(b.start());
    Line &line = *b.line;

    // Later today: taken without its seconds, and recording waits for it.
    for (const auto &[reg, value] : QList<QPair<quint16, quint16>>{
             {0x1B, 0x2015}, {0x1A, 0x0507}, {0x19, 0x3009}, {0x18, 0x1533}})
        QCOMPARE(line.writeRegister(reg, value).size(), 8);
    QCOMPARE(line.writeCoil(0x000A), hex("02 05 00 0A FF 00 AC 0B"));
    QCOMPARE(line.read(2, 3, 0x18, 4), (QList<int>{0x1500, 0x3009, 0x0507, 0x2015}));
    QCOMPARE(line.read(2, 3, 0x29, 1), QList<int>{2});

    // Another day has no effect: the block goes back to the time in force.
    QCOMPARE(line.writeRegister(0x19, 0x2909).size(), 8);
    QCOMPARE(line.writeCoil(0x000A).size(), 8);
    QCOMPARE(line.read(2, 3, 0x18, 4), (QList<int>{0x1500, 0x3009, 0x0507, 0x2015}));
}

void TestSimulator::storeClearsAndManualRecord()
{
    Bench b(quietArgs());
    QVERIFY(b.start());
    Line &line = *b.line;

    WriteResult result{};
    QCOMPARE(line.link.writeRegisters(0x26, hex("00 00"), &result).left(15),
             QStringLiteral(" 02 10 00 26 00"));
    QCOMPARE(result, WriteResult::Sent);
    QCOMPARE(line.link.writeCoil(0x00, 0x03, 1), WriteResult::Sent);
    QCOMPARE(line.read(2, 3, 0x26, 2), (QList<int>{0, 280})); // the pointer stays

    QVERIFY(line.link.writeRegisters(0x27, hex("00 00 00 00")).startsWith(" 02 10 00 27 00 02"));
    QCOMPARE(line.read(2, 3, 0x26, 3), (QList<int>{0, 0, 0}));
    QCOMPARE(line.memory(0, 14), QByteArray(28, char(0xFF)));

    // Only clearing is offered.
    QVERIFY(isException(line.ask(frame::writeRegisters(2, 0x26, hex("00 05"))), 16, 3));

    QCOMPARE(line.link.writeCoil(0x00, 0x00, 1), WriteResult::Sent);
    QCOMPARE(line.display.state, replyEcho(hex("02 05 00 00 FF 00 8C 09")));
    QCOMPARE(line.read(2, 3, 0x26, 2), (QList<int>{1, 28}));
    const QByteArray record = line.memory(0, 14);
    QCOMPARE(record.left(4), hex("5B 5D 15 07"));
    QCOMPARE(record.mid(24), hex("FF FF FF FF"));
}

void TestSimulator::recordsAreStoredEveryInterval()
{
    Bench b({"--records", "3", "--interval", "1", "--clock", kClock});
    QVERIFY(b.start());
    Line &line = *b.line;
    const QList<int> before = line.read(2, 3, 0x26, 2);
    QCOMPARE(before.size(), 2);
    line.waiter.delayMs(1200);
    const QList<int> after = line.read(2, 3, 0x26, 2);
    QCOMPARE(after.size(), 2);
    QVERIFY(after[0] > before[0]);
    QCOMPARE(after[1], after[0] * 28);
    const QByteArray last = line.memory(quint16(after[1] - 28), 14);
    QCOMPARE(last.left(2), hex("5B 5D"));
    // Past the pointer the memory is unwritten, unless the next interval
    // stored a record between the two reads (a slow machine): then the
    // pointer has moved past it.
    const QByteArray next = line.memory(quint16(after[1]), 14);
    if (next != QByteArray(28, char(0xFF))) {
        QCOMPARE(next.left(2), hex("5B 5D"));
        const QList<int> later = line.read(2, 3, 0x26, 2);
        QCOMPARE(later.size(), 2);
        QVERIFY(later[1] > after[1]);
    }
}

void TestSimulator::faultModes_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("more");
    const QStringList paced{"--pace", "9600"};
    for (const char *fault : {"silent", "truncate", "crc", "exception"}) {
        QTest::newRow(fault) << fault << QStringList{};
        QTest::addRow("%s, paced", fault) << fault << paced;
    }
}

void TestSimulator::faultModes()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, more);
    Bench b(quietArgs(QStringList{"--fault", fault} + more));
    QVERIFY(b.start());
    Line &line = *b.line;
    const QByteArray good = hex("02 03 02 00 02 7D 85"); // the address, 2

    const QByteArray reply = line.ask(frame::read(2, 3, 0x21, 1));
    if (fault == "silent") {
        QCOMPARE(reply, QByteArray());
        QCOMPARE(line.display.state, QString());
    } else if (fault == "truncate") {
        QVERIFY(!reply.isEmpty() && reply.size() < good.size());
        QVERIFY(good.startsWith(reply));
    } else if (fault == "crc") {
        QCOMPARE(reply.size(), good.size());
        QCOMPARE(reply.left(5), good.left(5));
        QVERIFY(!crcMatches(reply));
    } else {
        QVERIFY(isException(reply, 3, 4));
        QVERIFY(quint8(reply.at(1)) & 0x80);
    }
}

void TestSimulator::lateReplyIsDiscardedByTheNextCycle()
{
    Bench b(quietArgs({"--fault", "late", "--late-ms", "300", "--fault-function", "4"}));
    QVERIFY(b.start());
    Line &line = *b.line;

    QCOMPARE(line.ask(frame::read(2, 4, 0, 100), 100), QByteArray());
    line.waiter.delayMs(400);
    QCOMPARE(line.ask(frame::read(2, 3, 0x21, 1)), hex("02 03 02 00 02 7D 85"));

    // The held-back page does come, after the wait.
    QCOMPARE(line.ask(frame::read(2, 4, 0, 100), 100), QByteArray());
    line.waiter.delayMs(400);
    const QByteArray late = line.serial.readAll();
    QCOMPARE(late.size(), 205);
    QVERIFY(crcMatches(late));
}

void TestSimulator::faultOnEveryNthRequest_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<bool>>("answered");
    QTest::newRow("every second") << QStringList{"--fault-every", "2"}
                                  << QList<bool>{true, false, true, false, true, false};
    QTest::newRow("every second, twice at most")
        << QStringList{"--fault-every", "2", "--fault-limit", "2"}
        << QList<bool>{true, false, true, false, true, true};
    QTest::newRow("the first only")
        << QStringList{"--fault-limit", "1"} << QList<bool>{false, true, true, true, true, true};
    QTest::newRow("every second, twice at most, paced")
        << QStringList{"--fault-every", "2", "--fault-limit", "2", "--pace", "9600"}
        << QList<bool>{true, false, true, false, true, true};
}

void TestSimulator::faultOnEveryNthRequest()
{
    QFETCH(QStringList, args);
    QFETCH(QList<bool>, answered);
    Bench b(quietArgs(QStringList{"--fault", "silent"} + args));
    QVERIFY(b.start());
    Line &line = *b.line;
    QList<bool> got;
    for (int i = 0; i < answered.size(); ++i)
        got.append(!line.read(2, 3, 0x21, 1).isEmpty());
    QCOMPARE(got, answered);
}

void TestSimulator::dieAfterLeavesTheLineDead()
{
    Bench b(quietArgs({"--die-after", "2"}));
    QVERIFY(b.start());
    Line &line = *b.line;
    QCOMPARE(line.read(2, 3, 0x21, 1), QList<int>{2});
    QCOMPARE(line.read(250, 3, 0x21, 1), QList<int>{2});
    QCOMPARE(line.ask(frame::read(2, 3, 0x21, 1)), QByteArray());
    QCOMPARE(line.ask(frame::read(250, 3, 0x21, 1)), QByteArray());
    QVERIFY(b.sim.isRunning());
}

void TestSimulator::pacedReplyTakesItsTimeOnTheWire_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("leastMs"); // first byte's delay plus the bytes' time on the wire

    const QByteArray page = frame::read(2, 4, 0, 100);
    const QByteArray address = frame::read(2, 3, 0x21, 1);
    QTest::newRow("page at 9600") << QStringList{"--pace", "9600"} << page << 205
                                  << 20 + wireMs(205, 9600);
    QTest::newRow("page at 4800, answered at once")
        << QStringList{"--pace", "4800", "--answer-ms", "0"} << page << 205 << wireMs(205, 4800);
    QTest::newRow("page at 57600")
        << QStringList{"--pace", "57600"} << page << 205 << 20 + wireMs(205, 57600);
    QTest::newRow("register at 1200, answered after 150 ms")
        << QStringList{"--pace", "1200", "--answer-ms", "150"} << address << 7
        << 150 + wireMs(7, 1200);
    QTest::newRow("late page at 9600")
        << QStringList{"--pace", "9600", "--fault", "late", "--late-ms", "300"} << page << 205
        << 300 + wireMs(205, 9600);
}

void TestSimulator::pacedReplyTakesItsTimeOnTheWire()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);
    QFETCH(int, size);
    QFETCH(double, leastMs);
    Bench b(quietArgs(args));
    QVERIFY(b.start());

    const Arrival a = receive(b.line->serial, request, size, qint64(leastMs) + 5000);
    QCOMPARE(a.bytes.size(), size);
    QCOMPARE(a.bytes.left(2), request.left(2));
    QVERIFY(crcMatches(a.bytes));
    QVERIFY2(
        a.wholeMs >= 0.8 * leastMs,
        qPrintable(
            QStringLiteral("whole after %1 ms, on the wire %2 ms").arg(a.wholeMs).arg(leastMs)));
}

void TestSimulator::pacedPageComesInPieces()
{
    Bench b(quietArgs({"--pace", "9600"}));
    QVERIFY(b.start());
    const Arrival a = receive(b.line->serial, frame::read(2, 4, 0, 100), 205, 5000);
    QCOMPARE(a.bytes.size(), 205);
    QVERIFY(crcMatches(a.bytes));
    QVERIFY2(a.pieces > 1, "a page at 9600 baud takes 213 ms: it cannot come in one read");
}

void TestSimulator::pacedLoggerAnswersOneRequestAtATime()
{
    Bench b(quietArgs({"--pace", "9600"}));
    QVERIFY(b.start());
    const QByteArray addressReply = hex("02 03 02 00 02 7D 85");

    // The second request goes out while the page is on its way: it is
    // answered after the page, which stays whole.
    const Arrival a = receive(b.line->serial, frame::read(2, 4, 0, 100), 205 + 7, 5000,
                              frame::read(2, 3, 0x21, 1));
    QCOMPARE(a.bytes.size(), 205 + 7);
    const QByteArray page = a.bytes.left(205);
    QCOMPARE(page.left(3), hex("02 04 C8"));
    QVERIFY(crcMatches(page));
    QCOMPARE(a.bytes.mid(205), addressReply);
    // One after the other, each with its own answer time.
    const double serialMs = 20 + wireMs(205, 9600) + 20 + wireMs(7, 9600);
    QVERIFY2(a.wholeMs >= 0.95 * serialMs,
             qPrintable(QStringLiteral("both after %1 ms, one after the other %2 ms")
                            .arg(a.wholeMs)
                            .arg(serialMs)));
}

void TestSimulator::exitRestoresThePortMap()
{
    QTemporaryDir dir;
    const QString map = dir.filePath(PortMap::kFileName);
    QVERIFY(writeFileBytes(map, "# ours\nCOM1=/dev/ttyUSB0\nCOM2=/dev/ttyS9\n"));
    SimProcess sim(quietArgs(), dir.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QCOMPARE(PortMap(dir.path()).devicePath(1), sim.devicePath());
    QCOMPARE(PortMap(dir.path()).devicePath(2), QStringLiteral("/dev/ttyS9"));
    QVERIFY(sim.stop());
    QCOMPARE(PortMap(dir.path()).devicePath(1), QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(fileBytes(map).contains("# ours"));

    // A map made for the simulator alone goes with it.
    SimProcess own(quietArgs());
    QVERIFY(own.start());
    QVERIFY(QFile::exists(QDir(own.folder()).filePath(PortMap::kFileName)));
    QVERIFY(own.stop());
    QVERIFY(!QFile::exists(QDir(own.folder()).filePath(PortMap::kFileName)));
}

// The simulator ended and a new one started on the same COM number, as an
// adapter pulled out and plugged in again: a new pseudo-terminal, the port
// map rewritten. The keeper closes the port when its device goes and opens
// it again, at the new device, within one beat of the return.
void TestSimulator::leaveAndReturn()
{
    QTemporaryDir dir;
    // While no simulator runs, COM1 names a device that is not there.
    QVERIFY(writeFileBytes(dir.filePath(PortMap::kFileName), "COM1=/dev/tq-unplugged\n"));
    SimProcess sim(quietArgs(), dir.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Line line(sim);
    QVERIFY(line.serial.open());
    CommandGate gate(line.waiter);
    PortKeeper keeper(line.serial, gate);
    QCOMPARE(line.read(2, 3, 0x21, 1), QList<int>{2});

    QList<int> held;
    const auto closeHeld = qScopeGuard([&held] {
        for (int fd : std::as_const(held))
            ::close(fd);
    });
    for (int round = 0; round < 3; ++round) {
        const QString before = sim.devicePath();
        QVERIFY(sim.stop());
        QTRY_VERIFY_WITH_TIMEOUT(keeper.waiting(), PortKeeper::kRetryMs + 1000);
        QVERIFY(!line.serial.isOpen());
        QCOMPARE(keeper.lostDevice(), before);

        // Another terminal takes the device number that was freed: the
        // simulator comes back under a new device path.
        int master = -1, slave = -1;
        QCOMPARE(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        held << master << slave;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        QVERIFY(sim.devicePath() != before);
        QCOMPARE(PortMap(dir.path()).devicePath(1), sim.devicePath());
        QTRY_VERIFY_WITH_TIMEOUT(!keeper.waiting(), 3000);
        QCOMPARE(line.serial.deviceInUse(), sim.devicePath());
        QCOMPARE(line.read(2, 3, 0x21, 1), QList<int>{2});
    }
}

QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
