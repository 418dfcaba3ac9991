/*
 * Reads, replaces and appends whole byte arrays, returning false on failure together with a "path:
 * reason" text if the caller passed a place for it. Replacement goes through QSaveFile, while
 * appending writes to the file itself. No file is opened in text mode, so callers supply the line
 * ends they want.
 */
#include "mainwindow/TextFile.h"

#include <QFile>
#include <QSaveFile>

namespace tq {

namespace {
void setError(QString *error, const QString &path, const QString &reason)
{
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, reason);
}
} // namespace

bool replaceFile(const QString &path, const QByteArray &bytes, QString *error,
                 std::optional<QFileDevice::Permissions> permissions)
{
    // Without a commit the temporary file is discarded, so each early return below leaves the old
    // file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        setError(error, path, f.errorString());
        return false;
    }
    // Set on the temporary file before a byte is in it.
    if (permissions && !f.setPermissions(*permissions)) {
        setError(error, path, f.errorString());
        return false;
    }
    // A short write skips the commit, so incomplete content is not renamed over the old file.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        setError(error, path, f.errorString());
        return false;
    }
    return true;
}

bool appendToFile(const QString &path, const QByteArray &bytes, QString *error,
                  std::optional<QFileDevice::Permissions> permissions)
{
    QFile f(path);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append;
    // QFile applies the permissions only when this open creates the file; an existing file keeps
    // its own.
    if (!(permissions ? f.open(mode, *permissions) : f.open(mode))) {
        setError(error, path, f.errorString());
        return false;
    }
    // The flush hands Qt's buffer to the system now, so that a full disk is reported here and not
    // lost when the file closes.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        setError(error, path, f.errorString());
        return false;
    }
    return true;
}

bool readFile(const QString &path, QByteArray *bytes, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, path, f.errorString());
        return false;
    }
    *bytes = f.readAll();
    // An empty result from readAll can mean an empty file or a failed read; the error state tells
    // them apart.
    if (f.error() != QFileDevice::NoError) {
        setError(error, path, f.errorString());
        return false;
    }
    return true;
}

QByteArray quoted(const QString &text)
{
    return '"' + text.toUtf8() + '"';
}

} // namespace tq
