#include "gui/window/Startup.h"

#include "core/login/AccountFile.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/SerialSettings.h"
#include "core/settings/StartupSettings.h"
#include "gui/form/MainForm.h"
#include "gui/settings/PortSettings.h"

#include "ui_frmMain.h"

#include <QComboBox>
#include <QLineEdit>

namespace tq {

bool runStartup(AppContext &ctx, QString *cause)
{
    const auto loaded = settings::loadSettings(ctx.folder, ctx.state, cause);
    if (!loaded)
        return false;
    const CommSettings &comm = loaded->comm;
    Ui::frmMain *ui = ctx.form.ui;
    ui->Combo2->clear();
    ui->Combo2->addItems(serial::baudList());
    ui->txtStationID->setText(QString::number(loaded->setup.deviceAddress));
    ui->txtDataLength->setText(QString::number(loaded->setup.valuesPerRecord));

    // The port, still closed, takes the saved settings.
    if (!serial::prepareLine(ctx.line, comm, ctx.folder.file(settingsfile::kCommFile), cause))
        return false;

    // The saved rate's entry, when it has one; no handler runs. A rate
    // outside the list stays visible in the box, so the rate shown is the
    // rate in force.
    const int entry = serial::baudList().indexOf(QString::number(comm.baud));
    ui->Combo2->setCurrentIndex(entry);
    if (entry < 0)
        ui->Combo2->setEditText(QString::number(comm.baud));

    // Selecting the saved port runs the choose-port handler, which opens it.
    const int port = ui->Combo1->findText(QStringLiteral("COM%1").arg(comm.port),
                                          Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (port >= 0) {
        if (ui->Combo1->currentIndex() == port)
            choosePort(ctx);
        else
            ui->Combo1->setCurrentIndex(port);
    }

    if (!accounts::readTable(ctx.folder.file(accounts::kLoginFile), &ctx.state.accounts, cause))
        return false;
    ctx.state.portReady = true;
    return true;
}

} // namespace tq
