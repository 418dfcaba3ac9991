/*
 * Converts times between the logger's replies, text and QDateTime. A reply is first made into text
 * and the moment is then parsed from that same text, so the two cannot disagree. Times given as
 * text go through the same format, with the range of years checked as well.
 */
#include "cli/LoggerTime.h"

#include "core/device/DeviceReplies.h"

#include <QMap>

namespace tq::cli {

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

LoggerTime LoggerTime::fromReply(const QByteArray &reply, bool withWeekday)
{
    using namespace device;
    QMap<ClockBox, QString> box;
    // Padding turns "5" into "05", which the fixed-width format needs.
    for (const auto &[which, text] : clockBoxTexts(reply, withWeekday))
        box.insert(which, text.rightJustified(2, u'0'));
    LoggerTime t;
    t.text =
        QStringLiteral("20%1-%2-%3 %4:%5:%6")
            .arg(box.value(Year, QStringLiteral("??")), box.value(Month, QStringLiteral("??")),
                 box.value(Day, QStringLiteral("??")), box.value(Hour, QStringLiteral("??")),
                 box.value(Minute, QStringLiteral("??")), box.value(Second, QStringLiteral("??")));
    const QDateTime at = QDateTime::fromString(t.text, kFormat);
    if (at.isValid())
        t.at = at;
    // A missing weekday converts to 0, for which weekdayName() gives an empty string.
    if (withWeekday)
        t.weekday = box.value(Weekday).toInt();
    return t;
}

std::optional<QDateTime> LoggerTime::parse(const QString &text)
{
    const QDateTime at = QDateTime::fromString(text.trimmed(), kFormat);
    if (!at.isValid() || at.date().year() < 2000 || at.date().year() > 2099)
        return std::nullopt;
    return at;
}

QString LoggerTime::format(const QDateTime &at)
{
    return at.toString(kFormat);
}

QString LoggerTime::weekdayName(int weekday)
{
    static const char16_t *const kNames[] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                             u"星期四", u"星期五", u"星期六"};
    if (weekday < 1 || weekday > 7)
        return {};
    return QString::fromUtf16(kNames[weekday - 1]);
}

} // namespace tq::cli
