/*
 * Runs a serial line and its port map against a pseudo-terminal pair, with one descriptor playing
 * the device and the program's line opening the other end by path. Each test writes a map into a
 * temporary folder, which turns a COM number into a device path. The round trip then goes through
 * a request cycle, the line, the notifier on the device end and back. Device and line share one
 * thread, so an answer can only come while the event loop runs. The other tests need no device and
 * check resolving, error texts, map edits and settings.
 */
#include "FileBytes.h"
#include "StandardErrorCapture.h"

#include "core/link/Crc16.h"
#include "core/link/EventLoopWaiter.h"
#include "core/link/Frame.h"
#include "core/link/PortMap.h"
#include "core/link/QtSerialLine.h"
#include "core/link/RequestCycle.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace tq;

namespace {
// Keeps only the latest text of each kind, so a test can compare what an exchange displayed.
struct Display final : LinkDisplay {
    QString command, state;
    void setCommandText(const QString &t) override { command = t; }
    void setStateText(const QString &t) override { state = t; }
    void showLamp(Lamp) override {}
};

// The device end of a pseudo-terminal pair: answers every 8-byte read
// request with register values 0x1234, written in two parts as a slow line
// would deliver them.
class PtyDevice
{
public:
    PtyDevice()
    {
        char name[256] = {};
        // On failure the path stays empty, and the test checks this before it goes on.
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        termios t{};
        tcgetattr(m_slave, &t);
        // Raw mode lets binary frames pass unchanged. In the usual terminal mode the byte 03 of a
        // request would act as the interrupt character, and echo would send the replies back to
        // the device.
        cfmakeraw(&t);
        tcsetattr(m_slave, TCSANOW, &t);
        m_path = QString::fromLocal8Bit(name);
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { onRead(); });
    }
    ~PtyDevice()
    {
        // The notifier goes before the descriptor it watches is closed.
        m_notifier.reset();
        if (m_master >= 0)
            ::close(m_master);
        // This end stays open for the whole life of the device. Without it, reads on the master
        // would fail as soon as the line under test closed its own end.
        if (m_slave >= 0)
            ::close(m_slave);
    }
    QString path() const { return m_path; }
    QByteArray received;

private:
    void onRead()
    {
        char buf[256];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            return;
        received.append(buf, int(n));
        // A request may arrive in pieces, so bytes gather here over several calls until 8 are
        // there.
        if (received.size() < 8)
            return;
        // Byte 5 is the low byte of the register count. For 02 03 00 1C 00 04 it is 4, so the
        // reply has 3 + 8 + 2 = 13 bytes with its CRC.
        const quint8 count = quint8(received[5]);
        QByteArray reply;
        reply.append(received[0]);
        reply.append(received[1]);
        reply.append(char(2 * count));
        for (int i = 0; i < count; ++i)
            reply.append("\x12\x34", 2);
        appendCrc(reply);
        received.clear();
        // 13 bytes go out as 6 and then 7, so the reader has to join the parts.
        const int half = int(reply.size()) / 2;
        (void)::write(m_master, reply.constData(), half);
        (void)::write(m_master, reply.constData() + half, reply.size() - half);
    }
    // -1 marks a descriptor that was never opened; the destructor skips it.
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
} // namespace

class TestSerialPty : public QObject
{
    Q_OBJECT
private slots:
    void requestOverPseudoTerminal();
    void openFailureNamesPortAndReason();
    void portMapResolvesPorts();
    void portMapNamesLinesNotUnderstood_data();
    void portMapNamesLinesNotUnderstood();
    void openFailureNamesMapLinesNotUnderstood();
    void portMapEdits();
    void lineSettings_data();
    void lineSettings();
};

void TestSerialPty::requestOverPseudoTerminal()
{
    // Declared before the line, so that it is destroyed after it and the terminal outlives its
    // user.
    PtyDevice device;
    QVERIFY(!device.path().isEmpty());
    QTemporaryDir dir;
    QVERIFY(writeFileBytes(dir.filePath(QLatin1String(PortMap::kFileName)),
                           PortMap::withEntry({}, 3, device.path()).toUtf8()));

    QtSerialLine line(dir.path());
    QVERIFY(line.setCommPort(3));
    QVERIFY(line.setSettings(QStringLiteral("9600,N,8,1")));
    QVERIFY2(line.open(), qPrintable(line.errorString()));
    EventLoopWaiter waiter;
    Display display;
    RequestCycle link(line, waiter, display);
    link.setStation(2);

    const auto reply = link.exchange(frame::read(2, 3, 0x1C, 4), 200);
    QVERIFY(reply);
    QCOMPARE(display.command, QStringLiteral("02 03 00 1C 00 04 85 FC "));
    QCOMPARE(reply->size(), 13);
    QVERIFY(crcMatches(*reply));
    QCOMPARE(reply->mid(3, 2), QByteArray("\x12\x34", 2));
    // Two hex digits and a blank for each byte, the form of the command text above, make 39
    // characters for 13 bytes.
    QCOMPARE(display.state.size(), 13 * 3);

    // After closing, an exchange gives an empty result.
    line.close();
    QVERIFY(!line.isOpen());
    QVERIFY(!link.exchange(frame::read(2, 3, 0x1C, 4), 200));
}

void TestSerialPty::openFailureNamesPortAndReason()
{
    QTemporaryDir dir;
    QVERIFY(writeFileBytes(dir.filePath(QLatin1String(PortMap::kFileName)),
                           "COM7=/dev/tq-no-such-device\n"));
    QtSerialLine line(dir.path());
    QVERIFY(line.setCommPort(7));
    QVERIFY(!line.open());
    QVERIFY(!line.isOpen());
    QVERIFY(line.errorString().contains(QLatin1String("COM7")));
    QVERIFY(line.errorString().contains(QLatin1String("/dev/tq-no-such-device")));
    // A refused number leaves the earlier port in place.
    QVERIFY(!line.setCommPort(0));
    QCOMPARE(line.commPort(), 7);
}

void TestSerialPty::portMapResolvesPorts()
{
    QTemporaryDir dir;
    QVERIFY(writeFileBytes(
        dir.filePath(QLatin1String(PortMap::kFileName)),
        "# ports of this computer\n\ncom2 = /dev/ttyUSB0\nCOM12=/dev/pts/9\nbroken line\n"));
    const PortMap ports(dir.path());
    QCOMPARE(ports.devicePath(2), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(ports.devicePath(12), QStringLiteral("/dev/pts/9"));
    // A port without an entry falls back to ttyS with the number less one: COM1 gives ttyS0. A
    // folder that does not exist acts like an empty map.
    QCOMPARE(ports.devicePath(1), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(PortMap(QStringLiteral("/nonexistent")).devicePath(4), QStringLiteral("/dev/ttyS3"));
}

void TestSerialPty::portMapNamesLinesNotUnderstood_data()
{
    QTest::addColumn<QByteArray>("map"); // "<dir>": a folder in the file's place
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QList<int>>("lines"); // the lines named, 0 for the file as a whole

    QTest::newRow("all understood")
        << QByteArray("# ports\n\n  # indented\ncom2 = /dev/ttyUSB0\nCOM12=/dev/pts/9\n") << 2
        << "/dev/ttyUSB0" << QList<int>{};
    QTest::newRow("no equals sign")
        << QByteArray("COM2 /dev/ttyUSB0\n") << 2 << "/dev/ttyS1" << QList<int>{1};
    // The incomplete line is reported but does not claim the port, so the next COM3 entry still
    // counts.
    QTest::newRow("no device, a later entry counts")
        << QByteArray("COM3=\nCOM3=/dev/pts/4\n") << 3 << "/dev/pts/4" << QList<int>{1};
    QTest::newRow("not a port name")
        << QByteArray("ttyUSB0=/dev/ttyUSB0\nCOMx=/dev/pts/1\nCOM=/dev/pts/1\nCOM 1=/dev/pts/1\n")
        << 1 << "/dev/ttyS0" << QList<int>{1, 2, 3, 4};
    // A leading zero is refused as well: COM01 is not another spelling of COM1, which therefore
    // keeps its default device.
    QTest::newRow("port numbers no port takes")
        << QByteArray("COM0=/dev/pts/1\nCOM256=/dev/pts/2\nCOM01=/dev/pts/3\n") << 1 << "/dev/ttyS0"
        << QList<int>{1, 2, 3};
    QTest::newRow("one bad line among good ones")
        << QByteArray("COM1=/dev/pts/1\nbroken line\nCOM2=/dev/pts/2\n") << 2 << "/dev/pts/2"
        << QList<int>{2};
    // The literal is split after the mark because the C of COM1 is a hex digit and would otherwise
    // be read as part of the last escape.
    QTest::newRow("CR LF and a byte-order mark")
        << QByteArray("\xEF\xBB\xBF"
                      "COM1=/dev/pts/1\r\nCOM2=/dev/pts/2\r\n")
        << 1 << "/dev/pts/1" << QList<int>{};
    // The repeated entry is ignored without being reported as a problem.
    QTest::newRow("the first entry of a port counts")
        << QByteArray("COM1=/dev/pts/1\nCOM1=/dev/pts/2\n") << 1 << "/dev/pts/1" << QList<int>{};
    QTest::newRow("a folder named ports.map")
        << QByteArray("<dir>") << 4 << "/dev/ttyS3" << QList<int>{0};
}

void TestSerialPty::portMapNamesLinesNotUnderstood()
{
    QFETCH(QByteArray, map);
    QFETCH(int, port);
    QFETCH(QString, device);
    QFETCH(QList<int>, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(PortMap::kFileName));
    if (map == "<dir>")
        QVERIFY(QDir().mkdir(path));
    else
        QVERIFY(writeFileBytes(path, map));

    const PortMap ports(dir.path());
    QCOMPARE(ports.filePath(), path);
    QList<PortMap::Problem> problems;
    QCOMPARE(ports.devicePath(port, &problems), device);
    QList<int> named;
    for (const PortMap::Problem &p : problems)
        named << p.line;
    QCOMPARE(named, lines);
    // A line is quoted as it stands; the file as a whole with its reason.
    const QStringList text = QString::fromUtf8(map).split(u'\n');
    for (const PortMap::Problem &p : problems) {
        // Line numbers start at 1 and list indexes at 0. Number 0 has no line to quote, so only
        // some text is required.
        if (p.line > 0)
            QCOMPARE(p.text, text[p.line - 1].trimmed());
        else
            QVERIFY(!p.text.isEmpty());
    }
}

// The entry meant for the port was misspelt and a later one names a device
// that is not there: the failure names the skipped line too, and the
// standard error gets it once.
void TestSerialPty::openFailureNamesMapLinesNotUnderstood()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(PortMap::kFileName));
    QVERIFY(writeFileBytes(path, "# mine\nCOM7:/dev/pts/3\nCOM7=/dev/tq-no-such-device\n"));
    QtSerialLine line(dir.path());
    QVERIFY(line.setCommPort(7));

    StandardErrorCapture err;
    QVERIFY(!line.open());
    // The second attempt is what shows that the log does not repeat the line.
    QVERIFY(!line.open());
    const QString error = line.errorString();
    QVERIFY2(error.contains(QLatin1String("/dev/tq-no-such-device")), qPrintable(error));
    QVERIFY2(error.contains(path + QStringLiteral(" 第2行")), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("COM7:/dev/pts/3")), qPrintable(error));
    const QByteArray logged = err.text();
    QVERIFY2(logged.contains(path.toUtf8() + ":2: "), logged.constData());
    QVERIFY2(logged.contains("COM7:/dev/pts/3"), logged.constData());
    QCOMPARE(logged.count(":2: "), 1);

    // A map without such lines adds nothing to the reason.
    QVERIFY(writeFileBytes(path, "COM7=/dev/tq-no-such-device\n"));
    // The same line object sees the changed file, so the map has to be read anew on opening. Notes
    // on skipped lines follow the reason after a line break, hence the check for none.
    QVERIFY(!line.open());
    QVERIFY2(!line.errorString().contains(u'\n'), qPrintable(line.errorString()));
}

void TestSerialPty::portMapEdits()
{
    const QString before = QStringLiteral("# mine\nCOM1=/dev/pts/1\nCOM2=/dev/pts/2\n");
    // The old entry is removed and the new one goes to the end, while the comment and the other
    // port stay untouched.
    const QString after = PortMap::withEntry(before, 1, QStringLiteral("/dev/pts/5"));
    QCOMPARE(after, QStringLiteral("# mine\nCOM2=/dev/pts/2\nCOM1=/dev/pts/5\n"));
    QCOMPARE(PortMap::withoutEntry(after, 1), QStringLiteral("# mine\nCOM2=/dev/pts/2\n"));
    QCOMPARE(PortMap::withoutEntry(QStringLiteral("COM1=/dev/pts/5\n"), 1), QString());
}

void TestSerialPty::lineSettings_data()
{
    // A baud of 0 means that the settings are refused.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("baud");
    QTest::newRow("9600") << "9600,N,8,1" << 9600;
    QTest::newRow("14400") << "14400,N,8,1" << 14400;
    QTest::newRow("even parity") << "9600,E,8,1" << 0;
    QTest::newRow("no baud") << ",N,8,1" << 0;
    QTest::newRow("text") << "fast,N,8,1" << 0;
    QTest::newRow("short") << "9600" << 0;
}

void TestSerialPty::lineSettings()
{
    QFETCH(QString, settings);
    QFETCH(int, baud);
    QCOMPARE(QtSerialLine::baudOf(settings), baud);
    QtSerialLine line({});
    QCOMPARE(line.setSettings(settings), baud != 0);
    // Refused settings leave the initial ones in force.
    QCOMPARE(line.settings(), baud != 0 ? settings : QStringLiteral("9600,N,8,1"));
}

// The socket notifier needs an application object and its event loop, but no window system.
QTEST_GUILESS_MAIN(TestSerialPty)
#include "tst_serialpty.moc"
