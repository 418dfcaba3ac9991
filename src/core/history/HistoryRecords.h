#pragma once

#include "core/history/HistoryTypes.h"
#include "core/records/MemoryRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringView>

// Where what the program reads from a logger becomes what the history keeps:
// the records of a download and the reply of a live read.
namespace tq::history {

// The records as the history keeps them: the stamped time and the 28 bytes.
QList<MemoryRecord> toHistoryRecords(const QList<records::MemoryRecord> &records);

// The records of a downloaded data text that processing takes: places
// 1..limit (every place for a limit of 0 or less), each holding a whole
// record with a time that exists; none across a gap mark.
QList<MemoryRecord> processedRecords(QStringView raw, qint64 limit);

// A live read at time: the registers of the reply that answered it, by
// position as the value boxes show them (register k is word k, the first
// ten); a register the reply does not carry has no reading. No reply (an
// empty frame) or an exception reply is a reading that got none.
LiveReading liveReadingOf(const QByteArray &replyFrame, const QDateTime &time);

} // namespace tq::history
