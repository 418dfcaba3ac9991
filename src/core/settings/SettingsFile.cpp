/*
 * Turns the two settings files into typed structs and back. Both structs share one path:
 * readNumbers() loads the bytes, settingsfile::read() checks them against a list of fields, and
 * commFrom() or moduleFrom() narrows the numbers by position. Writing goes through
 * settingsfile::line() and replaceFile(). The field lists, the converters and the bytes() methods
 * must therefore keep the same order. ModuleSetup::fromTexts() is a separate way in for typed
 * values, with tighter ranges than the file reader for three of its four numbers.
 */
#include "core/settings/SettingsFile.h"

#include "core/files/TextFile.h"
#include "core/link/NumberText.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace tq {

namespace settingsfile {

namespace {
bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// Only an optional sign and decimal digits, blanks around allowed: a
// settings file holds whole numbers and nothing else.
std::optional<qint64> wholeNumber(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    qsizetype i = 0;
    if (!t.isEmpty() && (t[0] == '-' || t[0] == '+'))
        i = 1;
    // Refuses an empty text or a lone sign, and more than 18 digits. Eighteen nines still fit in
    // 64 bits, so toLongLong() below cannot overflow; leading zeros count towards the 18.
    if (i >= t.size() || t.size() - i > 18)
        return std::nullopt;
    for (qsizetype k = i; k < t.size(); ++k) {
        if (t[k] < '0' || t[k] > '9')
            return std::nullopt;
    }
    return t.toLongLong();
}
} // namespace

QByteArray line(const QList<qint64> &values)
{
    QByteArray out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        out += QByteArray::number(values[i]);
    }
    // The line end is added even for an empty list, which gives a bare CR LF.
    return out + "\r\n";
}

std::optional<QList<qint64>> read(const QByteArray &bytes, const QList<Field> &fields,
                                  QString *reason)
{
    QList<qint64> values;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    // Windows editors start a UTF-8 file with a byte-order mark; it is no
    // part of the first field.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    for (qsizetype k = 0; k < fields.size(); ++k) {
        const Field &f = fields[k];
        const QString where = QStringLiteral("field %1 (%2)").arg(k + 1).arg(f.name);
        // The file "4" ends after field 1, so field 2 is reported as missing. In "4," followed by
        // a line end, field 2 is present but empty and is refused further down as not a number.
        if (i >= n) {
            if (reason)
                *reason = QStringLiteral("%1: missing, the file ends after %2 field(s)")
                              .arg(where)
                              .arg(k);
            return std::nullopt;
        }
        const qsizetype start = i;
        // For "4,9600" and CR LF, the first field stops at index 1 and i moves to 2; the second
        // stops at the CR at index 6 and i moves to 8, the end.
        while (i < n && bytes[i] != ',' && !isLineEnd(bytes[i]))
            ++i;
        const QByteArray text = bytes.mid(start, i - start);
        if (i < n) {
            // CR LF must count as one end. Otherwise the LF would be taken as an empty field when
            // the next number stands on its own line.
            if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            ++i;
        }
        const auto v = wholeNumber(text);
        // The range test is what makes the later casts to 16 and 32 bits free of loss. The test of
        // v comes first, as an empty optional must not be read.
        if (!v || *v < f.lo || *v > f.hi) {
            if (reason)
                // One call: the file's text may hold "%1" and the like, which a
                // later arg() would take for its own placeholders.
                *reason = QStringLiteral("%1: \"%2\" is not a %3 whole number (%4 to %5)")
                              .arg(where, QString::fromUtf8(text), f.type, QString::number(f.lo),
                                   QString::number(f.hi));
            return std::nullopt;
        }
        values.append(*v);
    }
    // Holds exactly one number for each expected field, so commFrom() and moduleFrom() can index
    // it without checking the size.
    return values;
}

} // namespace settingsfile

namespace {
const QString k16 = QStringLiteral("16-bit");
const QString k32 = QStringLiteral("32-bit");

// A read error is passed on unchanged, while a bad field gets the path put in front, because
// settingsfile::read() sees only bytes and cannot name the file.
std::optional<QList<qint64>> readNumbers(const QString &path,
                                         const QList<settingsfile::Field> &fields, QString *cause)
{
    QByteArray bytes;
    QString error;
    if (!tq::readFile(path, &bytes, &error)) {
        if (cause)
            *cause = error;
        return std::nullopt;
    }
    QString reason;
    const auto values = settingsfile::read(bytes, fields, &reason);
    if (!values && cause)
        *cause = QStringLiteral("%1: %2").arg(path, reason);
    return values;
}
} // namespace

QByteArray CommSettings::bytes() const
{
    // Same order as commFields() and commFrom(); changing one alone would swap the values on the
    // next read.
    return settingsfile::line({port, baud});
}

namespace {
QList<settingsfile::Field> commFields()
{
    // Only the width of the type is checked, so a port of 0 or a negative rate passes here and is
    // left to the code that uses it. The LL suffix keeps the limits in 64 bits, matching Field.
    return {{QStringLiteral("port number"), -32768, 32767, k16},
            {QStringLiteral("baud rate"), -2147483648LL, 2147483647LL, k32}};
}

QList<settingsfile::Field> moduleFields()
{
    return {{QStringLiteral("channels per module"), -32768, 32767, k16},
            {QStringLiteral("default device address"), -32768, 32767, k16},
            {QStringLiteral("sensors per channel"), -32768, 32767, k16},
            {QStringLiteral("module count"), -32768, 32767, k16}};
}

CommSettings commFrom(const QList<qint64> &v)
{
    return CommSettings{qint16(v[0]), qint32(v[1])};
}

ModuleSetup moduleFrom(const QList<qint64> &v)
{
    return ModuleSetup{qint16(v[0]), qint16(v[1]), qint16(v[2]), qint16(v[3])};
}
} // namespace

std::optional<CommSettings> CommSettings::fromBytes(const QByteArray &bytes, QString *reason)
{
    const auto v = settingsfile::read(bytes, commFields(), reason);
    return v ? std::optional(commFrom(*v)) : std::nullopt;
}

std::optional<CommSettings> CommSettings::readFile(const QString &path, QString *cause)
{
    const auto v = readNumbers(path, commFields(), cause);
    return v ? std::optional(commFrom(*v)) : std::nullopt;
}

bool CommSettings::writeFile(const QString &path, QString *error) const
{
    return replaceFile(path, bytes(), error);
}

QByteArray ModuleSetup::bytes() const
{
    // The order of moduleFields(), with the device address second. It is also the order of the
    // struct's members, which moduleFrom() fills by position.
    return settingsfile::line({channelsPerModule, deviceAddress, valuesPerRecord, moduleCount});
}

std::optional<ModuleSetup> ModuleSetup::fromBytes(const QByteArray &bytes, QString *reason)
{
    const auto v = settingsfile::read(bytes, moduleFields(), reason);
    return v ? std::optional(moduleFrom(*v)) : std::nullopt;
}

std::optional<ModuleSetup> ModuleSetup::readFile(const QString &path, QString *cause)
{
    const auto v = readNumbers(path, moduleFields(), cause);
    return v ? std::optional(moduleFrom(*v)) : std::nullopt;
}

bool ModuleSetup::writeFile(const QString &path, QString *error) const
{
    return replaceFile(path, bytes(), error);
}

std::optional<ModuleSetup> ModuleSetup::fromTexts(const QString &channels, const QString &address,
                                                  const QString &sensors, const QString &modules,
                                                  QString *message)
{
    // Returning std::nullopt lets each failed check leave in one statement, so the operator hears
    // about the first bad box only.
    const auto refuse = [message](const QString &text) {
        if (message)
            *message = text;
        return std::nullopt;
    };
    // One box with the range its number must lie in.
    struct Checked {
        // Refers to the caller's string, which is fine as the table does not outlive this call.
        const QString &text;
        QString caption;
        double lo;
        double hi;
        QString outOfRange;
    };
    // The row order matters: row i fills values[i], and the return at the end hands these to the
    // struct by position.
    const Checked checks[] = {
        {channels, QStringLiteral("通道数"), 1, 10,
         QStringLiteral("模块通道数最大为1，最大为10，请检查后再保存")},
        {address, QStringLiteral("默认操作设备地址"), 1, 250,
         QStringLiteral("设备地址最小值为1，最大为250，请检查后再保存")},
        {sensors, QStringLiteral("每个节点每个通道传感器数"), 1, 100,
         QStringLiteral("一个通道最多接传感器数为100，最少为1，请检查后再保存")},
    };
    qint16 values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Checked &c = checks[i];
        const auto v = number::parse(c.text);
        if (!v)
            return refuse(
                badBoxText(c.caption, QStringLiteral("%1 到 %2 之间的数").arg(c.lo).arg(c.hi)));
        // The number is tested before it is rounded down. For channels, 2.9 becomes 2, but 10.5 is
        // refused although its floor of 10 would be in range, and so is 0.9. The test also ensures
        // that the cast below fits.
        if (*v < c.lo || *v > c.hi)
            return refuse(c.outOfRange);
        values[i] = qint16(std::floor(*v));
    }

    // The module count is read back as a 16-bit whole number at the next
    // start: a count that does not fit would stop that start.
    const auto count = number::whole(modules, std::numeric_limits<qint16>::min(),
                                     std::numeric_limits<qint16>::max(), number::Rounding::Floor);
    if (!count)
        return refuse(
            badBoxText(QStringLiteral("模块总数"), QStringLiteral("-32768 到 32767 之间的整数")));
    return ModuleSetup{values[0], values[1], values[2], qint16(*count)};
}

} // namespace tq
