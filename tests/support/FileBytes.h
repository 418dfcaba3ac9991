#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// The bytes of a file; empty when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes bytes as the whole of the file at path (its folder must exist),
// then gives it the permissions if any are named. False, with the path and
// the cause in the test's output, when any of it fails: check it with
// QVERIFY, so that a test never goes on with a file it does not have.
[[nodiscard]] inline bool writeFileBytes(const QString &path, const QByteArray &bytes,
                                         QFile::Permissions permissions = {})
{
    QFile f(path);
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         f.write(bytes) == bytes.size() && f.flush();
    const bool permitted =
        written && (permissions == QFile::Permissions() || f.setPermissions(permissions));
    if (!permitted)
        qWarning("cannot write the test file %s: %s", qPrintable(path),
                 qPrintable(f.errorString()));
    return permitted;
}
