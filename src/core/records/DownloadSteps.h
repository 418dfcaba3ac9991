#pragma once

#include "core/CoreContext.h"
#include "core/records/DownloadView.h"
#include "core/records/PageReader.h"

#include <QString>
#include <functional>
#include <optional>

// What the page and the record downloads share: when they may start, the
// bound of a single step, and where the text of one block goes.
namespace tq::records {

// The number in a text rounded down to a whole number; nothing when the
// text holds no number.
std::optional<qint64> intOf(const QString &text);

// The test a single step ("单页", "单条", a timed step) starts with: the
// number to read (txtRecCount) against the record count (txtRecord), both
// rounded down. Past when the number is beyond the count or the count is 0,
// after the progress panel and the timed steps have been stopped; Bad, with
// the message, when a box holds no number.
struct StepBound {
    enum Kind { Go, Past, Bad } kind;
    qint64 number;
    QString why;
};
StepBound checkBound(DownloadView &view);

// The port is open and the station address usable; else the operator is
// told which is not.
bool lineReady(CoreContext &ctx, DownloadView &view);

// The text of a single page or record read into the data text: a block
// read again after a gap takes the gap's place; a block that still cannot be
// read leaves its mark where it is.
void placeBlock(DownloadView &view, qint64 address, int bytes, const PageRead &read);

// Whether a command may run while the record-by-record download runs.
enum class DuringRecords { Refused, Allowed };

// A download cannot start while another runs (a single record may be read
// while the timed download runs); the operator is told so.
bool mayStart(CoreContext &ctx, DownloadView &view, DuringRecords duringRecords);

// Runs command when the port is free: a click while another command waits
// for its reply runs after it. Told at once when it cannot run at all;
// looked at again when it runs, as another download may have started.
void whenPortFree(CoreContext &ctx, DownloadView &view, DuringRecords duringRecords,
                  const std::function<void()> &command);

} // namespace tq::records
