#include "core/files/NewFile.h"

#include "core/files/FileWriting.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

namespace tq {

namespace {
constexpr int kMaxNumbered = 9999;
constexpr int kTemporaryTries = 100;

// A new file of its own beside path. NewOnly makes it with the permissions
// the umask leaves, as any other file the program writes for the operator.
bool openTemporary(const QString &path, QFile &file, QString *error)
{
    for (int i = 0; i < kTemporaryTries; ++i) {
        file.setFileName(QStringLiteral("%1.%2.tmp")
                             .arg(path)
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (files::pathTaken(file.fileName()))
            continue;
        break;
    }
    *error = file.errorString();
    return false;
}
} // namespace

QString numberedPath(const QString &path, int n)
{
    if (n < 2)
        return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype at = dot > slash + 1 ? dot : path.size();
    return path.left(at) + QStringLiteral(" (%1)").arg(n) + path.mid(at);
}

std::optional<QString> saveNewFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QString why;
    QFile file;
    if (!openTemporary(path, file, &why)) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    const auto fail = [&](const QString &cause) -> std::optional<QString> {
        file.close();
        file.remove();
        if (error)
            *error = cause;
        return std::nullopt;
    };
    if (!files::writeAll(file, bytes))
        return fail(file.errorString());
    // On the disk before it gets its name: a crash never leaves a file with
    // the right name and half its bytes.
    if (!files::syncToDisk(file, &why))
        return fail(why);
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());

    for (int n = 1; n <= kMaxNumbered; ++n) {
        const QString candidate = numberedPath(path, n);
        if (files::pathTaken(candidate))
            continue;
        const int failure = files::renameNoReplace(file.fileName(), candidate);
        if (failure == 0)
            return candidate;
        if (failure != EEXIST) // EEXIST: another program took the name just now
            return fail(qt_error_string(failure));
    }
    return fail(QStringLiteral("直到“%1”的文件名都已被占用").arg(numberedPath(path, kMaxNumbered)));
}

} // namespace tq
