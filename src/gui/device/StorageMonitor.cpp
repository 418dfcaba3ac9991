/*
 * Shows two neighbouring storage registers of the logger in two labels. A click enters the command
 * gate, readNow checks the device address and sends one request, and the callback fills the labels
 * from the reply.
 */
#include "gui/device/StorageMonitor.h"

#include "core/device/DeviceReplies.h"
#include "core/device/DeviceRequests.h"
#include "core/device/Registers.h"
#include "core/link/CommandGate.h"
#include "core/link/RequestCycle.h"
#include "gui/device/DeviceBoxes.h"
#include "gui/form/MainForm.h"
#include "ui_frmMain.h"

#include <QLabel>
#include <QPushButton>

namespace tq {

StorageMonitor::StorageMonitor(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    connect(ctx.form.ui->cmdStartMonitor, &QPushButton::clicked, this, &StorageMonitor::read);
}

void StorageMonitor::read()
{
    m_ctx.gate.run([this] { readNow(); });
}

void StorageMonitor::readNow()
{
    const auto station = device::readDevice(m_ctx);
    // readDevice has already told the operator why nothing is sent.
    if (!station)
        return;
    QLabel *first = m_ctx.form.ui->lblStartCount;
    QLabel *second = m_ctx.form.ui->lblMinuterCount;
    // One request covers both registers, so the two numbers come from the same reply. Value 0
    // belongs to the first label and value 1 to the second; the label pointers are captured by
    // value, so the callback needs no local of this method.
    device::readRegisters(m_ctx.link, *station, device::kStorageStateRegister, 2,
                          [first, second](const QByteArray &reply) {
                              // Each label on its own: a bad or missing value
                              // leaves only its own label as it was.
                              if (const auto v = device::readReplyValue(reply, 0))
                                  first->setText(QString::number(*v));
                              if (const auto v = device::readReplyValue(reply, 1))
                                  second->setText(QString::number(*v));
                          });
}

} // namespace tq
