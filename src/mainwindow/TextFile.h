#pragma once

#include <QByteArray>
#include <QString>

namespace tq {

// Replaces the file whole: the bytes go to a temporary file beside it that is
// renamed into place, so a failure never leaves a half-written file.
bool replaceFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Appends the bytes at the end of the file (created when missing). Only
// appends: what the file held stays as it was, and an append that fails
// leaves nothing of itself behind.
bool appendToFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The whole file, or nothing when it cannot be read.
bool readFile(const QString &path, QByteArray *bytes, QString *error = nullptr);

// One item of the sequential "write" form: the text in double quotes.
QByteArray quoted(const QString &text);

} // namespace tq
