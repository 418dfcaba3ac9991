/*
 * Plays the logger on a pseudo-terminal or over TCP in one poll() loop. open() must succeed before
 * run(): it sets up the line and a libmodbus context that writes into a pipe. run() feeds incoming
 * bytes to a framer per client, and handle() has each finished frame answered from the model. The
 * reply is read back from the pipe and leaves at once, later through m_pending, or in pieces
 * through m_outgoing. While m_outgoing is set, no further request is read or handled.
 */
#include "SimServer.h"

#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

namespace tq::sim {

namespace {

// A paced reply goes out in pieces this far apart (or one byte's time, when
// that is longer), much as a serial driver hands over what its buffer holds.
constexpr qint64 kChunkMs = 10;
constexpr qint64 kBitsPerByte = 10; // start, 8 data, stop

// Modbus sends the high byte first: 01 F4 is 500. The caller must make sure that at + 1 lies
// within b.
quint16 be16(const QByteArray &b, int at)
{
    return quint16(quint8(b.at(at)) << 8 | quint8(b.at(at + 1)));
}

speed_t speedOf(int baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return 0; // 14400 has no terminal speed; a pseudo-terminal ignores it anyway
    }
}

// Adds to the flags already set. Without O_NONBLOCK the loops that read until nothing is left
// would hang; FD_CLOEXEC keeps the descriptor out of programs started with exec.
void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

// A mapping that covers exactly the request's range, so that libmodbus
// builds the reply (or the echo of a write) from the values given here.
struct Mapping {
    // Stays null where answer() returns an exception before building a mapping;
    // modbus_mapping_free() accepts that.
    modbus_mapping_t *m = nullptr;
    ~Mapping() { modbus_mapping_free(m); }
};

} // namespace

SimServer::SimServer(const SimOptions &options) : m_options(options), m_model(options.logger, 0)
{
    m_clock.start(); // the model's time 0
}

SimServer::~SimServer()
{
    if (m_ctx)
        modbus_free(m_ctx); // the capture pipe is ours to close
    // On a pseudo-terminal the client is the master itself. The loop below closes it, and a
    // descriptor must not be closed twice.
    for (const Client &c : std::as_const(m_clients)) {
        if (c.fd != m_master)
            ::close(c.fd);
    }
    for (int fd : {m_capture[0], m_capture[1], m_master, m_slave, m_listen}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool SimServer::open(QString *error)
{
    // Comes first because it sets m_path, which modbus_new_rtu() needs below.
    if (m_options.tcpPort >= 0 ? !openTcp(error) : !openPty(error))
        return false;
    // Non-blocking, so that takeOutput() returns once the pipe is empty instead of waiting for
    // more.
    if (pipe2(m_capture, O_NONBLOCK | O_CLOEXEC) != 0) {
        *error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Only the framing of the replies is libmodbus's: the context never
    // opens a device of its own, and writes into the capture pipe.
    const LineSettings &line = m_options.line;
    m_ctx = modbus_new_rtu(m_path.toLocal8Bit().constData(), line.baud, line.parity, line.dataBits,
                           line.stopBits);
    if (!m_ctx) {
        *error =
            QStringLiteral("libmodbus: %1").arg(QString::fromLocal8Bit(modbus_strerror(errno)));
        return false;
    }
    // From here on libmodbus takes the pipe's write end for its serial port.
    modbus_set_socket(m_ctx, m_capture[1]);
    // libmodbus sleeps one response timeout before some exception replies.
    modbus_set_response_timeout(m_ctx, 0, 1000);
    return true;
}

bool SimServer::openTcp(QString *error)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets a restarted simulator bind its port while old connections still linger in
    // TIME_WAIT.
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(m_options.tcpPort));
    socklen_t size = sizeof address;
    // The chain stops at the first failure, which errno then describes. getsockname() comes last
    // and overwrites address with the port really bound, which for port 0 is the one the kernel
    // picked.
    if (m_listen < 0 || ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 8) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
        *error = QStringLiteral("TCP port %1 on 127.0.0.1: %2")
                     .arg(m_options.tcpPort)
                     .arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_path = QStringLiteral("tcp://127.0.0.1:%1").arg(ntohs(address.sin_port));
    return true;
}

bool SimServer::openPty(QString *error)
{
    if (openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0) {
        *error = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    char name[PATH_MAX] = {};
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        *error = QStringLiteral("ptsname: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_path = QString::fromLocal8Bit(name);

    const LineSettings &line = m_options.line;
    termios t{};
    tcgetattr(m_slave, &t);
    // Raw mode stops the terminal from echoing or translating bytes, which would spoil binary
    // frames. It also resets the size and parity bits, so the line settings have to be applied
    // after it.
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= line.dataBits == 7 ? CS7 : CS8;
    if (line.parity != 'N')
        t.c_cflag |= PARENB | (line.parity == 'O' ? PARODD : 0);
    if (line.stopBits == 2)
        t.c_cflag |= CSTOPB;
    // Skipped for 0, because that value is B0, which asks a terminal to hang up.
    if (const speed_t s = speedOf(line.baud))
        cfsetspeed(&t, s);
    tcsetattr(m_slave, TCSANOW, &t);
    setNonBlocking(m_master);
    setNonBlocking(m_slave);

    // Nothing that was on the line before we answer belongs to a request.
    tcflush(m_slave, TCIOFLUSH);
    tcflush(m_master, TCIOFLUSH);
    char junk[256];
    // Ends because the master was made non-blocking above, so the order matters.
    while (::read(m_master, junk, sizeof junk) > 0) {
    }
    // The one client of a pseudo-terminal; it stays for good, as readLine() does not report it as
    // ended.
    m_clients.append(Client{m_master, {}});
    return true;
}

// One round waits, reads, brings the model up to date, handles the finished frames and sends what
// is due. Returns 0 once a signal arrives on signalFd and 1 if poll() fails.
int SimServer::run(int signalFd)
{
    for (;;) {
        const qint64 t = now();
        // While a paced reply is prepared or going out the line is not read:
        // the logger serves one request at a time, and the next one waits
        // in the line's buffer (or its connection's) until the reply's last
        // byte is out.
        QList<pollfd> fds{{signalFd, POLLIN, 0}, {m_listen, POLLIN, 0}};
        // Client i sits at fds[i + 2], behind the signal and the listener. Muted clients keep
        // their place with -1, which poll() ignores.
        for (const Client &c : std::as_const(m_clients))
            fds.append({m_outgoing ? -1 : c.fd, POLLIN, 0});
        const int r = ::poll(fds.data(), nfds_t(fds.size()), pollTimeout(t));
        // After EINTR r is negative, so the tests for r > 0 skip the descriptors, but the round
        // still sends what is due.
        if (r < 0 && errno != EINTR) {
            std::perror("tq8860m-sim: poll");
            return 1;
        }
        if (r > 0 && (fds[0].revents & POLLIN)) {
            signalfd_siginfo info;
            if (::read(signalFd, &info, sizeof info) == sizeof info)
                log(strsignal(int(info.ssi_signo)));
            return 0;
        }
        // Ended clients are only noted in the loop: removing one there would shift the others
        // against their entries in fds.
        QList<int> over;
        for (qsizetype i = 0; r > 0 && i < m_clients.size(); ++i) {
            if ((fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) && !readLine(m_clients[i]))
                over.append(m_clients[i].fd);
        }
        for (int fd : std::as_const(over))
            dropClient(fd);
        // New clients are added after the loop over fds, which has no entries for them.
        if (r > 0 && (fds[1].revents & POLLIN))
            accept();

        // poll() may have slept since t was taken, so silence and due times are judged by a new
        // reading.
        const qint64 n = now();
        m_model.advance(n);
        // Connections take turns, a frame at a time, as requests on one
        // line would.
        for (bool more = true; more && !m_outgoing;) {
            // A frame sets this again, so the outer loop ends after a pass in which no client had
            // one. A paced reply ends both loops, and further frames wait in their framers.
            more = false;
            for (qsizetype i = 0; i < m_clients.size() && !m_outgoing; ++i) {
                if (const auto frame = m_clients[i].framer.next(n)) {
                    handle(*frame, m_clients[i].fd);
                    more = true;
                }
            }
        }
        sendDue(n);
        sendPaced(n);
    }
}

// Looks for the earliest time at which run() has something to do even if no byte arrives. Negative
// times mean nothing is expected; if there is no other, the result is -1 and poll() waits without
// limit.
int SimServer::pollTimeout(qint64 nowMs) const
{
    qint64 next = -1;
    auto consider = [&](qint64 at) {
        if (at >= 0 && (next < 0 || at < next))
            next = at;
    };
    consider(m_model.nextEventMs());
    if (m_outgoing)
        consider(m_outgoing->nextMs); // the framer waits until the reply is out
    else
        for (const Client &c : m_clients)
            consider(c.framer.deadlineMs());
    for (const Pending &p : m_pending)
        consider(p.dueMs);
    if (next < 0)
        return -1;
    // The extra millisecond makes poll() return after the target, not on its edge: 1050 seen at
    // 1000 gives 51. A time already past gives 0, and the cap of a minute keeps the result within
    // an int.
    return int(std::clamp<qint64>(next - nowMs + 1, 0, 60000));
}

void SimServer::accept()
{
    // The listener is non-blocking, so the loop takes in the waiting connections and stops when
    // accept4() has no more.
    for (;;) {
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // A serial server hands on each piece of the line as it comes. Left
        // to Nagle's rule, a piece would wait for the peer's delayed
        // acknowledgement of the one before: some 40 ms a reply.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        log("connection opened");
        m_clients.append(Client{fd, {}});
    }
}

// Whatever names the descriptor goes before it is closed. The system hands out freed numbers
// again, so a reply left in m_pending could reach a later connection.
void SimServer::dropClient(int fd)
{
    log("connection closed");
    m_pending.removeIf([fd](const Pending &p) { return p.fd == fd; });
    if (m_outgoing && m_outgoing->fd == fd)
        m_outgoing.reset();
    m_clients.removeIf([fd](const Client &c) { return c.fd == fd; });
    ::close(fd);
}

// Reads until the descriptor is empty. Returns false when a TCP connection has ended, upon which
// run() drops it.
bool SimServer::readLine(Client &client)
{
    char buf[512];
    for (;;) {
        const ssize_t got = ::read(client.fd, buf, sizeof buf);
        if (got > 0) {
            // Stamped at the moment of reading, because the framer measures the silence from its
            // last bytes.
            client.framer.feed(QByteArray(buf, int(got)), now());
            continue;
        }
        if (client.fd == m_master) {
            if (got < 0 && errno == EIO)
                ::usleep(10000); // no one on the line: do not spin
            return true;
        }
        // A connection's end: its peer closed it, or it broke.
        return got < 0 && (errno == EAGAIN || errno == EINTR);
    }
}

// Counts as it decides, so it must be called once a request. Requests of another function do not
// count as qualifying. With every = 3 and limit = 2, qualifying requests 3 and 6 are faulted and
// number 9 is answered well.
FaultKind SimServer::faultFor(quint8 function)
{
    const FaultPlan &f = m_options.faults;
    if (f.kind == FaultKind::None || (f.function >= 0 && f.function != function))
        return FaultKind::None;
    ++m_qualifying;
    if (m_qualifying % f.every != 0 || (f.limit >= 0 && m_faulted >= f.limit))
        return FaultKind::None;
    ++m_faulted;
    return f.kind;
}

// Takes a frame with a good CRC through to its reply. Requests for other addresses leave before
// they are logged or counted, so they use up neither --die-after nor the fault counts.
void SimServer::handle(const QByteArray &frame, int fd)
{
    const quint8 id = quint8(frame.at(0));
    const bool broadcast = id == 0;
    if (m_dead || (!broadcast && !m_model.answersTo(id)))
        return;
    log("<-", frame);
    ++m_requests;
    // With --die-after 2 the third request is the first over the limit; m_dead then silences all
    // later ones.
    if (m_options.faults.dieAfter >= 0 && m_requests > m_options.faults.dieAfter) {
        m_dead = true;
        log("line dead: no more replies");
        return;
    }

    const qint64 t = now();
    m_model.advance(t);
    const FaultKind fault = faultFor(quint8(frame.at(1)));
    // Leaves before answer(), so the model does not see the request. The exception fault below
    // skips answer() for the same reason.
    if (fault == FaultKind::Silent) {
        log("fault: request lost");
        return;
    }
    QByteArray out =
        fault == FaultKind::Exception ? exceptionReply(frame, kDeviceFailure) : answer(frame, t);
    // Tested after answer(), because a broadcast write has to take effect although no reply goes
    // out.
    if (broadcast || out.isEmpty())
        return;
    const bool paced = m_options.pacing.baud > 0;
    switch (fault) {
    case FaultKind::Late:
        log("fault: reply held back");
        // A paced reply blocks the line from now until its last byte. An unpaced one waits in
        // m_pending, and other requests are served meanwhile.
        if (paced)
            startPaced(fd, out, t + m_options.faults.lateMs);
        else
            m_pending.append({t + m_options.faults.lateMs, out, fd});
        return;
    case FaultKind::Truncate:
        // An 8-byte reply is cut to 4 bytes; at least one byte is left.
        out.truncate(std::max<qsizetype>(1, out.size() / 2));
        break;
    case FaultKind::Crc:
        // XOR with a value other than zero must change the byte, so the CRC cannot come out right
        // by chance.
        out[out.size() - 1] = char(quint8(out.at(out.size() - 1)) ^ 0xA5);
        break;
    default:
        break;
    }
    if (paced)
        startPaced(fd, out, t + m_options.pacing.answerMs);
    else
        send(fd, out);
}

// Checks the request, applies it to the model and lets libmodbus frame the result. In the write
// cases the check comes first, so a refused request never reaches setCoil() or write().
QByteArray SimServer::answer(const QByteArray &f, qint64 nowMs)
{
    const quint8 function = quint8(f.at(1));
    const quint16 address = be16(f, 2);
    // A count for reads and for function 16, but the value itself for functions 5 and 6.
    const quint16 n = be16(f, 4);
    Mapping map;

    switch (function) {
    case MODBUS_FC_READ_COILS:
        if (n < 1 || n > MODBUS_MAX_READ_BITS)
            return exceptionReply(f, kIllegalValue);
        // The sum is an int and cannot wrap: address 65535 with n = 2 gives 65537, not 1.
        if (address + n > LoggerModel::kCoilCount)
            return exceptionReply(f, kIllegalAddress);
        map.m = modbus_mapping_new_start_address(address, n, 0, 0, 0, 0, 0, 0); // coils read off
        return reply(f, map.m);
    case MODBUS_FC_READ_HOLDING_REGISTERS: {
        if (n < 1 || n > MODBUS_MAX_READ_REGISTERS)
            return exceptionReply(f, kIllegalValue);
        if (address + n > LoggerModel::kHoldingCount)
            return exceptionReply(f, kIllegalAddress);
        const QList<quint16> values = m_model.holding(address, n, nowMs);
        map.m = modbus_mapping_new_start_address(0, 0, 0, 0, address, n, 0, 0);
        std::copy(values.begin(), values.end(), map.m->tab_registers);
        return reply(f, map.m);
    }
    case MODBUS_FC_READ_INPUT_REGISTERS: {
        // The register address is a byte address in the record memory.
        if (n < 1 || n > MODBUS_MAX_READ_REGISTERS)
            return exceptionReply(f, kIllegalValue);
        // The whole 16-bit range of addresses goes to the model, without an address check. The
        // copy below follows the length of the list, so memoryWords() must not return more than n
        // values.
        const QList<quint16> values = m_model.memoryWords(address, n);
        map.m = modbus_mapping_new_start_address(0, 0, 0, 0, 0, 0, address, n);
        std::copy(values.begin(), values.end(), map.m->tab_input_registers);
        return reply(f, map.m);
    }
    case MODBUS_FC_WRITE_SINGLE_COIL: {
        if (n != 0xFF00 && n != 0x0000)
            return exceptionReply(f, kIllegalValue);
        // The result is 0 if the write is allowed, otherwise the exception code to send.
        if (const int code = m_model.checkCoil(address, n == 0xFF00))
            return exceptionReply(f, code);
        m_model.setCoil(address, n == 0xFF00, nowMs);
        // libmodbus stores the value in the mapping and echoes the request, so one coil at this
        // address is enough.
        map.m = modbus_mapping_new_start_address(address, 1, 0, 0, 0, 0, 0, 0);
        return reply(f, map.m);
    }
    case MODBUS_FC_WRITE_SINGLE_REGISTER: {
        const QList<quint16> values{n};
        if (const int code = m_model.checkWrite(address, values))
            return exceptionReply(f, code);
        m_model.write(address, values, nowMs);
        map.m = modbus_mapping_new_start_address(0, 0, 0, 0, address, 1, 0, 0);
        return reply(f, map.m);
    }
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS: {
        // Three registers need a byte count of 6. The framer took the frame's length from the same
        // byte, so the match also keeps the loop below inside the frame. A range may end exactly
        // at register FFFF.
        if (n < 1 || n > MODBUS_MAX_WRITE_REGISTERS || quint8(f.at(6)) != 2 * n ||
            address + n > 0x10000)
            return exceptionReply(f, kIllegalValue);
        QList<quint16> values;
        for (int i = 0; i < n; ++i)
            values.append(be16(f, 7 + 2 * i));
        if (const int code = m_model.checkWrite(address, values))
            return exceptionReply(f, code);
        m_model.write(address, values, nowMs);
        map.m = modbus_mapping_new_start_address(0, 0, 0, 0, address, n, 0, 0);
        return reply(f, map.m);
    }
    default:
        return exceptionReply(f, kIllegalFunction);
    }
}

QByteArray SimServer::reply(const QByteArray &frame, modbus_mapping_t *mapping)
{
    if (!mapping)
        return exceptionReply(frame, kDeviceFailure);
    modbus_reply(m_ctx, reinterpret_cast<const uint8_t *>(frame.constData()), int(frame.size()),
                 mapping);
    return takeOutput();
}

// The reply carries the function code with its top bit set, then the exception code: function 03
// refused with code 2 gives 83 02.
QByteArray SimServer::exceptionReply(const QByteArray &frame, int code)
{
    modbus_reply_exception(m_ctx, reinterpret_cast<const uint8_t *>(frame.constData()),
                           unsigned(code));
    return takeOutput();
}

// Must follow each call that lets libmodbus write, or two replies would run together in the pipe.
// If nothing was written the result is empty, and handle() sends nothing.
QByteArray SimServer::takeOutput()
{
    QByteArray out;
    char buf[512];
    ssize_t got;
    while ((got = ::read(m_capture[0], buf, sizeof buf)) > 0)
        out.append(buf, int(got));
    return out;
}

// Writes all bytes or returns false. A full buffer ends the attempt at once instead of blocking
// the loop; bytes already written stay written.
bool SimServer::writeLine(int fd, const char *data, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size_t(size - done));
        if (put > 0)
            done += put;
        else if (put < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

void SimServer::send(int fd, const QByteArray &bytes)
{
    log("->", bytes);
    if (!writeLine(fd, bytes.constData(), bytes.size()))
        log("line full: reply dropped");
}

// The time at which that many bytes have passed. At 9600 baud one byte takes 1.04 ms and counts as
// 2, and 205 bytes take 213.5 ms and count as 214.
qint64 SimServer::arrivalMs(const Outgoing &out, qsizetype bytes) const
{
    // Rounded up: a byte is never handed over before its stop bit has passed.
    const qint64 baud = m_options.pacing.baud;
    return out.startMs + (qint64(bytes) * kBitsPerByte * 1000 + baud - 1) / baud;
}

// The first piece is due after one chunk, or sooner if the whole reply is through by then, but not
// before its first byte is. At 9600 baud 8 bytes go out together after 9 ms; at 300 baud the first
// byte alone takes 34 ms. bytes must not be empty.
void SimServer::startPaced(int fd, const QByteArray &bytes, qint64 startMs)
{
    Outgoing out{fd, bytes, startMs};
    out.nextMs =
        std::max(arrivalMs(out, 1), std::min(startMs + kChunkMs, arrivalMs(out, bytes.size())));
    m_outgoing = out;
}

void SimServer::sendPaced(qint64 nowMs)
{
    if (!m_outgoing || nowMs < m_outgoing->nextMs)
        return;
    Outgoing &out = *m_outgoing;
    const qint64 bitsMs = (nowMs - out.startMs) * m_options.pacing.baud;
    // 10 ms at 9600 baud make 96000, and divided by 10000 that is 9 whole bytes; the tenth is
    // still on its way. As nextMs is not before the next byte's end, at least one new byte is due
    // here.
    const qsizetype due = std::min<qsizetype>(out.bytes.size(), bitsMs / (kBitsPerByte * 1000));
    // The whole reply is logged once, with its first piece.
    if (out.sent == 0)
        log("->", out.bytes);
    if (!writeLine(out.fd, out.bytes.constData() + out.sent, due - out.sent)) {
        log("line full: reply dropped");
        // Destroys the object that out refers to, so out must not be used after this.
        m_outgoing.reset();
        return;
    }
    out.sent = due;
    if (out.sent == out.bytes.size()) {
        m_outgoing.reset(); // the line is read again
        return;
    }
    // The next piece one chunk on, the last one exactly when it is due.
    out.nextMs = std::max(arrivalMs(out, out.sent + 1),
                          std::min(nowMs + kChunkMs, arrivalMs(out, out.bytes.size())));
}

void SimServer::sendDue(qint64 nowMs)
{
    // takeAt() moves the next entry to index i, so i advances only if nothing was taken.
    for (qsizetype i = 0; i < m_pending.size();) {
        if (m_pending[i].dueMs <= nowMs) {
            const Pending due = m_pending.takeAt(i);
            send(due.fd, due.bytes);
        } else {
            ++i;
        }
    }
}

void SimServer::log(const char *what, const QByteArray &bytes) const
{
    if (!m_options.verbose)
        return;
    std::fprintf(stderr, "[%8lld ms] %s", static_cast<long long>(now()), what);
    // Without the cast to quint8, a negative char such as 80 would print as FFFFFF80.
    for (char c : bytes)
        std::fprintf(stderr, " %02X", unsigned(quint8(c)));
    std::fputc('\n', stderr);
}

} // namespace tq::sim
