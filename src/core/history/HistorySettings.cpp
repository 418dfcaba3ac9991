/*
 * Finds out which database the history uses. historyUrlOf() reads the settings file of the program
 * folder and historyUrlFromBytes() looks for the one URL line in it; without a file, or without
 * such a line, the default in the folder is taken.
 */
#include "core/history/HistorySettings.h"

#include <QDir>
#include <QFile>

namespace tq::history {

std::optional<HistoryUrl> historyUrlFromBytes(const QByteArray &bytes, const QString &file,
                                              const QString &folder, QString *why)
{
    std::optional<HistoryUrl> url;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = QString::fromUtf8(lines.at(n)).trimmed();
        // trimmed() does not take a byte order mark for white space, and one left in place would
        // hide a # behind it.
        if (n == 0 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString where = QStringLiteral("%1 第 %2 行：").arg(file).arg(n + 1);
        // The loop goes on after a URL was found, so that a second one is refused and not silently
        // passed over.
        if (url) {
            if (why)
                *why = where + QStringLiteral("只能有一行数据库地址");
            return std::nullopt;
        }
        QString reason;
        url = HistoryUrl::parse(line, folder, &reason);
        if (!url) {
            if (why)
                *why = where + reason;
            return std::nullopt;
        }
    }
    return url ? url : HistoryUrl::defaultIn(folder);
}

std::optional<HistoryUrl> historyUrlOf(const QString &folder, QString *why)
{
    const QString path = QDir(folder).filePath(kHistorySettingsFile);
    QFile f(path);
    if (!f.exists())
        return HistoryUrl::defaultIn(folder);
    // A file that exists but cannot be read is an error: falling back to the default would put the
    // readings in another database than the one set.
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("无法读取 %1：%2")
                       .arg(QDir::toNativeSeparators(path), f.errorString());
        return std::nullopt;
    }
    return historyUrlFromBytes(f.readAll(), QDir::toNativeSeparators(path), folder, why);
}

} // namespace tq::history
