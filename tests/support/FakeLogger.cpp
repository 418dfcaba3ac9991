/*
 * Simulates a serial port with a logger on its far end, with all timing taken from the caller's
 * clock. write() keeps the frame, obtains an answer from the responder or from model(), applies
 * one fault and queues the result in m_inFlight as pieces stamped with arrival times. readAll()
 * hands over the pieces whose time has come, and nextArrivalAfter() tells a waiter which moment to
 * move the clock to. The port must be open and plugged in before write() has any effect.
 */
#include "FakeLogger.h"

#include "core/link/Crc16.h"

// 65536 bytes cover every address a 16-bit request field can name; unwritten memory reads as FF.
FakeLogger::FakeLogger(const tq::Waiter &clock) : memory(65536, char(0xFF)), m_clock(clock) {}

bool FakeLogger::setCommPort(int n)
{
    if (n < 1 || n > 255)
        return false;
    m_commPort = n;
    return true;
}

bool FakeLogger::setSettings(const QString &settings)
{
    const QStringList parts = settings.split(u',');
    // value(0) yields an empty string when the list is short, so toInt() fails cleanly. Only the
    // baud rate and the number of parts are checked, and a refusal keeps the former settings.
    bool ok = false;
    const int baud = parts.value(0).toInt(&ok);
    if (parts.size() != 4 || !ok || baud <= 0)
        return false;
    m_settings = settings;
    return true;
}

bool FakeLogger::open()
{
    ++opens;
    if (!m_plugged) {
        m_error = QStringLiteral("COM%1: No such file or directory").arg(m_commPort);
        return false;
    }
    // An empty openablePorts list restricts nothing.
    if (failOpen || (!openablePorts.isEmpty() && !openablePorts.contains(m_commPort))) {
        m_error = QStringLiteral("COM%1: %2").arg(m_commPort).arg(openError);
        return false;
    }
    m_open = true;
    // Kept apart from device, so the hang-up text still names the place where the port was opened
    // after plugIn() changes it.
    m_openedAt = device;
    m_error.clear();
    return true;
}

bool FakeLogger::deviceGone(QString *why)
{
    if (!m_open || m_plugged)
        return false;
    if (why)
        *why = QStringLiteral("%1 已挂断").arg(m_openedAt);
    return true;
}

// A quiet loss skips the callback and leaves the port open, so deviceGone() is what reveals it.
void FakeLogger::unplug(bool quietly)
{
    m_plugged = false;
    m_inFlight.clear();
    if (!m_open || quietly)
        return;
    // The callback runs before m_open is cleared, so a handler still finds the port open.
    if (m_loss)
        m_loss(QStringLiteral("Device disappeared from the system"));
    if (closesOnLoss)
        m_open = false;
}

void FakeLogger::plugIn(const QString &at)
{
    m_plugged = true;
    if (!at.isEmpty())
        device = at;
}

void FakeLogger::discardInput()
{
    const qint64 now = m_clock.nowMs();
    // Only bytes already due are dropped. At time 100 a piece stamped 100 goes but one stamped 105
    // stays, and can still turn up in a later exchange.
    m_inFlight.removeIf([now](const Sent &s) { return s.at <= now; });
}

QByteArray FakeLogger::readAll()
{
    QByteArray out;
    if (!m_open)
        return out;
    const qint64 now = m_clock.nowMs();
    for (const Sent &s : std::as_const(m_inFlight)) {
        if (s.at <= now)
            out += s.bytes;
    }
    // Uses the same now as the loop above, so exactly the pieces handed out are removed.
    m_inFlight.removeIf([now](const Sent &s) { return s.at <= now; });
    return out;
}

std::optional<qint64> FakeLogger::nextArrivalAfter(qint64 now) const
{
    std::optional<qint64> next;
    for (const Sent &s : m_inFlight) {
        // Strictly later than now: bytes already due do not count as a coming arrival.
        if (s.at > now && (!next || s.at < *next))
            next = s.at;
    }
    return next;
}

void FakeLogger::inject(const QByteArray &bytes, qint64 at)
{
    m_inFlight.append({bytes, at});
}

QList<QByteArray> FakeLogger::frames() const
{
    QList<QByteArray> out;
    for (const Sent &s : sent)
        out.append(s.bytes);
    return out;
}

QByteArray FakeLogger::withCrc(QByteArray bytes)
{
    tq::appendCrc(bytes);
    return bytes;
}

QByteArray FakeLogger::readReply(quint8 device, quint8 function, const QByteArray &data)
{
    QByteArray r;
    r.append(char(device));
    r.append(char(function));
    r.append(char(data.size()));
    r.append(data);
    return withCrc(r);
}

QByteArray FakeLogger::makeRecord(const QByteArray &bcdTime, const QList<quint16> &values)
{
    QByteArray r("\x5B\x5D", 2);
    r.append(bcdTime.left(6));
    for (quint16 v : values) {
        r.append(char(v >> 8));
        r.append(char(v & 0xFF));
    }
    return r;
}

void FakeLogger::storeRecord(int n, const QByteArray &record)
{
    // Records are numbered from 1 and take 28 bytes: 2 marker, 6 time and ten 2-byte values.
    // Record 3 starts at byte 56.
    const int at = (n - 1) * 28;
    for (int i = 0; i < record.size() && at + i < memory.size(); ++i)
        memory[at + i] = record[i];
}

void FakeLogger::write(const QByteArray &bytes)
{
    if (!m_open || !m_plugged)
        return;
    const qint64 now = m_clock.nowMs();
    sent.append({bytes, now});

    Fault f = fault;
    // Each accepted write uses up one script entry, even if no answer follows; once the script is
    // empty, the standing fault applies.
    if (!script.isEmpty())
        f = script.takeFirst();

    // The model runs before the fault is looked at, so a write request changes coils or registers
    // even when its reply is lost or damaged.
    std::optional<QByteArray> reply = responder ? responder(bytes) : model(bytes);
    if (!reply || f == Fault::Silent)
        return;
    qint64 delay = replyDelayMs;
    switch (f) {
    case Fault::None:
    case Fault::Silent:
        break;
    case Fault::Late:
        delay = lateDelayMs;
        break;
    case Fault::Truncate:
        reply = reply->left(truncateTo);
        break;
    case Fault::CorruptCrc:
        (*reply)[reply->size() - 1] = char(quint8(reply->at(reply->size() - 1)) ^ 0x5A);
        break;
    case Fault::Exception:
        reply = withCrc(QByteArray() + bytes.at(0) + char(quint8(bytes.at(1)) | 0x80) +
                        char(exceptionCode));
        break;
    }
    // A reply may come in pieces, as a line hands bytes over in bursts.
    const int pieces = qMax(1, replyPieces);
    // pieceBytes wins over replyPieces. Otherwise the size is rounded up: 8 bytes in 3 pieces
    // gives 3, 3 and 2.
    const qsizetype step =
        pieceBytes > 0 ? qsizetype(pieceBytes) : (reply->size() + pieces - 1) / pieces;
    // With oneAtATime a reply waits for the last piece of the one before: at time 100, with
    // sending until 130 and a delay of 20, it starts at 150, not 120.
    const qint64 start = (oneAtATime ? qMax(now, m_sendingUntil) : now) + delay;
    for (int k = 0; k * step < reply->size(); ++k) {
        m_inFlight.append({reply->mid(k * step, step), start + k * pieceGapMs});
        m_sendingUntil = start + k * pieceGapMs;
    }
}

std::optional<QByteArray> FakeLogger::model(const QByteArray &req)
{
    if (req.size() < 8 || !tq::crcMatches(req))
        return std::nullopt;
    const quint8 dev = quint8(req[0]);
    // The reply repeats whichever of the two accepted addresses was asked for.
    if (dev != address && dev != 250)
        return std::nullopt;
    const quint8 fn = quint8(req[1]);
    const quint16 a = quint16(quint8(req[2]) << 8 | quint8(req[3]));
    const quint16 n = quint16(quint8(req[4]) << 8 | quint8(req[5]));
    switch (fn) {
    case 3: {
        QByteArray data;
        for (int i = 0; i < n; ++i) {
            const quint16 v = holding.value(quint16(a + i), 0);
            data.append(char(v >> 8));
            data.append(char(v & 0xFF));
        }
        return readReply(dev, 3, data);
    }
    case 4: {
        QByteArray data;
        // The address counts bytes but n counts 2-byte words: address 28 with n = 14 returns bytes
        // 28 to 55, which is record 2.
        for (int i = 0; i < 2 * n; ++i)
            data.append(a + i < memory.size() ? memory[a + i] : char(0xFF));
        return readReply(dev, 4, data);
    }
    case 5:
        coils[a] = (n == 0xFF00);
        return req.left(8);
    case 6:
        holding[a] = n;
        return req.left(8);
    case 16: {
        // Values start at byte 7, after the byte count, and the bound keeps the two CRC bytes from
        // being stored as data when n claims too much.
        for (int i = 0; i < n && 7 + 2 * i + 1 < req.size() - 2; ++i)
            holding[quint16(a + i)] = quint16(quint8(req[7 + 2 * i]) << 8 | quint8(req[8 + 2 * i]));
        return withCrc(req.left(6));
    }
    default:
        return withCrc(QByteArray() + char(dev) + char(fn | 0x80) + char(0x01));
    }
}
