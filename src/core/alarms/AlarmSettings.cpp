/*
 * Turns the alarm limits into lines of text and back, and guards what may be stored. Reading goes
 * from raw bytes through line splitting, decoding and word parsing to set and setCommDelay, so a
 * file passes the same checks as values set from code. Writing takes the other direction through
 * settingsText, in the words the parser accepts. A failure travels up as false or an empty
 * optional with its reason in an optional string, and fromBytes puts the file name and line number
 * in front of it.
 */
#include "core/alarms/AlarmSettings.h"

#include "core/files/TextFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace tq::alarms {

namespace {
const QString kCommItem = QStringLiteral("comm");
const QString kLow = QStringLiteral("low");
const QString kHigh = QStringLiteral("high");
const QString kDelay = QStringLiteral("delay");

// Lets callers pass null when they need no reason. On success the string stays as it was, so only
// a failure gives it meaning.
void setWhy(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

QString delayRangeText()
{
    return QStringLiteral("1 到 %1 的整数").arg(kMaxDelay);
}

// The one range check for both kinds of delay, used by the parser and by the setters; 0 is
// refused.
bool delayUsable(int delay)
{
    return delay >= 1 && delay <= kMaxDelay;
}

// A delay as a person writes it: decimal digits only.
std::optional<int> parseDelay(const QString &text)
{
    // Nine digits at most keep the number within an int, as 999999999 is below 2147483647. Signs
    // are refused, while leading zeros pass: "007" gives 7.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int n = text.toInt();
    return delayUsable(n) ? std::optional<int>(n) : std::nullopt;
}

// The file's own rule for a limit, so that what is set can be written and
// read back.
bool limitUsable(double limit, QString *why)
{
    // NaN and infinity must go first, since the rounding test below would let a NaN through: its
    // comparison is false.
    if (!std::isfinite(limit) || std::abs(limit) > kLimitRange) {
        setWhy(why, QStringLiteral("限值 %1 超出范围（%2 到 %3）")
                        .arg(limit)
                        .arg(limitText(-kLimitRange), limitText(kLimitRange)));
        return false;
    }
    // Most hundredths have no exact double, so the test needs a tolerance: 23.45 times 100 lies
    // within a tiny error of 2345 and passes, while 23.455 gives about 2345.5, half a step off,
    // and is refused.
    if (std::abs(limit * 100 - std::round(limit * 100)) > 1e-6) {
        setWhy(why, QStringLiteral("限值 %1 最多两位小数").arg(limit));
        return false;
    }
    return true;
}

QString lineCause(const QString &fileName, qsizetype line, const QString &detail)
{
    return QStringLiteral("%1 第%2行：%3").arg(fileName, QString::number(line), detail);
}

// The settings after the item's name: "key=value" words, each key once.
// Nothing, with *why, when a word is not one of the keys allowed.
std::optional<ValueLimits> parseSettings(const QStringList &words, bool limitsAllowed, QString *why)
{
    ValueLimits limits;
    QStringList seen;
    const QString keys = limitsAllowed ? QStringLiteral("low、high 或 delay") : kDelay;
    for (const QString &word : words) {
        const qsizetype eq = word.indexOf(u'=');
        // Catches both a word without '=' (-1) and one with nothing before it (0). "low = 2"
        // arrives as three words and fails here at "low".
        if (eq <= 0) {
            setWhy(why,
                   QStringLiteral("“%1”应写成 设置=值（%2），等号两边不留空格").arg(word, keys));
            return std::nullopt;
        }
        // Only the first '=' divides the word; "low=2=3" has the value "2=3", which parseLimit
        // then refuses.
        const QString key = word.left(eq);
        const QString value = word.mid(eq + 1);
        if (key == kDelay || (limitsAllowed && (key == kLow || key == kHigh))) {
            if (seen.contains(key)) {
                setWhy(why, QStringLiteral("%1 写了两次").arg(key));
                return std::nullopt;
            }
            // Noted before the value is looked at, so "low= low=2" also counts as written twice.
            seen.append(key);
        } else {
            setWhy(why, QStringLiteral("未知的设置“%1”（应为 %2）").arg(key, keys));
            return std::nullopt;
        }
        if (key == kDelay) {
            const auto delay = parseDelay(value);
            // Unlike a limit, a delay cannot be left empty: "delay=" fails here.
            if (!delay) {
                setWhy(why, QStringLiteral("delay 的值“%1”应为 %2").arg(value, delayRangeText()));
                return std::nullopt;
            }
            limits.delay = *delay;
            continue;
        }
        // "low=" says as plainly as leaving it out that there is no limit.
        if (value.isEmpty())
            continue;
        QString limitWhy;
        const auto limit = parseLimit(value, &limitWhy);
        if (!limit) {
            setWhy(why, QStringLiteral("%1 的值%2").arg(key, limitWhy));
            return std::nullopt;
        }
        (key == kLow ? limits.low : limits.high) = *limit;
    }
    // Each limit has been checked by itself only; whether low lies above high is left to
    // AlarmSettings::set.
    return limits;
}
} // namespace

// Even indices are temperatures and odd ones humidities, two to a panel: index 3 gives 3 / 2 + 1 =
// 2 and a remainder of 1, so "2#湿度".
QString valueName(int index)
{
    return QString::number(index / 2 + 1) +
           (index % 2 == 0 ? QStringLiteral("#温度") : QStringLiteral("#湿度"));
}

// Compares with the names valueName makes, so reading and writing cannot drift apart. The match is
// exact.
std::optional<int> valueIndex(QStringView name)
{
    for (int i = 0; i < kValueCount; ++i) {
        if (name == valueName(i))
            return i;
    }
    return std::nullopt;
}

std::optional<double> parseLimit(QStringView text, QString *why)
{
    // Takes "5", "5.", ".5" and "-2.50", but no exponent and no words such as "nan". Group 3 holds
    // the decimals after a whole part, group 4 those of a number that starts with the point.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+(\\.([0-9]*))?|\\.([0-9]+))$"));
    const auto m = number.match(text.toString());
    if (!m.hasMatch()) {
        setWhy(why, QStringLiteral("“%1”不是数").arg(text));
        return std::nullopt;
    }
    // At most one of the two groups takes part and the other has length 0, so the sum is the
    // number of decimals. Digits are counted, not their worth: "2.500" is refused.
    if (m.capturedLength(3) + m.capturedLength(4) > 2) {
        setWhy(why, QStringLiteral("“%1”最多两位小数").arg(text));
        return std::nullopt;
    }
    const double v = text.toDouble();
    // Asked as "not within", so that a NaN would fail as well; a number too long for a double
    // becomes infinite and fails too.
    if (!(std::abs(v) <= kLimitRange)) {
        setWhy(why, QStringLiteral("“%1”超出范围（%2 到 %3）")
                        .arg(text, limitText(-kLimitRange), limitText(kLimitRange)));
        return std::nullopt;
    }
    return v;
}

QString limitText(double limit)
{
    // The two fixed decimals make sure there is a point to stop the stripping: 100 becomes
    // "100.00", then "100." and "100", and does not lose its own zeros.
    QString t = QString::number(limit, 'f', 2);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    // A tiny negative number or a negative zero can round to "-0", which is written as plain 0.
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// Every check comes before the assignment, so a refused call leaves the earlier limits in place.
// The index must be in range; that is the caller's duty.
bool AlarmSettings::set(int index, const ValueLimits &limits, QString *why)
{
    Q_ASSERT(index >= 0 && index < kValueCount);
    for (const auto &limit : {limits.low, limits.high}) {
        if (limit && !limitUsable(*limit, why))
            return false;
    }
    if (limits.low && limits.high && *limits.low > *limits.high) {
        setWhy(why, QStringLiteral("下限 %1 高于上限 %2")
                        .arg(limitText(*limits.low), limitText(*limits.high)));
        return false;
    }
    if (!delayUsable(limits.delay)) {
        setWhy(why, QStringLiteral("延时 %1 应为 %2").arg(limits.delay).arg(delayRangeText()));
        return false;
    }
    m_values[index] = limits;
    return true;
}

void AlarmSettings::clear(int index)
{
    // at() throws for an index out of range.
    m_values.at(index) = ValueLimits{};
}

bool AlarmSettings::setCommDelay(int cycles, QString *why)
{
    if (!delayUsable(cycles)) {
        setWhy(why, QStringLiteral("通信中断的延时 %1 应为 %2").arg(cycles).arg(delayRangeText()));
        return false;
    }
    m_commDelay = cycles;
    return true;
}

// The delay is written even when it is the default, so the text is never empty.
QString AlarmSettings::settingsText(const ValueLimits &limits)
{
    QStringList words;
    if (limits.low)
        words << kLow + u'=' + limitText(*limits.low);
    if (limits.high)
        words << kHigh + u'=' + limitText(*limits.high);
    words << kDelay + u'=' + QString::number(limits.delay);
    return words.join(u' ');
}

QByteArray AlarmSettings::bytes() const
{
    // These lines start with '#', so fromBytes skips them on the way back.
    QString text = QStringLiteral(
        "# 实时值的报警限值\n"
        "# 每行一个值：名称 low=下限 high=上限 delay=连续几次读数超限后报警（等号两边不留空格）\n"
        "# 不写 low 或 high 即没有该限值；值等于限值不算超限\n"
        "# comm delay=连续几个周期没有有效回复后报通信中断\n");
    for (int i = 0; i < kValueCount; ++i)
        text += valueName(i) + u' ' + settingsText(m_values[i]) + u'\n';
    text += kCommItem + u' ' + kDelay + u'=' + QString::number(m_commDelay) + u'\n';
    return text.toUtf8();
}

std::optional<AlarmSettings> AlarmSettings::fromBytes(const QByteArray &bytes,
                                                      const QString &fileName, QString *cause)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF")) // a Windows editor's byte-order mark
        data.remove(0, 3);
    // Splitting before decoding cannot cut a character, as the byte 0x0A never occurs inside a
    // longer UTF-8 sequence. Empty input gives one empty line and so the defaults.
    const QList<QByteArray> lines = data.split('\n');

    AlarmSettings settings;
    // 0 stands for "not set yet", which works because line numbers start at 1.
    std::array<qsizetype, kValueCount> setAt{}; // the line that set each value
    qsizetype commAt = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype lineNo = i + 1;
        const auto fail = [&](const QString &detail) {
            setWhy(cause, lineCause(fileName, lineNo, detail));
            return std::nullopt;
        };
        // A fresh decoder for each line keeps an error or a half-read character from reaching the
        // next one.
        QStringDecoder decode(QStringDecoder::Utf8);
        const QString line = decode(lines[i]);
        if (decode.hasError() || line.contains(QChar(0)))
            return fail(QStringLiteral("不是 UTF-8 文本"));
        // Also takes off the carriage return that a CRLF file leaves at the end of each line.
        const QString text = line.trimmed();
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        QStringList words = text.split(blanks, Qt::SkipEmptyParts);
        const QString item = words.takeFirst();
        const auto index = valueIndex(item);
        if (!index && item != kCommItem) {
            return fail(QStringLiteral("“%1”不是值的名称（应为 1#温度、1#湿度 … 5#湿度，或 comm）")
                            .arg(item));
        }
        // A reference, so that the line number stored below lands in the slot of this very item.
        qsizetype &earlier = index ? setAt[*index] : commAt;
        if (earlier != 0)
            return fail(QStringLiteral("%1 已在第%2行设置过").arg(item).arg(earlier));
        earlier = lineNo;

        QString why;
        // A comm line may hold only a delay; low and high are refused there as unknown settings.
        const auto limits = parseSettings(words, index.has_value(), &why);
        if (!limits)
            return fail(why);
        if (index ? !settings.set(*index, *limits, &why)
                  : !settings.setCommDelay(limits->delay, &why))
            return fail(why);
    }
    return settings;
}

std::optional<AlarmSettings> AlarmSettings::readFile(const QString &path, QString *cause)
{
    if (!QFileInfo(path).exists())
        return AlarmSettings{};
    QByteArray bytes;
    // The tq:: is needed: inside the class, the plain name finds this member function and not the
    // free one.
    if (!tq::readFile(path, &bytes, cause))
        return std::nullopt;
    return fromBytes(bytes, path, cause);
}

bool AlarmSettings::writeFile(const QString &path, QString *error) const
{
    return replaceFile(path, bytes(), error);
}

QList<SettingChange> AlarmSettings::changes(const AlarmSettings &before, const AlarmSettings &after)
{
    QList<SettingChange> list;
    for (int i = 0; i < kValueCount; ++i) {
        if (before.m_values[i] != after.m_values[i]) {
            // A limit that was absent simply has no word: giving a value its first lower limit of
            // 2 turns "delay=1" into "low=2 delay=1".
            list.append(
                {valueName(i), settingsText(before.m_values[i]), settingsText(after.m_values[i])});
        }
    }
    if (before.m_commDelay != after.m_commDelay) {
        list.append({kCommItem, kDelay + u'=' + QString::number(before.m_commDelay),
                     kDelay + u'=' + QString::number(after.m_commDelay)});
    }
    return list;
}

} // namespace tq::alarms
