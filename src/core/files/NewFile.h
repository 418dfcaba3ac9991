#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tq {

// path, or for n >= 2 path with " (n)" before its extension: "7-30-8-5.png",
// "7-30-8-5 (2).png".
QString numberedPath(const QString &path, int n);

// Saves bytes as a new file under path, or, when something has that name,
// under the first free numbered name. An existing file is never replaced:
// the bytes go whole to a temporary file beside path (made with the umask's
// permissions), reach the disk, and are then renamed to a name no file has.
// The name used; nothing, with *error, when the file could not be saved,
// and then no temporary file is left behind.
std::optional<QString> saveNewFile(const QString &path, const QByteArray &bytes, QString *error);

} // namespace tq
