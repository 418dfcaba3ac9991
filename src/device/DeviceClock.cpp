#include "device/DeviceClock.h"

#include "device/ClockBlock.h"
#include "device/DeviceReplies.h"
#include "mainwindow/MainForm.h"
#include "ui_frmMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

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
    device::readClockBlock(m_ctx, kClock, true);
}

void DeviceClock::fillCurrent()
{
    const auto texts = device::clockTextsAt(m_ctx.now());
    for (int i = 0; i < device::kClockBoxes; ++i)
        m_ctx.form.txtTime.at(i)->setText(texts[i]);
}

void DeviceClock::write()
{
    // The window stays live in the pauses between the writes; a click there
    // must not start the sequence again inside this one, which would leave
    // registers of two different dates in the logger.
    if (m_writing)
        return;
    const QScopedValueRollback running(m_writing, true);
    device::writeClockBlock(m_ctx, kClock);
}

} // namespace tq
