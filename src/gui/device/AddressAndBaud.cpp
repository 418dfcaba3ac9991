/*
 * Links the four buttons of the address and baud-rate frames to requests to the logger. Each
 * action runs inside the command gate. The reads put the register's value into a "current" box,
 * and the changes take their starting value from that same box, so it must hold a number before a
 * change can be sent.
 */
#include "gui/device/AddressAndBaud.h"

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

using namespace device;

namespace {
// A reply that yields no value leaves the box with its old text.
void showValue(QLineEdit *box, const QByteArray &reply)
{
    if (const auto v = readReplyValue(reply, 0))
        box->setText(QString::number(*v));
}
} // namespace

AddressAndBaud::AddressAndBaud(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    Ui::frmMain *ui = ctx.form.ui;
    connect(ui->cmdReadAdd, &QPushButton::clicked, this, &AddressAndBaud::readAddress);
    connect(ui->cmdReadRate, &QPushButton::clicked, this, &AddressAndBaud::readBaud);
    connect(ui->cmdAddressChange, &QPushButton::clicked, this, &AddressAndBaud::changeAddress);
    connect(ui->cmdBuadRate, &QPushButton::clicked, this, &AddressAndBaud::changeBaud);
}

void AddressAndBaud::readAddress()
{
    m_ctx.gate.run([this] {
        QLineEdit *box = m_ctx.form.ui->txtCurrentAddr;
        // Asks with kAnyLogger rather than a station number, because the address is the very thing
        // being looked for; readBaud needs a station first.
        readRegisters(m_ctx.link, kAnyLogger, kAddressRegister, 1,
                      [box](const QByteArray &reply) { showValue(box, reply); });
    });
}

void AddressAndBaud::readBaud()
{
    m_ctx.gate.run([this] {
        const auto station = device::readDevice(m_ctx);
        if (!station)
            return;
        QLineEdit *box = m_ctx.form.ui->txtCurrentBuad;
        readRegisters(m_ctx.link, *station, kBaudRegister, 1,
                      [box](const QByteArray &reply) { showValue(box, reply); });
    });
}

void AddressAndBaud::changeAddress()
{
    const Ui::frmMain *ui = m_ctx.form.ui;
    change(kChangeAddress, ui->txtCurrentAddr, QStringLiteral("当前设备地址"), ui->txtObjAddress,
           QStringLiteral("设备地址更改为"));
}

void AddressAndBaud::changeBaud()
{
    const Ui::frmMain *ui = m_ctx.form.ui;
    change(kChangeBaud, ui->txtCurrentBuad, QStringLiteral("当前波特率"), ui->txtObjectBuad,
           QStringLiteral("波特率更改为"));
}

// Sends one change, for the address or the baud rate as fixedByte says. Both boxes are checked
// before anything is written, so a bad entry in either sends nothing. The lambda copies its
// arguments, captions included, and so does not depend on the caller's temporaries.
void AddressAndBaud::change(quint8 fixedByte, const QLineEdit *current,
                            const QString &currentCaption, const QLineEdit *wanted,
                            const QString &wantedCaption)
{
    m_ctx.gate.run([=, this] {
        const auto from = device::boxNumber(m_ctx, current, 0, 255, currentCaption);
        if (!from)
            return;
        const auto to = device::boxNumber(m_ctx, wanted, 0, 65535, wantedCaption);
        if (!to)
            return;
        // The wanted number goes out as high and low byte: 300 becomes 1 and 44. The upper bound
        // of 65535 above keeps the high byte within 255.
        device::tellWriteResult(m_ctx,
                                m_ctx.link.writeRegister(fixedByte, *from, *to / 256, *to % 256));
    });
}

} // namespace tq
