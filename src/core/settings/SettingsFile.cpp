#include "core/settings/SettingsFile.h"

#include "core/settings/TextFile.h"

#include <QStringList>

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
        if (i >= n) {
            if (reason)
                *reason = QStringLiteral("%1: missing, the file ends after %2 field(s)")
                              .arg(where)
                              .arg(k);
            return std::nullopt;
        }
        const qsizetype start = i;
        while (i < n && bytes[i] != ',' && !isLineEnd(bytes[i]))
            ++i;
        const QByteArray text = bytes.mid(start, i - start);
        if (i < n) {
            if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            ++i;
        }
        const auto v = wholeNumber(text);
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
    return values;
}

} // namespace settingsfile

namespace {
const QString k16 = QStringLiteral("16-bit");
const QString k32 = QStringLiteral("32-bit");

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
    return settingsfile::line({port, baud});
}

namespace {
QList<settingsfile::Field> commFields()
{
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

} // namespace tq
