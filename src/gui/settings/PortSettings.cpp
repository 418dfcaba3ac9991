#include "gui/settings/PortSettings.h"

#include "core/link/CommandGate.h"
#include "core/link/NumberText.h"
#include "core/link/PortKeeper.h"
#include "core/link/RequestCycle.h"
#include "core/link/SerialLine.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/SerialSettings.h"
#include "core/settings/SettingsFile.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"

#include "ui_frmMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace tq {

namespace {
const QString kTitleInformation = QStringLiteral("System Information");
const QString kTitlePrompted = QStringLiteral("System Prompted");

// The window must not look connected to a port that is closed.
void show(AppContext &ctx, const serial::Outcome &outcome)
{
    using Kind = serial::Outcome::Kind;
    if (outcome.kind == Kind::Refused || outcome.kind == Kind::NotOpened)
        ctx.form.showLamp(Lamp::Red);
    if (outcome.text.isEmpty())
        return;
    if (outcome.kind == Kind::Done)
        ctx.messages.show(outcome.text, kTitlePrompted, MessageIcon::None);
    else
        ctx.messages.show(outcome.text, kTitleInformation, MessageIcon::Warning);
}
} // namespace

int selectedEntry(const QComboBox *combo)
{
    const int i = combo->currentIndex();
    if (i < 0 || combo->itemText(i) != combo->currentText())
        return -1;
    return i;
}

void choosePort(AppContext &ctx)
{
    // The window is closing and has closed the port: a selection that the
    // box commits as the focus leaves it must not open it again.
    if (ctx.link.waiter().stopped())
        return;
    // No entry chosen: port 0 is refused and the port stays what it was.
    show(ctx, serial::choosePort(ctx.line, ctx.state, selectedEntry(ctx.form.ui->Combo1) + 1));
}

PortSettings::PortSettings(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    Ui::frmMain *ui = ctx.form.ui;
    // Pressing Enter in a box must not add what was typed to the fixed lists.
    ui->Combo1->setInsertPolicy(QComboBox::NoInsert);
    ui->Combo2->setInsertPolicy(QComboBox::NoInsert);
    // The baud box shows exactly what was typed, which is the rate put in
    // force: inline completion would show "4800" while "4" is in force.
    ui->Combo2->setCompleter(nullptr);

    connect(ui->CmdOpenCom, &QPushButton::clicked, this, &PortSettings::openAndSave);
    connect(ui->cmdCom, &QPushButton::clicked, this, &PortSettings::openAndSave);
    connect(ui->CmdCloseCom, &QPushButton::clicked, this, &PortSettings::closePort);
    // A selection made from code runs the handler too, as the operator's does.
    connect(ui->Combo1, &QComboBox::currentIndexChanged, this, &PortSettings::choosePort);
    // Only typing: choosing an entry from the baud list runs no handler.
    if (QLineEdit *edit = ui->Combo2->lineEdit())
        connect(edit, &QLineEdit::textEdited, this, &PortSettings::retypeBaud);
}

void PortSettings::openAndSave()
{
    m_ctx.gate.run([this] { openAndSaveNow(); });
}

std::optional<qint32> PortSettings::chosenRate()
{
    // The chosen entry; with none chosen the number in the box, so that the
    // rate shown, used and saved agree; an empty box takes the first entry.
    QComboBox *baudBox = m_ctx.form.ui->Combo2;
    const int entry = selectedEntry(baudBox);
    if (entry >= 0)
        return serial::rateOf(baudBox->itemText(entry));
    if (baudBox->currentText().trimmed().isEmpty() && baudBox->count() > 0) {
        const auto baud = serial::rateOf(baudBox->itemText(0));
        if (baud)
            baudBox->setCurrentIndex(0);
        return baud;
    }
    return serial::rateOf(baudBox->currentText());
}

void PortSettings::openAndSaveNow()
{
    // Text that is no rate is refused before anything changes.
    const auto baud = chosenRate();
    if (!baud) {
        m_ctx.messages.show(
            badBoxText(QStringLiteral("波特率"), QStringLiteral("一个正整数波特率，例如 9600")),
            kTitleInformation, MessageIcon::Warning);
        return;
    }
    show(m_ctx,
         serial::openAndSave(m_ctx.line, m_ctx.state, m_ctx.folder.file(settingsfile::kCommFile),
                             selectedEntry(m_ctx.form.ui->Combo1) + 1, *baud));
}

void PortSettings::choosePort()
{
    // The port changes only between two exchanges, never under one.
    m_ctx.gate.run([this] { tq::choosePort(m_ctx); });
}

void PortSettings::retypeBaud(const QString &text)
{
    m_ctx.gate.run([this, text] {
        // Typing goes through partial texts ("1", "19", "192"...); text that
        // is no rate is ignored rather than answered with a message at every
        // key.
        if (const auto baud = serial::rateOf(text))
            show(m_ctx, serial::changeRate(m_ctx.line, m_ctx.state, *baud));
    });
}

void PortSettings::closePort()
{
    m_ctx.gate.run([this] {
        // A port the operator closes is no longer waited for.
        if (m_ctx.keeper)
            m_ctx.keeper->stopWaiting();
        m_ctx.form.showLamp(Lamp::Red);
        if (m_ctx.line.isOpen())
            m_ctx.line.close();
    });
}

} // namespace tq
