/*
 * Turns a COM number into the name the system opens, and edits the map text that can redirect it.
 * Lookup and editing both match lines through lineKey() and keyOf(), so they agree on which line
 * belongs to a port.
 */
#include "link/PortMap.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace tq {

namespace {
QString keyOf(int n)
{
    return QStringLiteral("COM%1").arg(n);
}

// "COMn" of a map line, or the empty text for a comment or a bad line.
QString lineKey(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u'#'))
        return {};
    const qsizetype eq = t.indexOf(u'=');
    // Upper case lets "com3 = /dev/ttyUSB0" match COM3.
    return eq < 0 ? QString() : t.left(eq).trimmed().toUpper();
}
} // namespace

PortMap::PortMap(QString folder) : m_folder(std::move(folder)) {}

QString PortMap::devicePath(int n) const
{
#ifdef Q_OS_WIN
    return keyOf(n);
#else
    if (!m_folder.isEmpty()) {
        QFile f(QDir(m_folder).filePath(QLatin1String(kFileName)));
        if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
            for (const QString &line : lines) {
                if (lineKey(line) == keyOf(n)) {
                    const QString path = line.mid(line.indexOf(u'=') + 1).trimmed();
                    // An entry without a path, such as "COM3=", is passed over and the search goes
                    // on.
                    if (!path.isEmpty())
                        return path;
                }
            }
        }
    }
    // COM3 becomes /dev/ttyS2, since ttyS counts from 0.
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}

QString PortMap::withoutEntry(const QString &mapText, int n)
{
    QStringList kept;
    // Empty lines are dropped here; comments and bad lines have an empty key and stay.
    for (const QString &line : mapText.split(u'\n', Qt::SkipEmptyParts)) {
        if (lineKey(line) != keyOf(n))
            kept.append(line);
    }
    return kept.isEmpty() ? QString() : kept.join(u'\n') + u'\n';
}

QString PortMap::withEntry(const QString &mapText, int n, const QString &path)
{
    return withoutEntry(mapText, n) + keyOf(n) + u'=' + path + u'\n';
}

} // namespace tq
