#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace tq {

// For files that hold account data: only their owner reads and writes them.
inline constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Replaces the file whole: the bytes go to a temporary file beside it that is
// renamed into place, so a failure never leaves a half-written file. With
// permissions the new file has them; without, it keeps the old file's (the
// umask's for a new file).
bool replaceFile(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                 std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Appends the bytes at the end of the file (created when missing, with
// permissions when given). Only appends: what the file held stays as it was,
// and an append that fails leaves nothing of itself behind.
bool appendToFile(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                  std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// The whole file, or nothing when it cannot be read.
bool readFile(const QString &path, QByteArray *bytes, QString *error = nullptr);

// One item of the sequential "write" form: the text in double quotes.
QByteArray quoted(const QString &text);

} // namespace tq
