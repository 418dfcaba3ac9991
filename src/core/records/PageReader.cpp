#include "core/records/PageReader.h"

#include "core/files/TextFile.h"
#include "core/link/Hex.h"
#include "core/link/RegisterRead.h"
#include "core/link/RequestCycle.h"
#include "core/settings/ProgramFolder.h"

namespace tq::records {

namespace {
// Refusals that may pass: the logger failed this once, or was busy.
bool passing(const RegisterReply &reply)
{
    const quint8 code = reply.frame.size() > 2 ? quint8(reply.frame[2]) : 0;
    return code == 0x04 || code == 0x06;
}
} // namespace

PageRead ReadPage(CoreContext &ctx, qint64 address, int count, const ReadPlan &plan)
{
    PageRead result;
    if (address < 0 || address > kLastByteAddress || count < 1 || count > 255) {
        result.status = PageRead::Status::OutOfRange;
        return result;
    }
    const ReplyWait wait = plan.onReply ? ReplyWait::untilAnswered(*plan.onReply)
                                        : ReplyWait::fixed(count >= 100 ? 5 * count : 300);
    bool heard = false; // some attempt got bytes
    while (result.reads < qMax(1, plan.reads)) {
        // txtState keeps the last good reply while a page is read.
        auto cycle = ctx.link.begin(RequestCycle::StateText::Kept);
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
        ++result.reads;
        const RegisterReply reply =
            readRegisters(*cycle,
                          RegisterRequest{ctx.link.stationId().value_or(0), 0x04, quint16(address),
                                          quint16(count)},
                          wait);
        heard = heard || !reply.received.isEmpty();
        if (reply.ok()) {
            const QByteArray &answer = reply.frame;
            if (markersInPlace(answer.mid(3, answer.size() - 5), address)) {
                cycle->showReply(reply.received);
                result.status = PageRead::Status::Good;
                result.text = replyDataHex(answer);
                break;
            }
            // Another block's data: an earlier request's late reply. This
            // request's own may follow.
            cycle->expectLateReply();
        }
        if (ctx.link.waiter().stopped())
            break;
        // A refusal for good (an illegal address or value) comes back the
        // same; so does silence, unless it may be a lost request.
        if (reply.failure == RegisterReply::Failure::Refused &&
            !(plan.askAgainWhenLost && passing(reply)))
            break;
        if (!heard && !plan.askAgainWhenLost)
            break;
    }
    result.silent = result.reads > 0 && !heard && result.status != PageRead::Status::Good;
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
