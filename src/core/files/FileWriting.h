#pragma once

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

// Why nothing can be made in the folder (no write permission, a read-only
// disk); empty when no cause shows.
QString whyNotWritable(const QString &folder);

} // namespace tq::files
