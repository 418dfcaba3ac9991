#include "gui/settings/PortSettings.h"

#include "core/link/CommandGate.h"

#include "core/link/NumberText.h"
#include "core/link/RequestCycle.h"
#include "core/link/SerialLine.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/SettingsFile.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"

#include "ui_frmMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

namespace tq {

namespace {
const QString kTitleInformation = QStringLiteral("System Information");
const QString kTitlePrompted = QStringLiteral("System Prompted");
const QString kPortInUse = QStringLiteral("Selected serial port has been used by other devices!");
const QString kSaved = QStringLiteral("Save successfully");

// A rate the operator typed: a positive whole number (a fraction rounded
// half to even) that fits the program's 32-bit baud rate.
std::optional<qint32> rateOf(const QString &text)
{
    const auto v = number::whole(text, 1, std::numeric_limits<qint32>::max());
    if (!v)
        return std::nullopt;
    return qint32(*v);
}

// The port opened: the line hands over every received byte as bytes and
// raises no receive notification, so there is nothing to set here.
void OpenOnComm(AppContext &) {}

QString portName(int n)
{
    return QStringLiteral("COM%1").arg(n);
}
} // namespace

QStringList baudList()
{
    return {QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),
            QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600")};
}

QString lineSettings(qint32 baud)
{
    return QStringLiteral("%1,N,8,1").arg(baud);
}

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
    SerialLine &line = ctx.line;
    if (line.isOpen())
        line.close();
    // No entry chosen: port 0 is refused and the port stays what it was.
    line.setCommPort(selectedEntry(ctx.form.ui->Combo1) + 1);
    if (line.isOpen()) {
        ctx.messages.show(kPortInUse, kTitleInformation, MessageIcon::Warning);
        return;
    }
    if (!line.open()) {
        // Not reported, but the window must not look connected.
        ctx.form.showLamp(Lamp::Red);
        return;
    }
    OpenOnComm(ctx);
    ctx.state.portReady = true;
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

void PortSettings::openAndSaveNow()
{
    SerialLine &line = m_ctx.line;
    QComboBox *baudBox = m_ctx.form.ui->Combo2;

    // The rate: the chosen entry; with none chosen the number in the box, so
    // that the rate shown, used and saved agree; an empty box takes the
    // first entry. Text that is no rate is refused before anything changes.
    std::optional<qint32> baud;
    const int entry = selectedEntry(baudBox);
    if (entry >= 0) {
        baud = rateOf(baudBox->itemText(entry));
    } else if (baudBox->currentText().trimmed().isEmpty() && baudBox->count() > 0) {
        baud = rateOf(baudBox->itemText(0));
        if (baud)
            baudBox->setCurrentIndex(0);
    } else {
        baud = rateOf(baudBox->currentText());
    }
    if (!baud) {
        m_ctx.messages.show(
            badBoxText(QStringLiteral("波特率"), QStringLiteral("一个正整数波特率，例如 9600")),
            kTitleInformation, MessageIcon::Warning);
        return;
    }

    if (line.isOpen())
        line.close();
    line.setCommPort(selectedEntry(m_ctx.form.ui->Combo1) + 1);
    const int port = line.commPort();
    if (!line.setSettings(lineSettings(*baud))) {
        m_ctx.form.showLamp(Lamp::Red);
        m_ctx.messages.show(QStringLiteral("The baud rate %1 cannot be used on %2; the port is "
                                           "closed and the settings were not saved.")
                                .arg(*baud)
                                .arg(portName(port)),
                            kTitleInformation, MessageIcon::Warning);
        return;
    }
    m_ctx.state.portNumber = qint16(port);
    m_ctx.state.baudRate = *baud;

    if (line.isOpen()) {
        m_ctx.messages.show(kPortInUse, kTitleInformation, MessageIcon::Warning);
        return;
    }
    if (!line.open()) {
        // Saving a port that does not open and calling it a success would
        // hide the fault: the operator is told, and comm.set keeps the last
        // settings that were saved.
        m_ctx.form.showLamp(Lamp::Red);
        // The line's reason may run over several lines (ports.map lines it
        // skipped), so what happened comes first.
        m_ctx.messages.show(QStringLiteral("串口 %1 无法打开，串口设置未保存。\n%2")
                                .arg(portName(port), line.errorString()),
                            kTitleInformation, MessageIcon::Warning);
        return;
    }
    OpenOnComm(m_ctx);
    m_ctx.state.portReady = true;

    const CommSettings saved{qint16(port), *baud};
    QString error;
    if (!saved.writeFile(m_ctx.folder.file(settingsfile::kCommFile), &error)) {
        m_ctx.messages.show(QStringLiteral("The serial port %1 is open, but the port settings "
                                           "could not be saved: %2")
                                .arg(portName(port), error),
                            kTitleInformation, MessageIcon::Warning);
        return;
    }
    m_ctx.messages.show(kSaved, kTitlePrompted, MessageIcon::None);
}

void PortSettings::choosePort()
{
    // The port changes only between two exchanges, never under one.
    m_ctx.gate.run([this] { tq::choosePort(m_ctx); });
}

void PortSettings::retypeBaud(const QString &text)
{
    m_ctx.gate.run([this, text] { retypeBaudNow(text); });
}

void PortSettings::retypeBaudNow(const QString &text)
{
    // Typing goes through partial texts ("1", "19", "192"...); text that is
    // no rate is ignored rather than answered with a message at every key.
    const auto baud = rateOf(text);
    if (!baud)
        return;
    SerialLine &line = m_ctx.line;
    if (!line.isOpen()) {
        if (line.setSettings(lineSettings(*baud)))
            m_ctx.state.baudRate = *baud;
        return;
    }
    line.close();
    if (line.setSettings(lineSettings(*baud)))
        m_ctx.state.baudRate = *baud;
    if (!line.open()) {
        m_ctx.form.showLamp(Lamp::Red);
        m_ctx.messages.show(QStringLiteral("串口 %1 无法重新打开。\n%2")
                                .arg(portName(line.commPort()), line.errorString()),
                            kTitleInformation, MessageIcon::Warning);
        return;
    }
    OpenOnComm(m_ctx);
}

void PortSettings::closePort()
{
    m_ctx.gate.run([this] { closePortNow(); });
}

void PortSettings::closePortNow()
{
    m_ctx.form.showLamp(Lamp::Red);
    if (m_ctx.line.isOpen())
        m_ctx.line.close();
}

} // namespace tq
