#include "gui/device/ClockBlock.h"

#include "core/device/DeviceReplies.h"
#include "core/link/RequestCycle.h"
#include "gui/device/DeviceRequests.h"
#include "gui/form/MainForm.h"

#include <QLineEdit>

namespace tq::device {

namespace {
constexpr qint32 kPauseAfterWriteMs = 500;

QString expectedText(ClockBox box)
{
    if (box == Weekday)
        return QStringLiteral("一位或两位数字；此框不显示，请先点击“读时钟”或“当前时间”");
    return QStringLiteral("一位或两位数字");
}
} // namespace

void readClockBlock(AppContext &ctx, const ClockBlock &block, bool echoAfterDecode)
{
    const auto station = readDevice(ctx);
    if (!station)
        return;
    const QList<QLineEdit *> boxes = ctx.form.txtTime;
    const bool withWeekday = block.withWeekday;
    readRegisters(
        ctx, *station, block.readAt, 4,
        [boxes, withWeekday](const QByteArray &reply) {
            for (const auto &[box, text] : clockBoxTexts(reply, withWeekday))
                boxes.at(box)->setText(text);
        },
        echoAfterDecode ? Echo::AfterDecode : Echo::BeforeDecode);
}

void writeClockBlock(AppContext &ctx, const ClockBlock &block)
{
    // The boxes are read once, so that an edit during the 4 s of writing
    // cannot mix two dates in the logger.
    std::array<QString, kClockBoxes> texts;
    for (int i = 0; i < kClockBoxes; ++i)
        texts[i] = ctx.form.txtTime.at(i)->text();
    ClockBox bad = kClockBoxes;
    const auto writes = clockBlockWrites(block.writeAt, texts, &bad);
    if (!writes) {
        tellBadBox(ctx, clockBoxCaption(bad), expectedText(bad));
        return;
    }
    if (!writeDeviceUsable(ctx))
        return;

    Waiter &waiter = ctx.link.waiter();
    for (const BlockWrite &w : *writes) {
        const WriteResult r = ctx.link.ModbusSetReg(0x00, w.reg, w.high, w.low);
        if (waiter.stopped())
            return; // the window is closing
        // A closed port sends nothing, and the pauses run all the same; any
        // other refusal ends the sequence.
        if (r != WriteResult::Sent && r != WriteResult::PortClosed) {
            tellWriteResult(ctx, r);
            return;
        }
        ctx.link.DelayMs(kPauseAfterWriteMs);
        if (waiter.stopped())
            return;
    }
    tellWriteResult(ctx, ctx.link.ModbusSetCoil(0x00, block.coil, 1));
}

} // namespace tq::device
