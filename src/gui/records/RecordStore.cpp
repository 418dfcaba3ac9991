/*
 * Reads the logger's record count and pointer into three boxes, and sends the writes that clear
 * them or make a record now. Each button passes its work to the command gate. The reads answer
 * through the show methods of the view, while the clearings call shown() with the result of a
 * write and use its return value to decide whether to go on.
 */
#include "gui/records/RecordStore.h"

#include "core/device/Registers.h"
#include "core/link/CommandGate.h"
#include "core/link/RequestCycle.h"
#include "core/records/RecordMessages.h"
#include "core/records/RecordStoreReads.h"
#include "core/records/RecordStoreWrites.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"
#include "ui_frmMain.h"

#include <QLineEdit>

namespace tq {

using namespace device;

RecordStore::RecordStore(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    Ui::frmMain *ui = ctx.form.ui;
    connect(ui->cmdPoint, &QAbstractButton::clicked, this, &RecordStore::readInformation);
    connect(ui->cmdReadAddress, &QAbstractButton::clicked, this, &RecordStore::readPointer);
    connect(ui->cmdClearRecCount, &QAbstractButton::clicked, this, &RecordStore::clearCount);
    connect(ui->cmdWriteREC, &QAbstractButton::clicked, this, &RecordStore::clearPointer);
    connect(ui->Command1, &QAbstractButton::clicked, this, &RecordStore::manualRecord);
}

void RecordStore::readInformation()
{
    m_ctx.gate.run([this] { records::readCountAndPointer(m_ctx.link, *this); });
}

void RecordStore::readPointer()
{
    m_ctx.gate.run([this] { records::readPointer(m_ctx.link, *this); });
}

namespace {
// An emptied box keeps its old text in its undo history, as clear() does.
template <class N> void show(QLineEdit *box, std::optional<N> number)
{
    // An absent number empties the box, so an old value cannot pass for a fresh one. A number of
    // zero is present and shows as "0".
    if (number)
        box->setText(QString::number(*number));
    else
        box->clear();
}
} // namespace

void RecordStore::showCount(std::optional<qint64> count)
{
    show(m_ctx.form.ui->txtRecord, count);
}

void RecordStore::showPointer(std::optional<quint16> pointer)
{
    show(m_ctx.form.ui->txtRecPoint, pointer);
}

void RecordStore::showPages(std::optional<qint64> pages)
{
    show(m_ctx.form.ui->txtRecPages, pages);
}

// Returns true when the caller must stop. Only a bad station address is explained to the operator
// here.
bool RecordStore::writeRefused(WriteResult result)
{
    switch (result) {
    case WriteResult::Sent:
    // A closed port does not count as a refusal, so a clearing carries on past it.
    case WriteResult::PortClosed:
        return false;
    case WriteResult::BadAddress:
        m_ctx.messages.show(records::message::badWriteStation(), title::kSystemPrompt,
                            MessageIcon::Warning);
        return true;
    // These stop the caller without a message.
    case WriteResult::Busy:
    case WriteResult::BadArgument:
        return true;
    }
    // Reached only by a value outside the listed ones, which is treated as refused.
    return true;
}

void RecordStore::clearCount()
{
    m_ctx.gate.run([this] { clearCountNow(); });
}

bool RecordStore::shown(WriteResult result, const std::optional<QString> &echo)
{
    if (writeRefused(result))
        return false;
    // A write without an echo leaves the state text as it was and still counts as accepted.
    if (echo)
        m_ctx.form.setStateText(*echo);
    return true;
}

void RecordStore::clearCountNow()
{
    records::clearCount(m_ctx.link, [this](WriteResult result, const std::optional<QString> &echo) {
        return shown(result, echo);
    });
}

void RecordStore::clearPointer()
{
    m_ctx.gate.run([this] { clearPointerNow(); });
}

void RecordStore::clearPointerNow()
{
    records::clearPointer(m_ctx.link,
                          [this](WriteResult result, const std::optional<QString> &echo) {
                              return shown(result, echo);
                          });
}

void RecordStore::manualRecord()
{
    m_ctx.gate.run([this] { manualRecordNow(); });
}

void RecordStore::manualRecordNow()
{
    // The result is not needed further: this is a single write with no next step, and
    // writeRefused() is called only for its message.
    writeRefused(m_ctx.link.writeCoil(0x00, kRecordNowCoil, 1));
}

} // namespace tq
