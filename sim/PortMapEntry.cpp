/*
 * Puts one port entry into the folder's map file and takes it back later. write() first notes
 * whether the file existed and which device the entry named, and remove() uses these notes to
 * restore the former state. remove() acts only after a successful write() and clears m_written, so
 * a second call, such as the destructor's, has no effect.
 */
#include "PortMapEntry.h"

#include "core/link/PortMap.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace tq::sim {

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool saveText(const QString &path, const QString &text, QString *error)
{
    QSaveFile f(path); // a reader never sees a half-written map
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace

PortMapEntry::PortMapEntry(QString folder, int com, QString device)
    : m_folder(std::move(folder)), m_com(com), m_device(std::move(device))
{}

QString PortMapEntry::path() const
{
    return QDir(m_folder).filePath(QLatin1String(PortMap::kFileName));
}

bool PortMapEntry::write(QString *error)
{
    // Must be asked before saveText(), which creates the file.
    m_created = !QFile::exists(path());
    const QString before = readText(path());
    const auto lines = [](const QString &t) { return t.split(u'\n', Qt::SkipEmptyParts).size(); };
    m_previous.clear();
    // If the text without the entry has a different number of non-empty lines, an entry was there,
    // and its device is kept for remove().
    if (lines(PortMap::withoutEntry(before, m_com)) != lines(before))
        m_previous = PortMap(m_folder).devicePath(m_com);
    m_written = saveText(path(), PortMap::withEntry(before, m_com, m_device), error);
    return m_written;
}

void PortMapEntry::remove()
{
    if (!m_written)
        return;
    m_written = false;
    if (PortMap(m_folder).devicePath(m_com) != m_device)
        return; // someone else has taken the port since
    // An entry this one replaced comes back.
    const QString now = readText(path());
    const QString rest = m_previous.isEmpty() ? PortMap::withoutEntry(now, m_com)
                                              : PortMap::withEntry(now, m_com, m_previous);
    // Lines that others have added keep the file, even if write() created it.
    if (m_created && rest.trimmed().isEmpty())
        QFile::remove(path());
    else
        saveText(path(), rest, nullptr);
}

} // namespace tq::sim
