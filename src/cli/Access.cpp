/*
 * Gets an operator's password, from a file or from the terminal, and checks it with the user name
 * against the accounts of the program folder. checkAccount takes the name from the options and
 * goes on to checkPassword, which picks one of the two readers and hands the text to check. A
 * reader that returns nothing has filled in the failure, which becomes the command's result
 * unchanged. During a terminal read, file-level variables hold the saved settings for the signal
 * handler, so only one such read may run at a time.
 */
#include "cli/Access.h"

#include "cli/CommandLine.h"

#include "core/login/Credential.h"
#include "core/login/Login.h"
#include "core/settings/ProgramFolder.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace tq::cli::access {

namespace {
// A password is one line; anything longer is not a password file.
constexpr qsizetype kMaxPasswordFile = 4096;
constexpr unsigned long kWrongPasswordPauseMs = 2000;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Line breaks and runs of spaces become one space, so a problem text of several lines fits into a
// one-line failure.
QString oneLine(QString text)
{
    return text.replace(u'\n', u' ').simplified();
}

// The first line, without its line end.
QString firstLine(const QByteArray &bytes)
{
    // "abc\r\nxyz" gives "abc": the cut is at the line feed, then the carriage return goes.
    // Without a line feed the whole text is the line.
    qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        end = bytes.size();
    QByteArray line = bytes.first(end);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// The terminal's settings while echo is off, put back by a signal too: an
// operator who gives up with Ctrl-C must not be left typing blind.
int g_tty = -1;
termios g_saved{};
struct sigaction g_previous[3];
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// The signal is blocked while its own handler runs, so the raised one is delivered on return. By
// then the default action is back, and the process ends by that signal as if it had never been
// caught.
extern "C" void restoreAndRaise(int signal)
{
    ::tcsetattr(g_tty, TCSAFLUSH, &g_saved);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}
} // namespace

std::optional<QString> passwordFromFile(const QString &path, Result *failure)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *failure =
            fail(kFile, QStringLiteral("密码文件 %1 无法读取：%2").arg(path, systemError(errno)));
        return std::nullopt;
    }
    // Looked at through the open file, so what is checked is what is read.
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *failure = fail(kFile, QStringLiteral("密码文件 %1 不是普通文件").arg(path));
        return std::nullopt;
    }
    // Mode 0640 has the group read bit and is refused, shown in octal as 0640; mode 0600 passes.
    if (st.st_mode & (S_IRGRP | S_IROTH)) {
        ::close(fd);
        *failure = fail(kCheck, QStringLiteral("密码文件 %1 其他用户也能读取（权限 %2），拒绝使用；"
                                               "请执行 chmod 600 %1")
                                    .arg(path)
                                    .arg(st.st_mode & 0777, 4, 8, QLatin1Char('0')));
        return std::nullopt;
    }
    // One byte more than the limit, so that a file that is too long shows itself: 4096 bytes pass,
    // while a 4097th makes got exceed the limit below.
    QByteArray bytes(kMaxPasswordFile + 1, '\0');
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Kept before close, which may overwrite errno.
            const int error = errno;
            ::close(fd);
            *failure = fail(
                kFile, QStringLiteral("密码文件 %1 无法读取：%2").arg(path, systemError(error)));
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    const QString password = firstLine(bytes);
    if (got > kMaxPasswordFile || password.isEmpty()) {
        *failure = fail(kFile, QStringLiteral("密码文件 %1 的第一行应是密码").arg(path));
        return std::nullopt;
    }
    return password;
}

std::optional<QString> passwordFromTerminal(const QString &user, Result *failure)
{
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) {
        *failure =
            fail(kUsage, QStringLiteral("没有终端可以输入密码：请用 --password-file 指定密码文件"));
        return std::nullopt;
    }
    termios quiet{};
    if (::tcgetattr(tty, &g_saved) != 0) {
        ::close(tty);
        *failure =
            fail(kUsage, QStringLiteral("没有终端可以输入密码：请用 --password-file 指定密码文件"));
        return std::nullopt;
    }
    // The handler uses g_tty and g_saved, so both are set before it is installed, and it is
    // installed before echo goes off.
    g_tty = tty;
    struct sigaction restore {
    };
    restore.sa_handler = restoreAndRaise;
    sigemptyset(&restore.sa_mask);
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &restore, &g_previous[i]);

    quiet = g_saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // ECHONL still echoes the Enter key, so later output starts on a new line; it works only
    // together with ICANON, which also keeps backspace working.
    quiet.c_lflag |= ECHONL | ICANON;
    ::tcsetattr(tty, TCSAFLUSH, &quiet);

    const QByteArray prompt = QStringLiteral("用户 %1 的密码：").arg(user).toUtf8();
    [[maybe_unused]] const ssize_t shown = ::write(tty, prompt.constData(), size_t(prompt.size()));
    QByteArray typed;
    bool ended = false;
    while (typed.size() <= kMaxPasswordFile) {
        char c = 0;
        const ssize_t n = ::read(tty, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (c == '\n') {
            ended = true;
            break;
        }
        typed.append(c);
    }

    ::tcsetattr(tty, TCSAFLUSH, &g_saved);
    // The handlers go back only after echo is on again; in the other order a signal in between
    // would leave the terminal silent.
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_tty = -1;
    ::close(tty);
    const QString password = firstLine(typed);
    // The typed text is no longer needed in this buffer.
    typed.fill('\0');
    // Reached on end of input, a read error or a line over the limit. Enter alone does end the
    // line, so an empty password is returned and left to the login check.
    if (!ended) {
        *failure = fail(kCheck, QStringLiteral("没有输入密码"));
        return std::nullopt;
    }
    return password;
}

Result check(const ProgramFolder &folder, const QString &user, const QString &password)
{
    const accounts::LoginStart start =
        accounts::prepareLogin(QDir(folder.path()), credential::kRecommendedCost);
    if (!start.table)
        return fail(kFile, oneLine(start.problems.join(u' ')));
    const accounts::LoginCheck check =
        accounts::checkLogin(*start.table, user, password, false, QDir(folder.path()));
    switch (check.kind) {
    case accounts::LoginCheck::Kind::Match:
        return {};
    case accounts::LoginCheck::Kind::EmptyName:
        return fail(kUsage, QStringLiteral("--user 不能为空"));
    case accounts::LoginCheck::Kind::Failed:
        return fail(kCheck, QStringLiteral("登录失败：%1").arg(oneLine(check.cause)));
    case accounts::LoginCheck::Kind::NoMatch:
        // Only a mismatch leaves the switch and meets the pause; the other outcomes have returned
        // at once.
        break;
    }
    QThread::msleep(kWrongPasswordPauseMs);
    return fail(kCheck, QStringLiteral("用户名或密码错误"));
}

Result checkPassword(const QCommandLineParser &options, const ProgramFolder &folder,
                     const QString &user)
{
    Result failure;
    const auto password = options.isSet(option::kPasswordFile)
                              ? passwordFromFile(options.value(option::kPasswordFile), &failure)
                              : passwordFromTerminal(user, &failure);
    if (!password)
        return failure;
    return check(folder, user, *password);
}

Result checkAccount(const QCommandLineParser &options, const ProgramFolder &folder,
                    const QString &why)
{
    if (!options.isSet(option::kUser))
        return fail(kUsage, QStringLiteral("需要 --user NAME：") + why);
    return checkPassword(options, folder, options.value(option::kUser));
}

} // namespace tq::cli::access
