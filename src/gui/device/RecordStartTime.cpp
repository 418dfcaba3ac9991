#include "gui/device/RecordStartTime.h"

#include "core/link/CommandGate.h"
#include "gui/device/ClockBlock.h"
#include "gui/form/MainForm.h"
#include "ui_frmMain.h"

#include <QPushButton>

namespace tq {

namespace {
// One block address for reading and writing; coil 10 makes the logger take
// it. The logger keeps no day of the week here, so a read leaves that box.
constexpr device::ClockBlock kStartTime{0x0018, 0x18, 0x0A, false};
} // namespace

RecordStartTime::RecordStartTime(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    connect(ctx.form.ui->cmdRecStart, &QPushButton::clicked, this, &RecordStartTime::read);
    connect(ctx.form.ui->cmdSetRecTime, &QPushButton::clicked, this, &RecordStartTime::write);
}

void RecordStartTime::read()
{
    m_ctx.gate.run([this] { device::readClockBlock(m_ctx, kStartTime, false); });
}

void RecordStartTime::write()
{
    // Held from the first write to the coil, as the clock write is.
    m_ctx.gate.run([this] { device::writeClockBlock(m_ctx, kStartTime); });
}

} // namespace tq
