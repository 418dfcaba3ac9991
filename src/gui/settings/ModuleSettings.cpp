/*
 * Takes the texts of the four module boxes, has them checked as one set and writes them to the
 * module file, ending in one message whichever way it goes. It sends nothing to the logger, so it
 * does not use the command gate.
 */
#include "gui/settings/ModuleSettings.h"

#include "core/settings/ProgramFolder.h"
#include "core/settings/SettingsFile.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"

#include "ui_frmMain.h"

#include <QLineEdit>
#include <QPushButton>

namespace tq {

namespace {
const QString kSaved = QStringLiteral("设备初始设置保存成功");
} // namespace

ModuleSettings::ModuleSettings(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    connect(ctx.form.ui->cmdSaveSet, &QPushButton::clicked, this, &ModuleSettings::save);
}

void ModuleSettings::save()
{
    Ui::frmMain *ui = m_ctx.form.ui;
    QString message;
    // One unusable text yields no setup at all, and message then holds the reason; the file is not
    // touched.
    const auto setup =
        ModuleSetup::fromTexts(ui->txtChnnelNum->text(), ui->txtDoADDress->text(),
                               ui->txtMaxofSensor->text(), ui->txtModuleNum->text(), &message);
    if (!setup) {
        // The frame's own messages carry no title and no icon.
        m_ctx.messages.show(message, QString(), MessageIcon::None);
        return;
    }
    QString error;
    // Success is told only after the write has returned true.
    if (!setup->writeFile(m_ctx.folder.file(settingsfile::kModuleFile), &error)) {
        m_ctx.messages.show(QStringLiteral("设备初始设置未能保存：%1").arg(error),
                            title::kSystemError, MessageIcon::Warning);
        return;
    }
    m_ctx.messages.show(kSaved, title::kSystemPrompt, MessageIcon::None);
}

} // namespace tq
