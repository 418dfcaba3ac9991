#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tq::writeform {

// The sequential "write" form of the account files: every field in double
// quotes, fields separated by commas, each record ended by CR LF.

// One record. Nothing when a field cannot be written in this form (a double
// quote or a line end inside it would end the field early on reading).
std::optional<QByteArray> record(const QStringList &fields);

// Every complete field of the file, in order. A field ends at a comma or a
// line end outside quotes, or at the end of the file; the quotes are not part
// of the value. Blank lines between records are skipped. A field whose
// closing quote is missing, or a field that would start at the end of the
// file, is not complete and is dropped.
QStringList fields(const QByteArray &bytes);

// The fields taken two at a time; a trailing half pair is left out.
QList<std::pair<QString, QString>> pairs(const QByteArray &bytes);

} // namespace tq::writeform
