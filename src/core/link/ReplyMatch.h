#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// Which bytes on the line answer a request. Modbus RTU carries no
// transaction number, so a reply is known by what the request fixes: the
// station asked, the function asked (or its exception, function | 0x80),
// the byte count, and a good CRC. Anything else that came (a late answer to
// an earlier request, another station's frame, noise) is skipped.
namespace tq {

// The reply a read request calls for.
struct ReplyShape {
    quint8 station = 0;
    quint8 function = 0;
    int dataBytes = -1; // the byte count; -1 when the request does not fix it

    // The shape of the reply to an 8-byte read request: functions 1 and 2
    // give one bit per coil or input, 3 and 4 two bytes per register; for
    // any other code the byte count is whatever the reply announces.
    static std::optional<ReplyShape> ofRead(const QByteArray &request);

    // True when the whole of frame is such a reply, or its exception reply.
    bool fits(const QByteArray &frame) const;
    bool operator==(const ReplyShape &) const = default;
};

struct Answer {
    enum class Kind {
        None,      // no whole frame answers the request
        Reply,     // frame is the reply
        Exception, // frame is the logger's refusal (5 bytes)
        Ambiguous, // the only frame that fits would fit an earlier request too
    };
    Kind kind = Kind::None;
    QByteArray frame;
};

// The answer to a request among the bytes received after it. Frames that fit
// are found anywhere in received; when several do, the last one is taken: a
// logger answers one request after another, so a late answer to an earlier
// request comes before the answer to this one.
//
// earlier is the reply shape of another request, sent just before this one,
// that got no answer: its late answer may still come now. When the only frame
// that came fits both, nobody can tell whose answer it is, and it is not
// taken.
Answer findAnswer(const QByteArray &received, const ReplyShape &shape,
                  const std::optional<ReplyShape> &earlier = std::nullopt);

// What came after a write request (function 5, 6 or 16): its acknowledgement
// (the request itself for 5 and 6, its first six bytes for 16), the logger's
// refusal, nothing, or bytes that are neither.
struct WriteAnswer {
    enum class Kind { Acknowledged, Refused, NoReply, Damaged };
    Kind kind = Kind::NoReply;
    quint8 code = 0; // the exception code of a refusal
    bool acknowledged() const { return kind == Kind::Acknowledged; }
};
WriteAnswer judgeWrite(const QByteArray &request, const QByteArray &received);

// What an exception code means: "非法数据地址" for 02; "未知" for a code the
// protocol does not name.
QString exceptionMeaning(quint8 code);

} // namespace tq
