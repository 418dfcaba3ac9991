#pragma once

#include <QByteArray>
#include <QString>

namespace tq {

// The OLE2 compound file ("structured storage", version 3 with 512-byte
// sectors) that an Excel 97-2003 workbook is stored in: a root storage
// holding one stream. Streams shorter than 4096 bytes would belong in the
// mini stream; the stream is padded with zero bytes to 4096 instead, which
// readers ignore after the workbook's last EOF record.
QByteArray compoundFile(const QString &streamName, const QByteArray &stream);

} // namespace tq
