/*
 * Settles which folder the program works in and makes it usable. choose() only looks at the disk
 * and returns a path with its kind and a one-line reason; prepare() then acts on that kind, merely
 * checking a given or portable folder but creating and filling the user's data folder.
 * defaultsDirs() supplies the ordered list of places prepare() searches for default files.
 * Failures come back as one two-language text put together by fail().
 */
#include "core/settings/ProgramFolderChoice.h"

#include "core/files/TextFile.h"
#include "core/settings/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tq {

namespace {
// The files a fresh program folder needs before start-up can read it.
const QStringList kDefaultFiles{settingsfile::kCommFile, settingsfile::kModuleFile};

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Every message comes in Chinese for the window and in English for a log.
struct Reason {
    QString zh;
    QString en;
};

// The result is false in every case, so a caller can set the text and leave in one statement; a
// null error only drops the text.
bool fail(QString *error, const QString &folder, const Reason &reason)
{
    if (error)
        *error =
            QStringLiteral("无法使用程序文件夹 %1：%2\nThe program folder %1 cannot be used: %3")
                .arg(native(folder), reason.zh, reason.en);
    return false;
}

// Why a folder could not be made: the nearest part of its path that exists
// is a file, or cannot be written.
Reason whyNotCreated(const QString &path)
{
    QFileInfo part(path);
    // Climbs to the parent until something exists: for /home/u/a/b where only /home/u exists, part
    // goes from b to a to u and stops there. The last two tests end the climb at the top, where a
    // folder is its own parent.
    while (!part.exists() && !part.isRoot() && part.absolutePath() != part.absoluteFilePath())
        part = QFileInfo(part.absolutePath());
    const QString name = native(part.absoluteFilePath());
    if (part.exists() && !part.isDir())
        return {QStringLiteral("%1 是文件，不是文件夹。").arg(name),
                QStringLiteral("%1 is a file, not a folder.").arg(name)};
    return {QStringLiteral("无法在 %1 中创建文件夹（没有写权限）。").arg(name),
            QStringLiteral("no folder can be made in %1 (it is not writable).").arg(name)};
}
} // namespace

ProgramFolderChoice ProgramFolderChoice::choose(const Places &places)
{
    // The operator's choice wins before anything is looked at; whether the folder exists is left
    // to prepare(). The path is made absolute so a later change of working directory cannot move
    // it.
    if (!places.given.isEmpty())
        return {QFileInfo(places.given).absoluteFilePath(), Kind::Given,
                QStringLiteral("given with --folder")};

    const QString exeDir = native(places.executableDir);
    const bool hasSettings =
        QFileInfo::exists(QDir(places.executableDir).filePath(settingsfile::kCommFile));
    if (hasSettings && QFileInfo(places.executableDir).isWritable())
        return {places.executableDir, Kind::Portable,
                QStringLiteral("the executable's folder: it holds %1 and is writable, a "
                               "portable copy")
                    .arg(settingsfile::kCommFile)};
    // With hasSettings true this point is reached only when the folder is not writable, which is
    // why the first text can say so.
    return {places.userDataDir, Kind::UserData,
            hasSettings ? QStringLiteral("the user's data folder: the executable's folder %1 "
                                         "holds %2 but is not writable")
                              .arg(exeDir, settingsfile::kCommFile)
                        : QStringLiteral("the user's data folder: the executable's folder %1 "
                                         "holds no %2")
                              .arg(exeDir, settingsfile::kCommFile)};
}

bool ProgramFolderChoice::prepare(const QStringList &defaultsDirs, QString *error) const
{
    const QFileInfo folder(path);
    // A given or portable folder is neither created nor filled, and write permission is not tested
    // for it here.
    if (kind != Kind::UserData) {
        if (!folder.isDir())
            return fail(error, path,
                        {QStringLiteral("文件夹不存在。"), QStringLiteral("it does not exist.")});
        return true;
    }

    if (folder.exists() && !folder.isDir())
        return fail(error, path, whyNotCreated(path));
    if (!folder.exists() && !QDir().mkpath(path))
        return fail(error, path, whyNotCreated(path));
    // A new QFileInfo is needed: folder keeps what it found before mkpath() ran and could still
    // report a missing folder.
    if (!QFileInfo(path).isWritable())
        return fail(error, path,
                    {QStringLiteral("没有写权限。"), QStringLiteral("it is not writable.")});

    // A file already there is left as it is, so the user's own settings survive every later start.
    // If one file fails, those written before it stay, and the next run takes up only what is
    // missing.
    for (const QString &name : kDefaultFiles) {
        const QString target = QDir(path).filePath(name);
        if (QFileInfo::exists(target))
            continue;
        QString source;
        // The order of defaultsDirs decides: the first folder holding the file wins.
        for (const QString &dir : defaultsDirs) {
            if (QFileInfo::exists(QDir(dir).filePath(name))) {
                source = QDir(dir).filePath(name);
                break;
            }
        }
        if (source.isEmpty())
            return fail(error, path,
                        {QStringLiteral("缺少 %1，且在默认设置文件夹中找不到它（%2）。")
                             .arg(name, native(defaultsDirs.join(QLatin1String(", ")))),
                         QStringLiteral("%1 is missing and no default copy was found (in %2).")
                             .arg(name, native(defaultsDirs.join(QLatin1String(", "))))});
        // Written anew rather than copied, so the file is the user's to
        // change whatever the mode of the installed default.
        QByteArray bytes;
        QString cause;
        // replaceFile() runs only after a good read, and whichever of the two failed has filled
        // cause, which then serves for both languages.
        if (!readFile(source, &bytes, &cause) || !replaceFile(target, bytes, &cause))
            return fail(error, path, {cause, cause});
    }
    return true;
}

QStringList ProgramFolderChoice::defaultsDirs(const QString &executableDir)
{
    // cleanPath() resolves the ".." as text, so /opt/x/bin gives /opt/x/share/tq8860m. The folder
    // need not exist, since prepare() looks for each file in it.
    QStringList dirs{QDir::cleanPath(executableDir + QLatin1String("/../share/tq8860m"))};
    for (const QString &dir :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("tq8860m"),
                                   QStandardPaths::LocateDirectory)) {
        const QString clean = QDir::cleanPath(dir);
        // An executable in /usr/bin already yields /usr/share/tq8860m, which the system's list may
        // name again; both are cleaned first so that equal folders compare equal.
        if (!dirs.contains(clean))
            dirs.append(clean);
    }
    return dirs;
}

} // namespace tq
