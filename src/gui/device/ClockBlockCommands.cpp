/*
 * Moves one block of date and time values between the logger and the txtTime boxes. A click on
 * either button hands the work to the command gate. A read fills the boxes from the reply; a write
 * turns the box texts into register writes, checks the device address and only then starts the
 * sequence. Objects on the same form share these boxes, so a read through one block replaces the
 * texts that another one showed.
 */
#include "gui/device/ClockBlockCommands.h"

#include "core/link/CommandGate.h"
#include "gui/device/DeviceBoxes.h"
#include "gui/form/MainForm.h"
#include "ui_frmMain.h"

#include <QLineEdit>
#include <QPushButton>

namespace tq {

namespace {
QString expectedText(device::ClockBox box)
{
    // The operator cannot type into a box that is not shown, so the hint names two buttons to
    // click instead.
    if (box == device::Weekday)
        return QStringLiteral("一位或两位数字；此框不显示，请先点击“读时钟”或“当前时间”");
    return QStringLiteral("一位或两位数字");
}
} // namespace

ClockBlockCommands::ClockBlockCommands(AppContext &ctx, const device::ClockBlock &block,
                                       QAbstractButton *readButton, QAbstractButton *writeButton,
                                       QObject *parent)
    : QObject(parent), m_ctx(ctx), m_block(block)
{
    connect(readButton, &QAbstractButton::clicked, this, &ClockBlockCommands::read);
    connect(writeButton, &QAbstractButton::clicked, this, &ClockBlockCommands::write);
}

void ClockBlockCommands::read()
{
    m_ctx.gate.run([this] {
        const auto station = device::readDevice(m_ctx);
        if (!station)
            return;
        const QList<QLineEdit *> boxes = m_ctx.form.txtTime;
        // Only the boxes named in texts are set; a box that the block does not supply keeps its
        // old text.
        device::readClockBlock(m_ctx.link, *station, m_block, [&boxes](const auto &texts) {
            for (const auto &[box, text] : texts)
                boxes.at(box)->setText(text);
        });
    });
}

void ClockBlockCommands::write()
{
    m_ctx.gate.run([this] { writeNow(); });
}

void ClockBlockCommands::writeNow()
{
    // The boxes are read once, so that an edit during the 4 s of writing
    // cannot mix two dates in the logger.
    std::array<QString, device::kClockBoxes> texts;
    for (int i = 0; i < device::kClockBoxes; ++i)
        texts[i] = m_ctx.form.txtTime.at(i)->text();
    // kClockBoxes is one past the last box index, so bad names no box until the conversion points
    // it at the one it refused.
    device::ClockBox bad = device::kClockBoxes;
    const auto writes = device::clockBlockWrites(m_block.writeAt, texts, &bad);
    if (!writes) {
        device::tellBadBox(m_ctx, device::clockBoxCaption(bad), expectedText(bad));
        return;
    }
    // Checked after the boxes, so that with a bad box and a bad address the operator gets one
    // message, about the box.
    if (!device::writeDeviceUsable(m_ctx))
        return;
    device::ClockBlockWrite sequence(m_ctx.link);
    // The sequence may end without a result, and then nothing is told.
    if (const auto result = sequence.run(m_block, *writes))
        device::tellWriteResult(m_ctx, *result);
}

DeviceClock::DeviceClock(AppContext &ctx, QObject *parent)
    : ClockBlockCommands(ctx, device::kClock, ctx.form.ui->cmdTimeRead, ctx.form.ui->cmdTimeWrite,
                         parent)
{
    connect(ctx.form.ui->cmdCurrent, &QPushButton::clicked, this, &DeviceClock::fillCurrent);
}

void DeviceClock::fillCurrent()
{
    const auto texts = device::clockTextsAt(m_ctx.now());
    for (int i = 0; i < device::kClockBoxes; ++i)
        m_ctx.form.txtTime.at(i)->setText(texts[i]);
}

} // namespace tq
