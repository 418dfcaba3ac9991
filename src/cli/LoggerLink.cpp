/*
 * Carries requests to one logger over a serial or TCP port and turns what came back into exit
 * results with a message. open() sets up and opens the port, read() runs one request cycle and
 * sorts its outcome into a Read, and failure() words that outcome for the operator. Writes are
 * sent by others through link(); written() looks afterwards at the last one. A stop on the waiter
 * or a closed port shows up as NotSent, which notSent() explains.
 */
#include "cli/LoggerLink.h"

#include "core/device/DeviceReplies.h"
#include "core/link/Hex.h"
#include "core/link/RegisterRead.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/SerialSettings.h"

#include <QRegularExpression>

namespace tq::cli {

namespace {
// The received bytes shown in a message, cut short after so many.
constexpr int kShownBytes = 16;

QString shownBytes(const QByteArray &bytes)
{
    // first() must not be asked for more bytes than there are, hence the minimum. Of 20 bytes the
    // first 16 are shown, followed by the total of 20.
    QString text = replyEcho(bytes.first(qMin<qsizetype>(bytes.size(), kShownBytes))).trimmed();
    if (bytes.size() > kShownBytes)
        text += QStringLiteral(" …（共 %1 字节）").arg(bytes.size());
    return text;
}
} // namespace

QString PortName::text() const
{
    return comPort > 0 ? QStringLiteral("COM%1").arg(comPort) : device;
}

std::optional<PortName> PortName::parse(const QString &text)
{
    // Takes one to three digits without a leading zero, so "COM0" and "COM01" do not match.
    // "COM300" matches and is turned down by the limit of 255 below.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(text);
    if (m.hasMatch()) {
        const int n = m.captured(1).toInt();
        if (n > 255)
            return std::nullopt;
        return PortName{n, {}};
    }
    // A TCP address gets through by its slashes; its host and port are not checked here.
    if (text.contains(u'/'))
        return PortName{0, text};
    return std::nullopt;
}

std::optional<quint16> Read::word(int k) const
{
    // An exception reply also fills the frame, so the kind is checked before a word is taken from
    // it.
    return kind == Kind::Answered ? device::registerWord(frame, k) : std::nullopt;
}

// Members are built in the order the header declares them, not the order written here. The traced
// line, the gate, the link, the context and the keeper each take references to members before
// them, so moving a declaration can hand out one that is not built yet.
LoggerLink::LoggerLink(const ProgramFolder &folder, ProgramState &state, FrameTrace *trace)
    : m_port(folder.path(), m_waiter), m_traced(m_port, trace), m_gate(m_waiter),
      m_link(m_traced, m_waiter, m_gate), m_context{m_link, m_gate, m_traced, folder, state},
      m_keeper(m_traced, m_gate)
{
    m_link.setStation(m_station);
    m_context.keeper = &m_keeper;
}

QString LoggerLink::portAndDevice(const QString &device) const
{
    // A blank only where a name and a word meet: "COM1（/dev/ttyUSB0）已断开",
    // "/dev/ttyUSB0 已断开".
    if (device.isEmpty() || device == m_portText)
        return m_portText + u' ';
    return QStringLiteral("%1（%2）").arg(m_portText, device);
}

LoggerLink::~LoggerLink()
{
    // Closed through the traced line, as it was opened, while the port beneath it still exists.
    m_traced.close();
}

Result LoggerLink::open(const PortName &port, qint32 baud, qint64 netMarginMs)
{
    m_port.setNetMarginMs(netMarginMs);
    m_portText = port.text();
    if (port.comPort > 0)
        m_port.setCommPort(port.comPort);
    else
        m_port.setDevicePath(port.device);
    // The rate is checked before the port is opened, so a bad one is reported as a usage error and
    // not as a port failure.
    if (!m_port.setSettings(serial::lineSettings(baud)))
        return fail(kUsage, QStringLiteral("波特率 %1 不能用于串口").arg(baud));
    if (!m_traced.open())
        return fail(kPort, (m_port.isTcp() ? QStringLiteral("网络端口无法连接：%1")
                                           : QStringLiteral("串口无法打开：%1"))
                               .arg(m_port.errorString().replace(u'\n', u' ')));
    return {};
}

Read LoggerLink::read(quint8 station, quint8 function, quint16 reg, quint16 count, qint32 waitMs)
{
    return read({station, function, reg, count}, ReplyWait::fixed(waitMs));
}

Read LoggerLink::read(const RegisterRequest &request, const ReplyWait &wait)
{
    // A new Read is NotSent, and the early returns below rely on that.
    Read r;
    auto cycle = m_link.begin();
    if (!cycle || !cycle->portOpen())
        return r;
    cycle->prepare();
    const RegisterReply got = readRegisters(*cycle, request, wait);
    // Looked at again after the wait: when a stop or a closed port ended it, the result stays
    // NotSent and is not blamed on the logger as a missing reply.
    if (m_waiter.stopped() || !cycle->portOpen())
        return r;
    r.received = got.received;
    r.frame = got.frame;
    switch (got.failure) {
    case RegisterReply::Failure::None:
        r.kind = Read::Kind::Answered;
        break;
    case RegisterReply::Failure::Refused:
        r.kind = Read::Kind::Refused;
        break;
    case RegisterReply::Failure::NoReply:
        r.kind = Read::Kind::NoReply;
        break;
    case RegisterReply::Failure::Damaged:
        r.kind = Read::Kind::Damaged;
        break;
    }
    return r;
}

Result LoggerLink::notSent() const
{
    // A stop is tested first, so an interrupted command says so even when its port is closed as
    // well.
    if (m_waiter.stopped())
        return fail(kInterrupted, QStringLiteral("已中断"));
    if (m_port.isTcp())
        return fail(kPort,
                    QStringLiteral("端口 %1 已关闭：%2").arg(m_portText, m_port.errorString()));
    return fail(kPort, QStringLiteral("串口 %1 已关闭").arg(m_portText));
}

Result LoggerLink::failure(const Read &read, const QString &what) const
{
    switch (read.kind) {
    case Read::Kind::Answered:
        return {};
    case Read::Kind::NotSent:
        return notSent();
    case Read::Kind::NoReply:
        return fail(kReply, QStringLiteral("%1：记录仪没有应答").arg(what));
    case Read::Kind::Refused:
        // In a Modbus exception reply the code is the third byte, after the address and the
        // function; a shorter frame shows 0.
        return fail(
            kReply,
            QStringLiteral("%1：记录仪拒绝了请求（异常码 %2）")
                .arg(what, FormatHex(read.frame.size() > 2 ? quint8(read.frame.at(2)) : 0)));
    case Read::Kind::Damaged:
        return fail(kReply, QStringLiteral("%1：应答不完整或校验错误（收到 %2）")
                                .arg(what, shownBytes(read.received)));
    }
    return {};
}

// Rebuilds what was asked from the bytes of the request itself, so callers need not say which
// write failed.
Result LoggerLink::written() const
{
    const WriteAnswer w = m_link.lastWrite();
    const QByteArray request = m_link.lastWriteRequest();
    // An empty request means no write went out. Eight bytes is the length of a single Modbus RTU
    // write with its checksum, and it keeps the indexes up to 5 below within the request.
    if (w.acknowledged() || request.size() < 8)
        return {};
    const quint8 function = quint8(request[1]);
    // Joins two bytes, high one first, into four hex digits: 01 and 2C give "012C".
    const auto word = [&request](int at) {
        return QStringLiteral("%1")
            .arg(uint(quint8(request[at]) << 8 | quint8(request[at + 1])), 4, 16, QLatin1Char('0'))
            .toUpper();
    };
    QString what;
    // Function 05 writes a coil and 10 (hex) a block of registers, whose count is in bytes 4 and
    // 5. Other functions are shown as a register write with their number.
    if (function == 0x05)
        what = QStringLiteral("写线圈 %1（功能码 05）").arg(word(2));
    else if (function == 0x10)
        what = QStringLiteral("写寄存器 %1 起 %2 个（功能码 10）")
                   .arg(word(2))
                   .arg(quint16(quint8(request[4]) << 8 | quint8(request[5])));
    else
        what = QStringLiteral("写寄存器 %1（功能码 %2）").arg(word(2), FormatHex(function));
    switch (w.kind) {
    case WriteAnswer::Kind::Acknowledged:
        return {};
    case WriteAnswer::Kind::Refused:
        return fail(kReply, QStringLiteral("%1被记录仪拒绝：异常码 %2（%3）")
                                .arg(what, FormatHex(w.code), exceptionMeaning(w.code)));
    case WriteAnswer::Kind::NoReply:
        return fail(kReply, QStringLiteral("%1：记录仪没有应答").arg(what));
    case WriteAnswer::Kind::Damaged:
        return fail(kReply, QStringLiteral("%1：应答不是对它的确认").arg(what));
    }
    return {};
}

} // namespace tq::cli
