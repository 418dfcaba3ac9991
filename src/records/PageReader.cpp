#include "records/PageReader.h"

#include "link/Frame.h"
#include "link/Hex.h"
#include "link/RequestCycle.h"
#include "mainwindow/ProgramFolder.h"
#include "mainwindow/TextFile.h"

namespace tq::records {

PageRead ReadPage(AppContext &ctx, qint64 address, int count)
{
    PageRead result;
    if (address < 0 || address > kLastByteAddress || count < 1 || count > 255) {
        result.status = PageRead::Status::OutOfRange;
        return result;
    }
    const qint32 waitMs = count >= 100 ? 5 * count : 300;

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
        cycle->crc16(frame, 5);
        cycle->send(frame);
        ++result.reads;
        cycle->wait(waitMs);
        const QByteArray reply = cycle->take();
        if (crcMatches(reply)) {
            cycle->crc16(reply, int(reply.size()) - 3);
            cycle->showReply(reply);
        }

        const ReplyKind kind = judgeReply(reply);
        if (kind == ReplyKind::Good) {
            result.status = PageRead::Status::Good;
            result.text = ShowModbusDateHex(reply);
            break;
        }
        // Only a damaged reply is worth another request: silence and a
        // refusal would come back the same.
        if (kind != ReplyKind::Damaged || ctx.link.waiter().stopped())
            break;
    }

    // One line per call that sent anything: the page's data text, or ""
    // when it could not be read.
    if (result.reads > 0)
        appendToFile(ctx.folder.file(QStringLiteral("page.txt")), fileItem(result.text));
    return result;
}

} // namespace tq::records
