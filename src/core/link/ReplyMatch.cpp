/*
 * Finds the bytes that answer a Modbus RTU request and judges what they say. For reads,
 * ReplyShape::ofRead derives from the request what a reply must look like, frameAt tests one
 * position against it and findAnswer scans the whole reception. Writes take their own path in
 * judgeWrite, which builds the expected acknowledgement and searches for it. No state is kept
 * between calls.
 */
#include "core/link/ReplyMatch.h"

#include "core/link/Crc16.h"

#include <QList>

namespace tq {

namespace {

constexpr int kExceptionBytes = 5; // station, function | 0x80, code, CRC
constexpr int kReadOverhead = 5;   // station, function, byte count, CRC

bool crcAt(const QByteArray &bytes, qsizetype at, qsizetype length)
{
    // fromRawData makes no copy, so the slice is valid just as long as bytes is, and the caller
    // must have checked that the range lies inside it.
    return crcMatches(QByteArray::fromRawData(bytes.constData() + at, length));
}

// The length of a frame that fits shape starting at at, or 0.
qsizetype frameAt(const QByteArray &bytes, qsizetype at, const ReplyShape &shape)
{
    const qsizetype left = bytes.size() - at;
    // Five bytes is the shortest frame of either kind, which also makes the reads of bytes at + 1
    // and at + 2 below stay in range.
    if (left < kExceptionBytes || quint8(bytes[at]) != shape.station)
        return 0;
    const quint8 function = quint8(bytes[at + 1]);
    // For a function that already has the top bit, function | 0x80 is the function itself, and a
    // reply could not be told from an exception.
    if (function == (shape.function | 0x80) && shape.function < 0x80)
        return crcAt(bytes, at, kExceptionBytes) ? kExceptionBytes : 0;
    if (function != shape.function)
        return 0;
    const int count = quint8(bytes[at + 2]);
    if (shape.dataBytes >= 0 && count != shape.dataBytes)
        return 0;
    // A reply with two registers announces 4 data bytes and is 9 bytes long.
    const qsizetype length = kReadOverhead + count;
    if (left < length || !crcAt(bytes, at, length))
        return 0;
    return length;
}

} // namespace

std::optional<ReplyShape> ReplyShape::ofRead(const QByteArray &request)
{
    if (request.size() < 6)
        return std::nullopt;
    const quint8 function = quint8(request[1]);
    const int count = quint8(request[4]) << 8 | quint8(request[5]);
    // The -1 stays for other functions. Ten coils need (10 + 7) / 8 = 2 bytes, ten registers 20.
    // The cap of 256 below can equal no one-byte count, so such a request is met by an exception
    // reply or by nothing.
    ReplyShape shape{quint8(request[0]), function, -1};
    if (function == 1 || function == 2)
        shape.dataBytes = (count + 7) / 8;
    else if (function == 3 || function == 4)
        shape.dataBytes = 2 * count;
    // A byte count above 255 cannot be announced: no reply fits.
    if (shape.dataBytes > 255)
        shape.dataBytes = 256;
    return shape;
}

bool ReplyShape::fits(const QByteArray &frame) const
{
    // Bytes after the frame make this false, as the length found must be the whole size.
    return !frame.isEmpty() && frameAt(frame, 0, *this) == frame.size();
}

Answer findAnswer(const QByteArray &received, const ReplyShape &shape,
                  const std::optional<ReplyShape> &earlier)
{
    QList<std::pair<qsizetype, qsizetype>> found; // offset, length
    for (qsizetype at = 0; at < received.size();) {
        const qsizetype length = frameAt(received, at, shape);
        if (length > 0) {
            found.append({at, length});
            // A found frame is stepped over whole, so that data inside it is not taken for another
            // frame. Without a match the scan moves one byte, which gets it past noise.
            at += length;
        } else {
            ++at;
        }
    }
    Answer answer;
    if (found.isEmpty())
        return answer;
    const auto [at, length] = found.last();
    answer.frame = received.mid(at, length);
    // With two or more fitting frames the last is taken without this test, because the earlier
    // request's late answer can be one of those before it.
    if (found.size() == 1 && earlier && earlier->fits(answer.frame)) {
        answer.kind = Answer::Kind::Ambiguous;
        return answer;
    }
    // The length alone does not decide: a reply with a byte count of 0 is also 5 bytes long, but
    // lacks the top bit in its function.
    answer.kind = length == kExceptionBytes && quint8(answer.frame[1]) & 0x80
                      ? Answer::Kind::Exception
                      : Answer::Kind::Reply;
    return answer;
}

WriteAnswer judgeWrite(const QByteArray &request, const QByteArray &received)
{
    WriteAnswer w;
    if (received.isEmpty() || request.size() < 8)
        return w;
    // For functions 5 and 6 this rebuilds the request itself; for 16 it drops the data and needs a
    // CRC of its own. The search covers the whole reception, so noise around the acknowledgement
    // does no harm.
    QByteArray ack = request.left(6);
    appendCrc(ack);
    if (received.contains(ack)) {
        w.kind = WriteAnswer::Kind::Acknowledged;
        return w;
    }
    // A refusal of function 0x10 comes back as 0x90. It is looked for after the acknowledgement,
    // which wins if both are there.
    const quint8 refused = quint8(request[1]) | 0x80;
    for (qsizetype at = 0; at + kExceptionBytes <= received.size(); ++at) {
        if (received[at] == request[0] && quint8(received[at + 1]) == refused &&
            crcAt(received, at, kExceptionBytes)) {
            w.kind = WriteAnswer::Kind::Refused;
            w.code = quint8(received[at + 2]);
            return w;
        }
    }
    w.kind = WriteAnswer::Kind::Damaged;
    return w;
}

QString exceptionMeaning(quint8 code)
{
    switch (code) {
    case 0x01:
        return QStringLiteral("非法功能");
    case 0x02:
        return QStringLiteral("非法数据地址");
    case 0x03:
        return QStringLiteral("非法数据值");
    case 0x04:
        return QStringLiteral("设备故障");
    case 0x05:
        return QStringLiteral("已确认，处理中");
    case 0x06:
        return QStringLiteral("设备忙");
    default:
        return QStringLiteral("未知");
    }
}

} // namespace tq
