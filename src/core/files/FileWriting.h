#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// The few file operations Qt does not offer, behind one small unit: where the
// system has no such call, a portable fallback stands in.
namespace tq::files {

// Gives the file its new name unless that name exists: 0, or the errno of the
// failure (EEXIST when the name is taken). Never replaces a file.
int renameNoReplace(const QString &from, const QString &to);

// Puts what the system holds of the open file on the disk. False, with
// *error, when it cannot; true where the system has no such call.
bool syncToDisk(QFileDevice &file, QString *error);

// Whether something has the name: a file, a folder, or a link, even one
// that points nowhere.
bool pathTaken(const QString &path);

// Writes and flushes the bytes. A short write is tried again: the retry
// fails with the reason (disk full, file too large), where the first one
// only came up short and left none.
bool writeAll(QFileDevice &file, const QByteArray &bytes);

// Why nothing can be made in the folder (no write permission, a read-only
// disk); empty when no cause shows.
QString whyNotWritable(const QString &folder);

} // namespace tq::files
