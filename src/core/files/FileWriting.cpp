/*
 * Supplies the steps for saving a file under a name not yet in use: write the bytes, sync them,
 * then rename. That order matters, because syncToDisk() reaches only what has already left the
 * file object's own buffer, which writeAll() flushes. Failures come back as an errno or as false.
 */
#include "core/files/FileWriting.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tq::files {

int renameNoReplace(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
#if defined(Q_OS_LINUX) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Any other errno, EEXIST included, is the final answer; only these two lead on to link().
    if (errno != EINVAL && errno != ENOSYS) // a file system without it: link below
        return errno;
#endif
    // A hard link fails when the name exists; the old name goes afterwards.
    if (::link(f.constData(), t.constData()) != 0)
        return errno;
    ::unlink(f.constData());
    return 0;
#else
    if (QFile::exists(to))
        return EEXIST;
    return QFile::rename(from, to) ? 0 : EIO;
#endif
}

bool syncToDisk(QFileDevice &file, QString *error)
{
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        if (error)
            *error = qt_error_string(errno);
        return false;
    }
#else
    Q_UNUSED(file);
    Q_UNUSED(error);
#endif
    return true;
}

QString whyNotWritable(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return {};
#ifdef Q_OS_UNIX
    // Making an entry in a folder takes search permission as well as write permission.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return qt_error_string(errno);
#else
    if (!info.isWritable())
        return QStringLiteral("not writable");
#endif
    return {};
}

bool pathTaken(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows a link and is false when the target is gone, so the link itself is checked
    // too.
    return info.exists() || info.isSymLink();
}

bool writeAll(QFileDevice &file, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += qsizetype(n);
    }
    for (;;) {
        const qint64 pending = file.bytesToWrite();
        if (file.flush())
            return true;
        // Tries again only while the buffer shrinks: from 100 pending bytes to 40 goes round
        // again, 40 to 40 gives up, so the loop ends.
        if (file.bytesToWrite() >= pending)
            return false;
    }
}

} // namespace tq::files
