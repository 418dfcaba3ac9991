#include "core/files/TextFile.h"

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
    // Unbuffered: bytes that did not go out must not wait in a buffer that
    // closing the file would try to write again.
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
    if (!(permissions ? f.open(mode, *permissions) : f.open(mode))) {
        setError(error, path, f.errorString());
        return false;
    }
    const qint64 before = f.size();
    // A full disk takes part of the bytes first; writing the rest then says
    // why it fails.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != bytes.size()) {
        setError(error, path, f.errorString());
        // A full disk may have taken part of the bytes: cut them off again,
        // so that the next append does not join a broken line.
        f.unsetError();
        if (f.size() != before)
            f.resize(before);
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
