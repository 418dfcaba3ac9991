#pragma once

#include <QByteArray>
#include <QString>

// A report goes into a new file and never replaces one: its bytes go to a
// temporary file beside the target, reach the disk, and only then take the
// target's name, which fails when something has it meanwhile.
namespace tq::report {

// Why no new file can be made at path (its folder is missing or cannot be
// written, or something has the name); empty when one can.
QString whyNoNewFile(const QString &path);

// Writes the bytes as the new file path. False, with *error naming the file
// and the cause, when it cannot; then nothing is left behind.
bool writeNewFile(const QString &path, const QByteArray &bytes, QString *error);

} // namespace tq::report
