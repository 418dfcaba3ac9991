#include "records/RecordStore.h"

#include "link/Frame.h"
#include "link/RequestCycle.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/Messages.h"
#include "records/RecordMessages.h"
#include "records/RecordText.h"
#include "ui_frmMain.h"

namespace tq {

namespace {
// Register k of a read reply as high * 256 + low; nothing when the reply
// does not reach it. The reply is not otherwise examined.
std::optional<int> replyRegister(const QByteArray &reply, int k)
{
    if (reply.size() < 5 + 2 * k)
        return std::nullopt;
    return quint8(reply[3 + 2 * k]) * 256 + quint8(reply[4 + 2 * k]);
}
} // namespace

RecordStore::RecordStore(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    Ui::frmMain *ui = ctx.form.ui;
    connect(ui->cmdPoint, &QAbstractButton::clicked, this, &RecordStore::readInformation);
    connect(ui->cmdReadAddress, &QAbstractButton::clicked, this, &RecordStore::readPointer);
    connect(ui->cmdClearRecCount, &QAbstractButton::clicked, this, &RecordStore::clearCount);
    connect(ui->cmdWriteREC, &QAbstractButton::clicked, this, &RecordStore::clearPointer);
    connect(ui->Command1, &QAbstractButton::clicked, this, &RecordStore::manualRecord);
}

void RecordStore::showPointer(const QByteArray &reply)
{
    Ui::frmMain *ui = m_ctx.form.ui;
    if (const auto pointer = replyRegister(reply, 0)) {
        ui->txtRecPoint->setText(QString::number(*pointer));
        if (const auto pages = records::pagesFromPointer(ui->txtRecPoint->text()))
            ui->txtRecPages->setText(QString::number(*pages));
    }
}

void RecordStore::readInformation()
{
    Ui::frmMain *ui = m_ctx.form.ui;
    auto cycle = m_ctx.link.begin();
    if (!cycle)
        return;
    ui->txtRecord->clear();
    if (!cycle->portOpen())
        return;
    const quint8 device = m_ctx.link.stationId().value_or(0);

    cycle->prepare();
    cycle->send(frame::read(device, 0x03, kCountRegister, 1));
    cycle->wait(kCountWaitMs);
    if (m_ctx.link.waiter().stopped())
        return;
    const QByteArray countReply = cycle->take();
    cycle->showReply(countReply);
    // The count is a signed 16-bit number: a high byte of 0x80 or more does
    // not give one, and the box stays empty.
    if (const auto count = replyRegister(countReply, 0); count && *count < 0x8000)
        ui->txtRecord->setText(QString::number(*count));

    // The same cycle goes on, so txtCommand shows both requests.
    cycle->discardInput();
    cycle->send(frame::read(device, 0x03, kPointerRegister, 2));
    cycle->wait(kPointerWaitMs);
    if (m_ctx.link.waiter().stopped())
        return;
    const QByteArray pointerReply = cycle->take();
    cycle->showReply(pointerReply);
    if (!replyRegister(pointerReply, 0)) {
        // A pointer and page count left over from an earlier read would send
        // the next page download to the wrong pages.
        ui->txtRecPoint->clear();
        ui->txtRecPages->clear();
        return;
    }
    showPointer(pointerReply);
}

void RecordStore::readPointer()
{
    auto cycle = m_ctx.link.begin();
    if (!cycle || !cycle->portOpen())
        return;
    m_ctx.form.ui->txtRecPoint->clear();
    cycle->prepare();
    cycle->send(frame::read(m_ctx.link.stationId().value_or(0), 0x03, kPointerRegister, 2));
    cycle->wait(kPointerAloneWaitMs);
    if (m_ctx.link.waiter().stopped())
        return;
    const QByteArray reply = cycle->take();
    cycle->showReply(reply);
    showPointer(reply);
}

bool RecordStore::writeRefused(WriteResult result)
{
    switch (result) {
    case WriteResult::Sent:
    case WriteResult::PortClosed:
        return false;
    case WriteResult::BadAddress:
        m_ctx.messages.show(records::message::badWriteStation(), title::kSystemPrompt,
                            MessageIcon::Warning);
        return true;
    case WriteResult::Busy:
    case WriteResult::BadArgument:
        return true;
    }
    return true;
}

void RecordStore::clearCount()
{
    WriteResult result = WriteResult::Sent;
    const QString echo = m_ctx.link.ModbusSetRegs(kCountRegister, QByteArray(2, '\0'), &result);
    if (writeRefused(result))
        return;
    m_ctx.form.setStateText(echo);
    if (m_ctx.link.waiter().stopped())
        return;
    // The logger takes the count from this coil after the register write.
    writeRefused(m_ctx.link.ModbusSetCoil(0x00, 0x03, 1));
}

void RecordStore::clearPointer()
{
    WriteResult result = WriteResult::Sent;
    const QString echo = m_ctx.link.ModbusSetRegs(kPointerRegister, QByteArray(4, '\0'), &result);
    if (!writeRefused(result))
        m_ctx.form.setStateText(echo);
}

void RecordStore::manualRecord()
{
    writeRefused(m_ctx.link.ModbusSetCoil(0x00, 0x00, 1));
}

} // namespace tq
