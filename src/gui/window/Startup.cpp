#include "gui/window/Startup.h"

#include "core/link/SerialLine.h"
#include "core/login/AccountFile.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/SettingsFile.h"
#include "gui/form/MainForm.h"
#include "gui/settings/PortSettings.h"

#include "ui_frmMain.h"

#include <QComboBox>
#include <QLineEdit>

namespace tq {

bool runStartup(AppContext &ctx, QString *cause)
{
    auto fail = [cause](const QString &why) {
        if (cause)
            *cause = why;
        return false;
    };
    Ui::frmMain *ui = ctx.form.ui;
    ProgramState &state = ctx.state;
    QString why;

    // 1-2: the saved port settings and the module settings.
    const QString commPath = ctx.folder.file(settingsfile::kCommFile);
    const auto comm = CommSettings::readFile(commPath, &why);
    if (!comm)
        return fail(why);
    state.portNumber = comm->port;
    state.baudRate = comm->baud;

    const auto setup = ModuleSetup::readFile(ctx.folder.file(settingsfile::kModuleFile), &why);
    if (!setup)
        return fail(why);
    state.channelsPerModule = setup->channelsPerModule;
    state.valuesPerRecord = setup->valuesPerRecord;
    state.moduleCount = setup->moduleCount;

    // 3: the baud list.
    ui->Combo2->clear();
    ui->Combo2->addItems(baudList());

    // 4: the start-up port is the one saved last.
    const int p = comm->port;

    // 5
    ui->txtStationID->setText(QString::number(setup->deviceAddress));
    ui->txtDataLength->setText(QString::number(setup->valuesPerRecord));

    // 6: the port, still closed, takes the saved settings.
    SerialLine &line = ctx.line;
    if (!line.setCommPort(p))
        return fail(QStringLiteral("%1: field 1 (port number): the port COM%2 is refused")
                        .arg(commPath)
                        .arg(p));
    line.discardInput();
    line.discardOutput();
    if (!line.setSettings(lineSettings(comm->baud)))
        return fail(QStringLiteral("%1: field 2 (baud rate): the line settings %2 are refused")
                        .arg(commPath, lineSettings(comm->baud)));

    // 7: the saved rate's entry, when it has one; no handler runs. A rate
    // outside the list stays visible in the box, so the rate shown is the
    // rate in force.
    const int entry = baudList().indexOf(QString::number(comm->baud));
    ui->Combo2->setCurrentIndex(entry);
    if (entry < 0)
        ui->Combo2->setEditText(QString::number(comm->baud));

    // 8: selecting the port runs the choose-port handler, which opens it.
    const int port = ui->Combo1->findText(QStringLiteral("COM%1").arg(p),
                                          Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (port >= 0) {
        if (ui->Combo1->currentIndex() == port)
            choosePort(ctx);
        else
            ui->Combo1->setCurrentIndex(port);
    }

    // 9
    if (!accounts::readTable(ctx.folder.file(accounts::kLoginFile), &state.accounts, &why))
        return fail(why);

    // 10
    state.portReady = true;
    return true;
}

} // namespace tq
