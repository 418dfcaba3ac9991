/*
 * Holds checks and moves for the steps of a download: the bound against the record count, the
 * readiness of port and station, the placing of a block of text, and the start of commands through
 * the gate. checkBound hands its message back in the result, while lineReady and mayStart tell the
 * view themselves.
 */
#include "core/records/DownloadSteps.h"

#include "core/link/CommandGate.h"
#include "core/link/NumberText.h"
#include "core/link/RequestCycle.h"
#include "core/link/SerialLine.h"
#include "core/records/RecordMessages.h"

#include <limits>

namespace tq::records {

std::optional<qint64> intOf(const QString &text)
{
    return number::whole(text, std::numeric_limits<qint64>::min(),
                         std::numeric_limits<qint64>::max(), number::Rounding::Floor);
}

StepBound checkBound(DownloadView &view)
{
    const auto recordCount = view.recordCount();
    if (!recordCount)
        return {StepBound::Bad, 0, message::badRecordCount()};
    const auto given = view.number();
    const auto number = given ? number::round(*given, number::Rounding::Floor) : std::nullopt;
    if (!number)
        return {StepBound::Bad, 0, message::badRecordNumber()};
    // With 10 records, number 10 gives Go and 11 gives Past; with no records every number is Past.
    // Past also stops the view's steps here, which the Bad results above do not.
    if (*recordCount < *number || *recordCount == 0) {
        view.showProgress(false);
        view.stopSteps();
        return {StepBound::Past, *number, {}};
    }
    return {StepBound::Go, *number, {}};
}

bool lineReady(CoreContext &ctx, DownloadView &view)
{
    if (!ctx.line.isOpen()) {
        view.tell(message::portClosed());
        return false;
    }
    if (!ctx.link.stationId()) {
        view.tell(message::badStation());
        return false;
    }
    return true;
}

void placeBlock(DownloadView &view, qint64 address, int bytes, const PageRead &read)
{
    // A gap at this address comes first, filled with gapText when the read failed; only when
    // fillGap returns false is the read's own text appended.
    if (view.fillGap(address, bytes, read.good() ? read.text : gapText(address, bytes)))
        return;
    view.trimAndAppendData(read.text);
}

bool mayStart(CoreContext &ctx, DownloadView &view, DuringRecords duringRecords)
{
    if (ctx.link.waiter().stopped())
        return false;
    const CommandGate::Download now = ctx.gate.download();
    // Pages refuses in either case, Records only when duringRecords is Refused.
    if (now == CommandGate::Download::Pages ||
        (now == CommandGate::Download::Records && duringRecords == DuringRecords::Refused)) {
        view.tell(message::downloadRunning());
        return false;
    }
    return true;
}

void whenPortFree(CoreContext &ctx, DownloadView &view, DuringRecords duringRecords,
                  const std::function<void()> &command)
{
    if (!mayStart(ctx, view, duringRecords))
        return;
    // The state can change before the gate runs the command, so mayStart is asked again inside.
    // ctx and view are captured by reference and must outlive a command that is held back; command
    // itself is copied.
    ctx.gate.run([&ctx, &view, duringRecords, command] {
        if (mayStart(ctx, view, duringRecords))
            command();
    });
}

} // namespace tq::records
