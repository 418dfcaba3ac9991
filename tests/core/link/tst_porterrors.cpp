// The messages for a serial port that does not open: the text for each
// cause, then the real thing on pseudo-terminals that are missing, held by
// another port or made unreadable.
#include "FileBytes.h"

#include "core/link/PortMap.h"
#include "core/link/PortOpenError.h"
#include "core/link/QtSerialLine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <linux/capability.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tq;

// Lets a DeviceAccess travel through a test table. The macro has to stand outside any namespace,
// which is why the type is written with its full name.
Q_DECLARE_METATYPE(tq::DeviceAccess)

namespace {
// The three states a device is put into before the port is opened on it.
enum class Setup { Gone, Busy, Unreadable };

// Root reads and writes any file, so the unreadable device needs this thread
// to give up that override while the port is opened. Does nothing for other
// users.
class WithoutFileOverride
{
public:
    WithoutFileOverride()
    {
        // Leaving here keeps m_dropped false, so the destructor has nothing to undo.
        if (::geteuid() != 0 || syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        // Version 3 of this interface splits the capability bits over two 32-bit blocks, so both
        // arrays need two entries.
        __user_cap_data_struct reduced[2];
        memcpy(reduced, m_saved, sizeof reduced);
        // The index picks the block and the remainder the bit. Only the effective set is reduced;
        // the permitted set stays, and that is what allows the destructor to raise the bits again.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutFileOverride()
    {
        // Restores what was saved, and only after a successful drop; otherwise m_saved may hold
        // nothing but zeros.
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }
    // An ordinary user has no override to lose, so that counts as ok. For root it is true only
    // once the reduced set is in force.
    bool ok() const { return ::geteuid() != 0 || m_dropped; }

private:
    // A process id of 0 means the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

// A pseudo-terminal pair that stands in for a serial device. Its slave path exists as long as the
// master is open, so this object must outlive each use of the path. An empty path means that
// openpty failed.
struct Pty {
    Pty()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    int master = -1;
    int slave = -1;
    QString path;
};

// The common starting point for the rows below: a device its group may read and write, and a user
// who is not in that group. Each case changes just the fields that matter to it.
DeviceAccess dialoutDevice()
{
    DeviceAccess d;
    d.exists = true;
    d.user = QStringLiteral("alice");
    d.owner = QStringLiteral("root");
    d.group = QStringLiteral("dialout");
    d.mode = QStringLiteral("crw-rw----");
    d.groupReadWrite = true;
    return d;
}
} // namespace

class TestPortErrors : public QObject
{
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void realDevices_data();
    void realDevices();
};

void TestPortErrors::texts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<DeviceAccess>("device");
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<QStringList>("doesNotSay");

    const QString device = QStringLiteral("/dev/ttyUSB0");
    const QString command = QStringLiteral("sudo usermod -aG dialout alice");
    DeviceAccess d = dialoutDevice();
    QTest::newRow("not in the group")
        << int(QSerialPort::PermissionError) << d
        << QStringList{device, "dialout", "alice", command, "注销"} << QStringList{};
    // The account is listed in the group but the running session does not have it yet. Repeating
    // the usermod command would not help, so the text must ask for a new login instead.
    d.inGroupListed = true;
    QTest::newRow("joined, not yet logged in again")
        << int(QSerialPort::PermissionError) << d << QStringList{device, "dialout", "重新登录"}
        << QStringList{"usermod"};
    // Without group access, joining the group would gain nothing, so no command may be offered.
    d = dialoutDevice();
    d.groupReadWrite = false;
    d.mode = QStringLiteral("crw-------");
    QTest::newRow("only its owner")
        << int(QSerialPort::PermissionError) << d
        << QStringList{device, "crw-------", "root", "管理员"} << QStringList{"usermod"};
    // The group could open the device, but the text must not tell a user to join root's group.
    d = dialoutDevice();
    d.group = QStringLiteral("root");
    QTest::newRow("root's group") << int(QSerialPort::PermissionError) << d
                                  << QStringList{device, "管理员"} << QStringList{"usermod"};
    // The permissions allow access although opening was refused, so the text has to blame another
    // program and leave permissions out.
    d = dialoutDevice();
    d.readWrite = true;
    QTest::newRow("held by another program")
        << int(QSerialPort::PermissionError) << d << QStringList{device, "另一个程序"}
        << QStringList{"usermod", "权限"};
    d = dialoutDevice();
    d.exists = false;
    QTest::newRow("gone") << int(QSerialPort::DeviceNotFoundError) << d
                          << QStringList{device, "不存在", "拔出"} << QStringList{"usermod"};
    d = dialoutDevice();
    d.readWrite = true;
    QTest::newRow("no hardware") << int(QSerialPort::ResourceError) << d
                                 << QStringList{device, "Input/output error", "硬件"}
                                 << QStringList{};
    // Uses the device of the row before. For an unclassified error the system's own message is
    // passed on, without guessing at hardware or permissions.
    QTest::newRow("anything else")
        << int(QSerialPort::UnknownError) << d << QStringList{device, "Input/output error"}
        << QStringList{"硬件", "权限"};
}

void TestPortErrors::texts()
{
    QFETCH(int, error);
    QFETCH(DeviceAccess, device);
    QFETCH(QStringList, says);
    QFETCH(QStringList, doesNotSay);
    const QString text =
        portOpenErrorText(3, QStringLiteral("/dev/ttyUSB0"), QSerialPort::SerialPortError(error),
                          QStringLiteral("Input/output error"), device);
    QVERIFY2(text.startsWith(QLatin1String("COM3 (/dev/ttyUSB0)")), qPrintable(text));
    for (const QString &s : says)
        QVERIFY2(text.contains(s), qPrintable(s + QLatin1String(" not in: ") + text));
    for (const QString &s : doesNotSay)
        QVERIFY2(!text.contains(s), qPrintable(s + QLatin1String(" in: ") + text));
}

void TestPortErrors::realDevices_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::newRow("gone") << Setup::Gone;
    QTest::newRow("busy") << Setup::Busy;
    QTest::newRow("unreadable") << Setup::Unreadable;
}

void TestPortErrors::realDevices()
{
    QFETCH(Setup, setup);
    Pty pty;
    QVERIFY(!pty.path.isEmpty());
    // The pseudo-terminal is created in each case; Gone simply points at a path that does not
    // exist.
    const QString path = setup == Setup::Gone ? QStringLiteral("/dev/tq-unplugged") : pty.path;
    QTemporaryDir dir;
    // Maps COM port 2 to the device in a temporary directory, so no real configuration is touched.
    // It must be written before the lines below open.
    QVERIFY(writeFileBytes(dir.filePath(QLatin1String(PortMap::kFileName)),
                           PortMap::withEntry({}, 2, path).toUtf8()));

    QtSerialLine holder(dir.path());
    holder.setCommPort(2);
    // The holder keeps the device open until the function ends, so the second open further down
    // meets an occupied port.
    if (setup == Setup::Busy)
        QVERIFY2(holder.open(), qPrintable(holder.errorString()));
    // Owner may not, group may: the group is the way in. Root hands the
    // device to the usual serial group, as a system does; others keep the
    // pseudo-terminal's own group.
    if (setup == Setup::Unreadable) {
        // The -1 leaves the owner unchanged.
        if (const group *dialout = ::getgrnam("dialout"); dialout && ::geteuid() == 0)
            QCOMPARE(::chown(pty.path.toLocal8Bit().constData(), -1, dialout->gr_gid), 0);
        // Linux checks the owner's bits first and does not fall back to the group's, so the owner
        // is refused even as a member of the group.
        QVERIFY(QFile::setPermissions(path, QFile::ReadGroup | QFile::WriteGroup));
    }

    QtSerialLine line(dir.path());
    line.setCommPort(2);
    bool opened = false;
    {
        // The inner block ends right after the open, so root has its capabilities back for the
        // checks that follow.
        WithoutFileOverride noOverride;
        QVERIFY(noOverride.ok());
        opened = line.open();
    }
    QVERIFY(!opened);
    const QString text = line.errorString();
    QVERIFY2(text.startsWith(QStringLiteral("COM2 (%1)").arg(path)), qPrintable(text));

    switch (setup) {
    case Setup::Gone:
        QVERIFY2(text.contains(QStringLiteral("不存在")), qPrintable(text));
        break;
    case Setup::Busy:
        QVERIFY2(text.contains(QStringLiteral("另一个程序")), qPrintable(text));
        break;
    case Setup::Unreadable: {
        // The group is read from the device, whatever it is on this system.
        struct stat st {
        };
        QCOMPARE(::stat(pty.path.toLocal8Bit().constData(), &st), 0);
        const group *g = ::getgrgid(st.st_gid);
        QVERIFY(g);
        const QString groupName = QString::fromLocal8Bit(g->gr_name);
        QVERIFY2(text.contains(groupName), qPrintable(text));
        const DeviceAccess self = DeviceAccess::of(pty.path);
        // The command is expected only where it would help: not for root's group, and not if the
        // user is already in the group, be it in this session or on the account.
        if (groupName != QLatin1String("root") && !self.inGroupNow && !self.inGroupListed)
            QVERIFY2(
                text.contains(QStringLiteral("sudo usermod -aG %1 %2").arg(groupName, self.user)),
                qPrintable(text));
        break;
    }
    }
}

QTEST_GUILESS_MAIN(TestPortErrors)
#include "tst_porterrors.moc"
