// The port as a TCP connection to a serial device server: its address, its
// place in the port map, the network margin on the reply timeout, and a
// connection that drops. A server in this process plays the device server.
#include "FileBytes.h"
#include "HexBytes.h"
#include "RecordingDisplay.h"

#include "core/link/CommandGate.h"
#include "core/link/EventLoopWaiter.h"
#include "core/link/PortKeeper.h"
#include "core/link/PortLine.h"
#include "core/link/RequestCycle.h"
#include "core/link/TcpAddress.h"
#include "core/link/TcpLine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tq;

namespace {
// Function 3, one register at 0020 of station 2, and its answer.
const QByteArray kRequest = hex("02 03 00 20 00 01 85 F3");
const QByteArray kReply = hex("02 03 02 00 02 7D 85");

// Answers every request that comes after delayMs; closes a connection
// instead when closeAfterMs is set.
class DeviceServer
{
public:
    DeviceServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++connections;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    requests += s->readAll();
                    if (closeAfterMs >= 0)
                        QTimer::singleShot(closeAfterMs, s, [s] { s->close(); });
                    else
                        QTimer::singleShot(delayMs, s, [s] { s->write(kReply); });
                });
            }
        });
    }
    QString address() const
    {
        return QStringLiteral("tcp://127.0.0.1:%1").arg(m_server.serverPort());
    }
    quint16 port() const { return m_server.serverPort(); }

    int delayMs = 0;
    int closeAfterMs = -1;
    int connections = 0;
    QByteArray requests;

private:
    QTcpServer m_server;
};

bool writeMap(const QTemporaryDir &dir, const QByteArray &text)
{
    return writeFileBytes(dir.filePath(QStringLiteral("ports.map")), text);
}
} // namespace

class TestTcpLine : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data();
    void addresses();
    void portMapLines_data();
    void portMapLines();
    void marginLengthensTheReplyWait_data();
    void marginLengthensTheReplyWait();
    void dropClosesThePortAtOnce();
    void dropIsWaitedForAndConnectedAgain();
};

void TestTcpLine::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host"); // empty: refused
    QTest::addColumn<int>("port");
    QTest::addColumn<qint64>("margin");
    QTest::addColumn<QString>("why");

    QTest::newRow("plain") << "tcp://192.168.1.50:4001"
                           << "192.168.1.50" << 4001 << 300LL << "";
    QTest::newRow("name, any case") << "TCP://Server.local:502"
                                    << "server.local" << 502 << 300LL << "";
    QTest::newRow("margin") << "tcp://10.0.0.7:4001?margin=500"
                            << "10.0.0.7" << 4001 << 500LL << "";
    QTest::newRow("no margin at all") << "tcp://h:1?margin=0"
                                      << "h" << 1 << 0LL << "";
    QTest::newRow("ipv6") << "tcp://[::1]:4001"
                          << "::1" << 4001 << 300LL << "";
    QTest::newRow("trailing slash") << " tcp://h:65535/ "
                                    << "h" << 65535 << 300LL << "";

    QTest::newRow("no port") << "tcp://192.168.1.50"
                             << "" << 0 << 0LL << "缺少端口号";
    QTest::newRow("port 0") << "tcp://h:0"
                            << "" << 0 << 0LL << "端口号 0 不在 1 到 65535 之间";
    QTest::newRow("port too big") << "tcp://h:65536"
                                  << "" << 0 << 0LL << "地址格式不对";
    QTest::newRow("no host") << "tcp://:4001"
                             << "" << 0 << 0LL << "";
    QTest::newRow("blank in host") << "tcp://my host:4001"
                                   << "" << 0 << 0LL << "地址格式不对";
    QTest::newRow("path") << "tcp://h:4001/dev/ttyS0"
                          << "" << 0 << 0LL << "只能有 ?margin";
    QTest::newRow("user") << "tcp://root@h:4001"
                          << "" << 0 << 0LL << "只能有 ?margin";
    QTest::newRow("other parameter") << "tcp://h:4001?baud=9600"
                                     << "" << 0 << 0LL << "不认识的参数“baud”";
    QTest::newRow("margin not a number") << "tcp://h:4001?margin=soon"
                                         << "" << 0 << 0LL << "margin 应为 0 到 60000 的毫秒数";
    QTest::newRow("margin negative") << "tcp://h:4001?margin=-1"
                                     << "" << 0 << 0LL << "margin";
    QTest::newRow("margin too long") << "tcp://h:4001?margin=60001"
                                     << "" << 0 << 0LL << "margin";
    QTest::newRow("not tcp") << "udp://h:4001"
                             << "" << 0 << 0LL << "不是 tcp:// 地址";
}

void TestTcpLine::addresses()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(qint64, margin);
    QFETCH(QString, why);
    QString reason;
    const auto a = TcpAddress::parse(text, &reason);
    if (host.isEmpty()) {
        QVERIFY(!a);
        QVERIFY2(!reason.isEmpty() && reason.contains(why), qPrintable(reason));
        return;
    }
    QVERIFY2(a, qPrintable(reason));
    QCOMPARE(a->host, host);
    QCOMPARE(int(a->port), port);
    QCOMPARE(a->marginMs, margin);
    // The text names the address again, as it can be typed.
    QCOMPARE(TcpAddress::parse(a->text())->host, host);
}

void TestTcpLine::portMapLines_data()
{
    QTest::addColumn<QByteArray>("map"); // PORT stands for the server's port
    QTest::addColumn<qint64>("margin");  // -1: the port does not open
    QTest::addColumn<QString>("error");

    QTest::newRow("address") << QByteArray("COM200=tcp://127.0.0.1:PORT\n") << 300LL << "";
    QTest::newRow("with a margin, blanks, another line")
        << QByteArray("# the server in the cold store\ncom2=/dev/ttyUSB0\r\n com200 = "
                      "tcp://127.0.0.1:PORT?margin=500 \r\n")
        << 500LL << "";
    QTest::newRow("no port") << QByteArray("COM2=/dev/ttyUSB0\nCOM200=tcp://127.0.0.1\n") << -1LL
                             << "ports.map 第2行无法识别，已跳过：“COM200=tcp://127.0.0.1”";
    QTest::newRow("bad margin") << QByteArray("COM200=tcp://127.0.0.1:PORT?margin=x\n") << -1LL
                                << "ports.map 第1行无法识别";
    QTest::newRow("bad line, then the good one")
        << QByteArray("COM200=tcp://127.0.0.1:0\nCOM200=tcp://127.0.0.1:PORT\n") << 300LL << "";
}

// COMn of the window reaches a server through its line in ports.map; a
// line that is no address is named with the file and its number, as any
// line of the map that is not understood.
void TestTcpLine::portMapLines()
{
    QFETCH(QByteArray, map);
    QFETCH(qint64, margin);
    QFETCH(QString, error);
    DeviceServer server;
    QTemporaryDir dir;
    QVERIFY(writeMap(dir, map.replace("PORT", QByteArray::number(server.port()))));
    EventLoopWaiter waiter;
    PortLine line(dir.path(), waiter);
    QVERIFY(line.setCommPort(200)); // /dev/ttyS199 when the map has no line for it
    const bool opened = line.open();
    if (margin < 0) {
        QVERIFY(!opened);
        QVERIFY(!line.isTcp());
        QVERIFY2(line.errorString().contains(error), qPrintable(line.errorString()));
        QVERIFY2(line.errorString().contains(QStringLiteral("COM200 (/dev/ttyS199)：")),
                 qPrintable(line.errorString()));
        return;
    }
    QVERIFY2(opened, qPrintable(line.errorString()));
    QVERIFY(line.isTcp());
    QCOMPARE(line.replyMarginMs(), margin);
    line.write(kRequest);
    QByteArray received;
    QTRY_VERIFY((received += line.readAll()).size() >= kReply.size());
    QCOMPARE(received, kReply);
    QCOMPARE(server.requests, kRequest);
    QCOMPARE(server.connections, 1);

    // The command line's --net-margin goes before the address's own.
    line.close();
    QVERIFY(!line.isOpen());
    line.setNetMarginMs(0);
    QVERIFY(line.open());
    QCOMPARE(line.replyMarginMs(), 0);
}

void TestTcpLine::marginLengthensTheReplyWait_data()
{
    QTest::addColumn<int>("marginMs");
    QTest::addColumn<bool>("answered");
    // At 9600 baud the wire and the logger's margin allow 117 ms; the
    // server answers after 400.
    QTest::newRow("no margin: too late") << 0 << false;
    QTest::newRow("default margin: still too late") << 250 << false;
    QTest::newRow("margin of 600: in time") << 600 << true;
}

void TestTcpLine::marginLengthensTheReplyWait()
{
    QFETCH(int, marginMs);
    QFETCH(bool, answered);
    DeviceServer server;
    server.delayMs = 400;
    EventLoopWaiter waiter;
    TcpLine line(waiter);
    line.setAddress(*TcpAddress::parse(server.address() + "?margin=" + QString::number(marginMs)));
    QVERIFY2(line.open(), qPrintable(line.errorString()));
    RecordingDisplay display;
    RequestCycle link(line, waiter, display);
    link.setStation(2);

    {
        auto cycle = link.begin();
        QVERIFY(cycle);
        const Reception r = cycle->awaitRead(kRequest, LineTiming{9600});
        QCOMPARE(r.answered(), answered);
        if (answered)
            QCOMPARE(r.answer.frame, kReply);
    }
    waiter.delayMs(500); // a late answer comes, and is dropped by the next cycle
    // A fixed wait takes the margin too.
    auto cycle = link.begin();
    QVERIFY(cycle);
    cycle->prepare();
    const Reception r = cycle->transactRead(kRequest, 100);
    QCOMPARE(r.answered(), answered);
}

// A server that closes the connection while a request waits for its reply:
// the wait ends now, and the port is closed with the cause, where a silent
// logger would have taken the whole timeout.
void TestTcpLine::dropClosesThePortAtOnce()
{
    DeviceServer server;
    server.closeAfterMs = 100;
    EventLoopWaiter waiter;
    TcpLine line(waiter);
    line.setAddress(*TcpAddress::parse(server.address() + "?margin=10000"));
    QVERIFY2(line.open(), qPrintable(line.errorString()));
    RecordingDisplay display;
    RequestCycle link(line, waiter, display);
    link.setStation(2);
    auto cycle = link.begin();
    QVERIFY(cycle);
    QElapsedTimer clock;
    clock.start();
    const Reception r = cycle->awaitRead(kRequest, LineTiming{9600});
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!r.answered());
    QVERIFY(!line.isOpen());
    QVERIFY(!cycle->portOpen());
    QVERIFY2(line.errorString().startsWith(
                 QStringLiteral("与 %1 的连接已断开（对方关闭了连接）").arg(server.address())),
             qPrintable(line.errorString()));
}

// A connection that drops is a port whose device went: the port keeper
// hears of it through the program's port, waits, and connects again.
void TestTcpLine::dropIsWaitedForAndConnectedAgain()
{
    DeviceServer server;
    server.closeAfterMs = 0;
    QTemporaryDir dir;
    QVERIFY(writeMap(dir, "COM1=" + server.address().toUtf8() + "\n"));
    EventLoopWaiter waiter;
    PortLine line(dir.path(), waiter);
    CommandGate gate(waiter);
    PortKeeper keeper(line, gate);
    QSignalSpy went(&keeper, &PortKeeper::wentAway);
    QSignalSpy back(&keeper, &PortKeeper::cameBack);
    QVERIFY2(line.open(), qPrintable(line.errorString()));
    QCOMPARE(line.deviceInUse(), server.address());

    line.write(kRequest);
    QTRY_VERIFY(keeper.waiting());
    QCOMPARE(went.size(), 1);
    QCOMPARE(keeper.lostDevice(), server.address());
    QVERIFY(!line.isOpen());

    server.closeAfterMs = -1;
    keeper.tick();
    QVERIFY2(line.isOpen(), qPrintable(line.errorString()));
    QVERIFY(!keeper.waiting());
    QCOMPARE(back.size(), 1);
    QCOMPARE(server.connections, 2);
    RecordingDisplay display;
    RequestCycle link(line, waiter, display);
    link.setStation(2);
    auto cycle = link.begin();
    QVERIFY(cycle);
    QVERIFY(cycle->awaitRead(kRequest, LineTiming{9600}).answered());
}

QTEST_GUILESS_MAIN(TestTcpLine)
#include "tst_tcpline.moc"
