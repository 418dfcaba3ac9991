/*
 * Turns a COM number into the name of a device to open, and edits the text of the port map. On
 * Windows the number gives the name directly; elsewhere devicePath reads the map afresh at each
 * call, has parseLine judge it line by line and falls back to a ttyS name. withEntry and
 * withoutEntry work on text handed to them and leave the file itself alone.
 */
#include "core/link/PortMap.h"

#include "core/link/TcpAddress.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace tq {

namespace {
QString keyOf(int n)
{
    return QStringLiteral("COM%1").arg(n);
}

// "COMn" of a map line, or the empty text for a comment or a bad line.
QString lineKey(const QString &line)
{
    // This is looser than parseLine: whatever stands before '=' is the key, so "com3 =" with no
    // device still gives "COM3" and can be removed.
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u'#'))
        return {};
    const qsizetype eq = t.indexOf(u'=');
    return eq < 0 ? QString() : t.left(eq).trimmed().toUpper();
}

struct Entry {
    int port = 0; // 0: a blank line or a comment
    QString device;
};

// A line of the map; nothing when it is not understood.
std::optional<Entry> parseLine(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u'#'))
        return Entry{};
    // No leading zero and at least one character of device: "COM07=/dev/x" and "COM3=" both fail.
    // Up to 999 passes here, so the range test below is still needed.
    static const QRegularExpression form(QStringLiteral("^COM([1-9][0-9]{0,2})\\s*=\\s*(\\S.*)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = form.match(t);
    const int port = m.hasMatch() ? m.captured(1).toInt() : 0;
    if (port < 1 || port > 255)
        return std::nullopt;
    const QString device = m.captured(2).trimmed();
    // A network address that cannot be used must not pass for a device.
    if (TcpAddress::isTcp(device) && !TcpAddress::parse(device))
        return std::nullopt;
    return Entry{port, device};
}
} // namespace

PortMap::PortMap(QString folder) : m_folder(std::move(folder)) {}

QString PortMap::filePath() const
{
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(QLatin1String(kFileName));
}

QString PortMap::devicePath(int n, QList<Problem> *problems) const
{
#ifdef Q_OS_WIN
    Q_UNUSED(problems);
    return keyOf(n);
#else
    QString found;
    QFile f(filePath());
    if (!m_folder.isEmpty() && f.exists()) {
        QByteArray bytes;
        if (f.open(QIODevice::ReadOnly | QIODevice::Text))
            bytes = f.readAll();
        // Tested after the read, so that a failed open and a failed read both end up here.
        if (f.error() != QFileDevice::NoError) {
            if (problems)
                problems->append({0, f.errorString()});
        } else {
            if (bytes.startsWith("\xEF\xBB\xBF")) // a Windows editor's byte-order mark
                bytes.remove(0, 3);
            const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
            // The loop runs to the end even after a match, so that bad lines further down are
            // reported too. Of two entries for one port the first wins.
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const auto entry = parseLine(lines[i]);
                if (!entry) {
                    if (problems)
                        problems->append({int(i + 1), lines[i].trimmed()});
                } else if (entry->port == n && found.isEmpty()) {
                    found = entry->device;
                }
            }
        }
    }
    // COM1 gives /dev/ttyS0.
    return found.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(n - 1) : found;
#endif
}

QString PortMap::withoutEntry(const QString &mapText, int n)
{
    QStringList kept;
    for (const QString &line : mapText.split(u'\n', Qt::SkipEmptyParts)) {
        // Comments and bad lines without '=' have an empty key, so they stay; duplicates of the
        // port all go. Blank lines were already dropped by the split.
        if (lineKey(line) != keyOf(n))
            kept.append(line);
    }
    return kept.isEmpty() ? QString() : kept.join(u'\n') + u'\n';
}

QString PortMap::withEntry(const QString &mapText, int n, const QString &path)
{
    // The old entries must go first: the new one is put at the end, and devicePath takes the first
    // match.
    return withoutEntry(mapText, n) + keyOf(n) + u'=' + path + u'\n';
}

} // namespace tq
