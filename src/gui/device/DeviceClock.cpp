#include "gui/device/DeviceClock.h"

#include "core/device/DeviceReplies.h"
#include "core/link/CommandGate.h"
#include "gui/device/ClockBlock.h"
#include "gui/form/MainForm.h"
#include "ui_frmMain.h"

#include <QLineEdit>
#include <QPushButton>

namespace tq {

namespace {
// The clock is read at 001C-001F but written at 0022-0025; coil 8 makes the
// logger take the written time.
constexpr device::ClockBlock kClock{0x001C, 0x22, 0x08, true};
} // namespace

DeviceClock::DeviceClock(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    Ui::frmMain *ui = ctx.form.ui;
    connect(ui->cmdTimeRead, &QPushButton::clicked, this, &DeviceClock::read);
    connect(ui->cmdCurrent, &QPushButton::clicked, this, &DeviceClock::fillCurrent);
    connect(ui->cmdTimeWrite, &QPushButton::clicked, this, &DeviceClock::write);
}

void DeviceClock::read()
{
    m_ctx.gate.run([this] { device::readClockBlock(m_ctx, kClock, true); });
}

void DeviceClock::fillCurrent()
{
    const auto texts = device::clockTextsAt(m_ctx.now());
    for (int i = 0; i < device::kClockBoxes; ++i)
        m_ctx.form.txtTime.at(i)->setText(texts[i]);
}

void DeviceClock::write()
{
    // The sequence holds the port from its first write to its coil: a click
    // in its pauses waits for the end, so the logger never holds registers
    // of two different dates.
    m_ctx.gate.run([this] { device::writeClockBlock(m_ctx, kClock); });
}

} // namespace tq
