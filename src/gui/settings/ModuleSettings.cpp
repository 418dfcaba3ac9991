#include "gui/settings/ModuleSettings.h"

#include "core/link/NumberText.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/SettingsFile.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"

#include "ui_frmMain.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace tq {

namespace {
const QString kSaved = QStringLiteral("设备初始设置保存成功");

// One box of the frame with the range its number must lie in.
struct Checked {
    QLineEdit *box;
    QString caption;
    double lo;
    double hi;
    QString outOfRange;
};
} // namespace

ModuleSettings::ModuleSettings(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    connect(ctx.form.ui->cmdSaveSet, &QPushButton::clicked, this, &ModuleSettings::save);
}

void ModuleSettings::save()
{
    Ui::frmMain *ui = m_ctx.form.ui;
    // The frame's own messages carry no title and no icon; so do the ones
    // for a box that holds no number.
    auto tell = [this](const QString &text) {
        m_ctx.messages.show(text, QString(), MessageIcon::None);
    };

    const Checked checks[] = {
        {ui->txtChnnelNum, QStringLiteral("通道数"), 1, 10,
         QStringLiteral("模块通道数最大为1，最大为10，请检查后再保存")},
        {ui->txtDoADDress, QStringLiteral("默认操作设备地址"), 1, 250,
         QStringLiteral("设备地址最小值为1，最大为250，请检查后再保存")},
        {ui->txtMaxofSensor, QStringLiteral("每个节点每个通道传感器数"), 1, 100,
         QStringLiteral("一个通道最多接传感器数为100，最少为1，请检查后再保存")},
    };
    qint16 values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Checked &c = checks[i];
        const auto v = number::parse(c.box->text());
        if (!v) {
            tell(badBoxText(c.caption, QStringLiteral("%1 到 %2 之间的数").arg(c.lo).arg(c.hi)));
            return;
        }
        if (*v < c.lo || *v > c.hi) {
            tell(c.outOfRange);
            return;
        }
        values[i] = qint16(std::floor(*v));
    }

    // The module count is read back as a 16-bit whole number at the next
    // start: a count that does not fit would stop that start.
    const auto count = number::whole(ui->txtModuleNum->text(), std::numeric_limits<qint16>::min(),
                                     std::numeric_limits<qint16>::max(), number::Rounding::Floor);
    if (!count) {
        tell(badBoxText(QStringLiteral("模块总数"), QStringLiteral("-32768 到 32767 之间的整数")));
        return;
    }

    const ModuleSetup setup{values[0], values[1], values[2], qint16(*count)};
    QString error;
    if (!setup.writeFile(m_ctx.folder.file(settingsfile::kModuleFile), &error)) {
        m_ctx.messages.show(QStringLiteral("设备初始设置未能保存：%1").arg(error),
                            title::kSystemError, MessageIcon::Warning);
        return;
    }
    m_ctx.messages.show(kSaved, title::kSystemPrompt, MessageIcon::None);
}

} // namespace tq
