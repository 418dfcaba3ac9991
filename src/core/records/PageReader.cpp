#include "core/records/PageReader.h"

#include "core/files/TextFile.h"
#include "core/link/Frame.h"
#include "core/link/Hex.h"
#include "core/link/RequestCycle.h"
#include "core/settings/ProgramFolder.h"

namespace tq::records {

PageRead ReadPage(CoreContext &ctx, qint64 address, int count, const LineTiming *onReply)
{
    PageRead result;
    if (address < 0 || address > kLastByteAddress || count < 1 || count > 255) {
        result.status = PageRead::Status::OutOfRange;
        return result;
    }
    const qint32 waitMs = count >= 100 ? 5 * count : 300;
    bool heard = false; // some attempt got bytes
    while (result.reads < kReadsPerPage) {
        // txtState keeps the last good reply while a page is read.
        auto cycle = ctx.link.begin(false);
        if (!cycle) {
            if (result.reads == 0)
                result.status = PageRead::Status::Busy;
            break;
        }
        if (!cycle->portOpen()) {
            if (result.reads == 0)
                result.status = PageRead::Status::PortClosed;
            break;
        }
        cycle->prepare();
        const QByteArray frame =
            frame::read(ctx.link.stationId().value_or(0), 0x04, quint16(address), quint16(count));
        ++result.reads;
        const Reception reply =
            onReply ? cycle->awaitRead(frame, *onReply) : cycle->transactRead(frame, waitMs);
        if (reply.answered()) {
            cycle->crc16(reply.answer.frame, int(reply.answer.frame.size()) - 3);
            cycle->showReply(reply.received);
            result.status = PageRead::Status::Good;
            result.text = ShowModbusDateHex(reply.answer.frame);
            break;
        }
        // Only bytes that answer nothing are worth another request: a
        // refusal, or silence from the first request on, would come back the
        // same.
        heard = heard || !reply.received.isEmpty();
        if (reply.answer.kind == Answer::Kind::Exception || !heard || ctx.link.waiter().stopped())
            break;
    }
    if (result.reads > 0 && result.status != PageRead::Status::Good)
        result.text = gapText(address, 2 * count);
    // One line per call that sent anything: the block's data text, or its
    // gap mark when it could not be read.
    if (result.reads > 0 && !ctx.append(ctx.folder.file(QStringLiteral("page.txt")),
                                        fileItem(result.text), &result.fileError))
        result.fileFailed = true;
    return result;
}

} // namespace tq::records
