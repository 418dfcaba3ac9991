/*
 * Turns a command line into one command run and an exit status. run() leaves early when parsing
 * has already reached an end; otherwise it settles the program folder, builds the Context and
 * calls the handler. The handler reaches the port through ctx.connect, which leads to Connection
 * and fills ctx.logger and ctx.portName only on success. Context and Connection refer to each
 * other, so both live in run() until the trace is flushed and the result reported.
 */
#include "cli/Cli.h"

#include "cli/Access.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/LoggerLink.h"
#include "cli/Terminal.h"

#include "core/link/NumberText.h"
#include "core/link/TcpAddress.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/ProgramFolderChoice.h"
#include "core/settings/ProgramState.h"
#include "core/settings/StartupSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace tq::cli {

namespace {

QString oneLine(QString text)
{
    return text.replace(u'\n', u' ');
}

// Everything that comes before the first request: the settings, the port and
// the address, the trace, the account; then the port is opened. Usage
// errors come before the password is asked for.
class Connection
{
public:
    Connection(Context &ctx) : m_ctx(ctx) {}

    Result operator()()
    {
        const QCommandLineParser &o = m_ctx.options;
        QString cause;
        const auto loaded = settings::loadSettings(m_ctx.folder, m_ctx.state, &cause);
        if (!loaded)
            return fail(kFile, oneLine(cause));

        // Without --port the number in the settings makes the name, 3 becoming COM3, and it goes
        // through the same parse as a typed one.
        const QString portText = o.isSet(option::kPort)
                                     ? o.value(option::kPort)
                                     : QStringLiteral("COM%1").arg(loaded->comm.port);
        const auto port = PortName::parse(portText);
        if (!port)
            return fail(kUsage, QStringLiteral("--port 应为 COMn（n 为 1 到 255）、设备路径或 "
                                               "tcp://主机:端口，而不是“%1”")
                                    .arg(portText));
        // The TCP form is parsed on its own as well, for the particular reason that the general
        // message above cannot give.
        if (QString why; TcpAddress::isTcp(portText) && !TcpAddress::parse(portText, &why))
            return fail(kUsage, QStringLiteral("--port %1：%2").arg(portText, why));
        // -1 tells open() that the option was absent; 0 cannot, being a margin the user may ask
        // for.
        qint64 netMargin = -1;
        if (o.isSet(option::kNetMargin)) {
            const auto m = number::whole(o.value(option::kNetMargin), 0, TcpAddress::kMaxMarginMs,
                                         number::Rounding::Exact);
            if (!m)
                return fail(kUsage, QStringLiteral("--net-margin 应为 0 到 %1 的毫秒数，而不是“%2”")
                                        .arg(TcpAddress::kMaxMarginMs)
                                        .arg(o.value(option::kNetMargin)));
            netMargin = *m;
        }
        qint32 baud = loaded->comm.baud;
        if (o.isSet(option::kBaud)) {
            const auto b =
                number::whole(o.value(option::kBaud), 50, 4000000, number::Rounding::Exact);
            if (!b)
                return fail(kUsage, QStringLiteral("--baud 应为波特率（如 9600），而不是“%1”")
                                        .arg(o.value(option::kBaud)));
            baud = qint32(*b);
        }
        qint64 station = loaded->setup.deviceAddress;
        if (o.isSet(option::kAddress)) {
            const auto a =
                number::whole(o.value(option::kAddress), 1, 255, number::Rounding::Exact);
            if (!a)
                return fail(kUsage, QStringLiteral("--address 应为 1 到 255 的设备地址，而不是“%1”")
                                        .arg(o.value(option::kAddress)));
            station = *a;
        }
        // --address was checked above but the value from the settings was not. setStation() below
        // is given a quint8, in which 256 would turn into 0.
        if (station < 1 || station > 255)
            return fail(kUsage,
                        QStringLiteral("ModSet.set 中的设备地址 %1 不能用；请用 --address 指定")
                            .arg(station));
        const QString user = o.value(option::kUser);
        if (!o.isSet(option::kUser))
            return fail(kUsage, QStringLiteral("需要 --user NAME：与记录仪通讯的命令要先核对账户"));

        // Opened ahead of the account check, so a trace file that cannot be opened costs the user
        // no password entry.
        if (o.isSet(option::kTrace)) {
            QString error;
            m_trace = FrameTrace::open(o.value(option::kTrace), &error);
            if (!m_trace)
                return fail(kFile, error);
        }

        if (Result r = access::checkPassword(o, m_ctx.folder, user); !r.ok())
            return r;

        m_logger = std::make_unique<LoggerLink>(m_ctx.folder, m_ctx.state, m_trace.get());
        m_logger->setStation(quint8(station));
        // Set up before open(), so that an interrupt can reach the link while the port is still
        // being opened. onInterrupt is looked up when the interrupt comes, so a handler may set it
        // after connecting.
        m_interrupt = std::make_unique<Interrupt>([this] {
            m_logger->stop();
            if (m_ctx.onInterrupt)
                m_ctx.onInterrupt();
        });
        if (Result r = m_logger->open(*port, baud, netMargin); !r.ok())
            return r;
        m_ctx.logger = m_logger.get();
        m_ctx.portName = port->text();
        return {};
    }

    // What the trace could not take, once the command is over.
    Result traceResult()
    {
        // Flushed before the error is read, so that a failure in the last writes is seen too. Both
        // pointers are null when the command never connected, and the result is then success.
        if (m_logger)
            m_logger->flushTrace();
        if (m_trace && !m_trace->error().isEmpty())
            return fail(kFile, m_trace->error());
        return {};
    }

private:
    Context &m_ctx;
    // The order of these three matters. Members are destroyed from the last up, so the interrupt
    // callback goes before the logger it uses, and the logger before the trace to which it was
    // given a plain pointer.
    std::unique_ptr<FrameTrace> m_trace;
    std::unique_ptr<LoggerLink> m_logger;
    std::unique_ptr<Interrupt> m_interrupt;
};

int report(const Result &r)
{
    // A failure without a cause prints nothing here, but its status is still returned.
    if (!r.ok() && !r.cause.isEmpty())
        terminal::errorLine(QStringLiteral("tq8860m-cli: ") + oneLine(r.cause));
    return r.status;
}

} // namespace

int run(const QStringList &arguments)
{
    const Invocation inv = parseCommandLine(arguments);
    if (inv.ended)
        return report(inv.result);
    // Valid only past the check above: when parsing ended for want of a command, options is null.
    const QCommandLineParser &o = *inv.options;

    // The same folder the window would use: an installed window keeps its
    // folder under the name "tq8860m", not under this program's name.
    const QString executableDir = QCoreApplication::applicationDirPath();
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/tq8860m");
    const auto choice =
        ProgramFolderChoice::choose({o.value(option::kFolder), executableDir, userData});
    QString error;
    if (!choice.prepare(ProgramFolderChoice::defaultsDirs(executableDir), &error))
        return report(fail(kFile, error.section(u'\n', 0, 0)));
    const ProgramFolder folder(choice.path);
    ProgramState state;

    Context ctx{o, folder, state, {}, nullptr, {}, {}, {}};
    Connection connection(ctx);
    // Nothing is opened yet. The handler decides when to connect, so it can check its own options
    // first and fail without touching the port.
    ctx.connect = [&connection] { return connection(); };
    if (!inv.command->talksToLogger)
        ctx.connect = [] { return Result{}; };

    const Handler command = inv.subcommand ? inv.subcommand->run : inv.command->run;
    Result r = command(ctx);
    // A trace error replaces success but not the command's own failure; in that case the call is
    // made only for its flush.
    if (r.ok())
        r = connection.traceResult();
    else
        connection.traceResult();
    return report(r);
}

} // namespace tq::cli
