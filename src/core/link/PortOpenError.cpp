/*
 * Words the reason why a serial device did not open. DeviceAccess::of looks up the device's owner,
 * group and mode and compares them with the running process; deviceOpenErrorText sets that beside
 * the error of QSerialPort and returns the text of the first case that fits, so the order of its
 * tests matters. portOpenErrorText puts the COM number in front of the same text.
 */
#include "core/link/PortOpenError.h"

#include <QList>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tq {

namespace {
#ifdef Q_OS_UNIX
// Builds the text as "ls -l" shows it: a character device with mode 0660 gives "crw-rw----". The
// mask 0400 moves right one bit per letter, from the owner's read to the others' execute.
QString modeText(mode_t mode)
{
    QString text = S_ISCHR(mode)   ? QStringLiteral("c")
                   : S_ISDIR(mode) ? QStringLiteral("d")
                                   : QStringLiteral("-");
    const char *letters = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit)
        text += (mode & (0400 >> bit)) ? QLatin1Char(letters[bit]) : QLatin1Char('-');
    return text;
}

QString groupName(gid_t gid)
{
    const group *g = ::getgrgid(gid);
    // A group without an entry in the database is shown by its number.
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

QString userName(uid_t uid)
{
    const passwd *p = ::getpwuid(uid);
    return p ? QString::fromLocal8Bit(p->pw_name) : QString::number(uid);
}

bool processHasGroup(gid_t gid)
{
    // The list from getgroups need not contain the effective group, so that one is compared first.
    if (::getegid() == gid)
        return true;
    // A size of 0 asks for the count alone. If the second call does not return the same count, the
    // answer is no.
    const int n = ::getgroups(0, nullptr);
    QList<gid_t> groups(n > 0 ? n : 0);
    if (n > 0 && ::getgroups(n, groups.data()) == n)
        return groups.contains(gid);
    return false;
}

// Membership written in the group database that this login session has not
// picked up yet: it takes effect at the next login.
bool userListedInGroup(uid_t uid, gid_t gid)
{
    const passwd *p = ::getpwuid(uid);
    if (!p)
        return false;
    int n = 64;
    QList<gid_t> groups(n);
    // When the array is too small the call fails and leaves the needed count in n, so a second try
    // with that size can succeed. Afterwards n is the number of groups really filled in.
    if (::getgrouplist(p->pw_name, p->pw_gid, groups.data(), &n) < 0) {
        groups.resize(n);
        if (::getgrouplist(p->pw_name, p->pw_gid, groups.data(), &n) < 0)
            return false;
    }
    groups.resize(n);
    return groups.contains(gid);
}
#endif
} // namespace

DeviceAccess DeviceAccess::of(const QString &path)
{
    DeviceAccess d;
#ifdef Q_OS_UNIX
    d.user = userName(::geteuid());
    const QByteArray native = path.toLocal8Bit();
    struct stat st {
    };
    // On failure the user is the one field filled in; the others keep their defaults, so exists
    // stays false.
    if (::stat(native.constData(), &st) != 0)
        return d;
    d.exists = true;
    // The effective rights, as the open itself was checked.
    d.readWrite = ::faccessat(AT_FDCWD, native.constData(), R_OK | W_OK, AT_EACCESS) == 0;
    d.owner = userName(st.st_uid);
    d.group = groupName(st.st_gid);
    d.mode = modeText(st.st_mode);
    // Both bits must be set: 0660 passes, 0640 does not, since joining the group would then not
    // give write access.
    d.groupReadWrite = (st.st_mode & 0060) == 0060;
    d.inGroupNow = processHasGroup(st.st_gid);
    d.inGroupListed = userListedInGroup(::geteuid(), st.st_gid);
#else
    Q_UNUSED(path);
#endif
    return d;
}

QString portOpenErrorText(int commPort, const QString &path, QSerialPort::SerialPortError error,
                          const QString &systemText, const DeviceAccess &device)
{
    return QStringLiteral("COM%1 (%2)：").arg(commPort).arg(path) +
           deviceOpenErrorText(path, error, systemText, device);
}

QString deviceOpenErrorText(const QString &path, QSerialPort::SerialPortError error,
                            const QString &systemText, const DeviceAccess &device)
{
    // This comes first because the rights of a device that is not there say nothing.
    if (!device.exists || error == QSerialPort::DeviceNotFoundError)
        return QStringLiteral("设备 %1 不存在：串口适配器可能已拔出，或这台计算机上没有这个串口。")
            .arg(path);
    if (error == QSerialPort::PermissionError && !device.readWrite) {
        // Joining the group is advised just where it would help: the group may read and write, and
        // this process does not hold it yet. A device of the group root goes to the administrator
        // text below instead.
        if (device.groupReadWrite && !device.inGroupNow && device.group != QLatin1String("root")) {
            if (device.inGroupListed)
                return QStringLiteral("没有读写设备 %1 的权限。用户 %2 已加入 %3 组，"
                                      "但本次登录还没有生效：请注销并重新登录后再打开串口。")
                    .arg(path, device.user, device.group);
            return QStringLiteral("没有读写设备 %1 的权限。该设备属于 %2 组，用户 %3 不在这个组中。"
                                  "请执行下面的命令，然后注销并重新登录：\n"
                                  "sudo usermod -aG %2 %3")
                .arg(path, device.group, device.user);
        }
        // Here group membership is not the remedy, so the mode, owner and group are shown for the
        // administrator to judge.
        return QStringLiteral("没有读写设备 %1 的权限（%2，属主 %3，组 %4）。"
                              "请系统管理员允许用户 %5 读写这个设备。")
            .arg(path, device.mode, device.owner, device.group, device.user);
    }
    // The rights were found sufficient above, so the refusal is put down to another program
    // holding the port.
    if (error == QSerialPort::PermissionError)
        return QStringLiteral("设备 %1 正被另一个程序使用。请先在那个程序中关闭这个串口，再打开。")
            .arg(path);
    if (error == QSerialPort::ResourceError)
        return QStringLiteral("设备 %1 无法使用（%2）：这台计算机上可能没有这个串口的硬件。")
            .arg(path, systemText);
    return systemText;
}

} // namespace tq
