/*
 * Reads and sets the logger's recording interval, a single register, through the box txtRecInt.
 * Both commands run inside the command gate and stop early when an input is refused. A set does
 * not read the register back, so the box goes on showing what was typed, not what the logger
 * confirmed.
 */
#include "gui/device/RecordInterval.h"

#include "core/device/DeviceReplies.h"
#include "core/device/DeviceRequests.h"
#include "core/device/Registers.h"
#include "core/link/CommandGate.h"
#include "core/link/RequestCycle.h"
#include "gui/device/DeviceBoxes.h"
#include "gui/form/MainForm.h"
#include "ui_frmMain.h"

#include <QLineEdit>
#include <QPushButton>

namespace tq {

using device::kIntervalRegister;

RecordInterval::RecordInterval(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    connect(ctx.form.ui->cmdReadInterv, &QPushButton::clicked, this, &RecordInterval::read);
    connect(ctx.form.ui->cmdSetRecInt, &QPushButton::clicked, this, &RecordInterval::set);
}

void RecordInterval::read()
{
    m_ctx.gate.run([this] {
        const auto station = device::readDevice(m_ctx);
        if (!station)
            return;
        QLineEdit *box = m_ctx.form.ui->txtRecInt;
        device::readRegisters(m_ctx.link, *station, kIntervalRegister, 1,
                              [box](const QByteArray &reply) {
                                  // A reply without a readable value leaves the box as it was.
                                  if (const auto v = device::readReplyValue(reply, 0))
                                      box->setText(QString::number(*v));
                              });
    });
}

void RecordInterval::set()
{
    m_ctx.gate.run([this] {
        // The logger's own range is 1-9999 (0 stops recording); the box may
        // hold any value the register takes, as its caption explains the range.
        const auto v = device::boxNumber(m_ctx, m_ctx.form.ui->txtRecInt, 0, 65535,
                                         QStringLiteral("时间间隔"), QStringLiteral("秒"));
        // boxNumber has already told the operator.
        if (!v)
            return;
        // The register address and the value both go out as high and low byte: 300 seconds become
        // 1 and 44, since 1 * 256 + 44 = 300. The limit of 65535 keeps both value bytes within
        // 0-255. The address box is not checked beforehand; a bad address comes back as the result
        // and is reported from there.
        device::tellWriteResult(m_ctx, m_ctx.link.writeRegister(kIntervalRegister >> 8,
                                                                kIntervalRegister & 0xFF, *v / 256,
                                                                *v % 256));
    });
}

} // namespace tq
