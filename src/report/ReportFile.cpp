/*
 * Writes a report's bytes to a path that must still be free. whyNoNewFile checks the folder and
 * the name first, so that a hopeless attempt ends before anything is created; writeNewFile then
 * fills a temporary file in the same folder, syncs and closes it, and renames it. The name can be
 * taken between check and rename, so the rename has the last word.
 */
#include "report/ReportFile.h"

#include "core/files/FileWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

namespace tq::report {

namespace {

constexpr int kTemporaryTries = 100;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString taken(const QString &path)
{
    return QStringLiteral("“%1”已存在，报告不会替换它").arg(shown(path));
}

} // namespace

QString whyNoNewFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("文件夹“%1”不存在").arg(shown(folder));
    if (const QString why = files::whyNotWritable(folder); !why.isEmpty())
        return QStringLiteral("无法在文件夹“%1”中写入：%2").arg(shown(folder), why);
    if (files::pathTaken(path))
        return taken(path);
    return {};
}

bool writeNewFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const auto fail = [&](const QString &cause) {
        if (error)
            *error = cause;
        return false;
    };
    if (const QString why = whyNoNewFile(path); !why.isEmpty())
        return fail(why);

    QFile file;
    bool open = false;
    for (int i = 0; i < kTemporaryTries && !open; ++i) {
        file.setFileName(QStringLiteral("%1.%2.tmp")
                             .arg(path)
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
        open = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        // Only a name already in use is worth another random suffix; a failure for any other
        // reason would repeat, so it ends the loop at once.
        if (!open && !files::pathTaken(file.fileName()))
            break;
    }
    const QString writing = QStringLiteral("写入“%1”失败：").arg(shown(path));
    if (!open)
        return fail(writing + file.errorString());

    const auto discard = [&](const QString &cause) {
        file.close();
        file.remove();
        return fail(writing + cause);
    };
    QString why;
    if (!files::writeAll(file, bytes))
        return discard(file.errorString());
    // On the disk before it has its name: a crash never leaves a report with
    // the right name and part of its pages.
    if (!files::syncToDisk(file, &why))
        return discard(why);
    file.close();
    // Closing flushes what is still buffered, so a write error can first show here, before the
    // file gets its name.
    if (file.error() != QFileDevice::NoError)
        return discard(file.errorString());
    const int failure = files::renameNoReplace(file.fileName(), path);
    // Something took the name since the check above: the caller gets the same message as from
    // whyNoNewFile.
    if (failure == EEXIST) {
        file.remove();
        return fail(taken(path));
    }
    if (failure != 0) {
        file.remove();
        return fail(writing + qt_error_string(failure));
    }
    return true;
}

} // namespace tq::report
