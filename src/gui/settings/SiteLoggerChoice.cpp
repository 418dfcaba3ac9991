/*
 * Offers the loggers listed in the site file and, when one is picked, fills in its station address
 * and opens its port. A port that matches an entry of the COM list goes the ordinary way through
 * that list; another name is set on m_line as a device path. The path overrides the COM number, so
 * it has to be emptied whenever a port is chosen by number. Without the file, the box and its
 * label are hidden.
 */
#include "gui/settings/SiteLoggerChoice.h"

#include "core/link/CommandGate.h"
#include "core/link/PortLine.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/SerialSettings.h"
#include "gui/form/MainForm.h"
#include "gui/settings/PortSettings.h"

#include "ui_frmMain.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>

namespace tq {

namespace {
// The COM number of a port named "COMn"; 0 for any other name.
int comNumber(const QString &port)
{
    // "COM12" and "com12" both give 12, while "COM0", "COM01" and "/dev/ttyUSB0" give 0.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(port);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}
} // namespace

SiteLoggerChoice::SiteLoggerChoice(AppContext &ctx, PortLine *line, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_line(line)
{
    Ui::frmMain *ui = ctx.form.ui;
    QComboBox *box = ui->cboSiteLogger;
    const QString path = ctx.folder.file(site::kLoggersFile);
    if (!QFileInfo::exists(path)) {
        box->hide();
        ui->lblSiteLogger->hide();
    } else {
        QString cause;
        if (const auto set = site::LoggerSet::readFile(path, &cause)) {
            m_loggers = set->loggers();
            for (const site::SiteLogger &l : std::as_const(m_loggers))
                box->addItem(
                    QStringLiteral("%1（%2，地址 %3）").arg(l.name, l.port).arg(l.address));
            // Adding the first item to an empty combo box makes it current; this undoes that, so
            // no logger looks chosen before the operator picks one.
            box->setCurrentIndex(-1);
            // activated comes only from the operator's choice, so the setCurrentIndex() in pick()
            // does not call pick() again.
            connect(box, &QComboBox::activated, this, &SiteLoggerChoice::pick);
        } else {
            box->addItem(QStringLiteral("loggers.set 有误"));
            box->setToolTip(cause);
            box->setEnabled(false);
        }
    }
    // Made before 串口设置's own handler, so that a COM number chosen by the
    // operator is no longer overridden by a port named outright.
    connect(ui->Combo1, &QComboBox::currentIndexChanged, this,
            &SiteLoggerChoice::portChosenByNumber);
}

void SiteLoggerChoice::portChosenByNumber()
{
    if (m_picking || !m_line)
        return;
    m_line->setDevicePath({});
}

void SiteLoggerChoice::pick(int index)
{
    // Guards the at() below, which requires a valid index.
    if (index < 0 || index >= m_loggers.size())
        return;
    const site::SiteLogger logger = m_loggers.at(index);
    Ui::frmMain *ui = m_ctx.form.ui;
    ui->cboSiteLogger->setCurrentIndex(index);
    ui->txtStationID->setText(QString::number(logger.address));
    const int n = comNumber(logger.port);
    // The name is rebuilt from the number, so a port written "com3" in the file still finds the
    // entry "COM3".
    const int entry = n > 0 ? ui->Combo1->findText(QStringLiteral("COM%1").arg(n)) : -1;
    if (entry >= 0) {
        // Done here as well as in portChosenByNumber(), because that slot does not run when the
        // entry is already the current one.
        if (m_line)
            m_line->setDevicePath({});
        // Setting the index it already has would emit no signal, so in that case the port is
        // opened by a direct call.
        if (ui->Combo1->currentIndex() != entry)
            ui->Combo1->setCurrentIndex(entry); // 串口设置 opens it, as for the operator
        else
            m_ctx.gate.run([this] { tq::choosePort(m_ctx); });
        return;
    }
    // A port outside the COM list can be opened only through m_line. By now the station address
    // has already been filled in.
    if (!m_line) {
        ui->lblPortState->setText(QStringLiteral("记录仪“%1”的端口 %2 只能在本程序自己的串口上打开")
                                      .arg(logger.name, logger.port));
        return;
    }
    // The logger is captured by value, so the command does not depend on the locals of pick() if
    // the gate runs it later.
    m_ctx.gate.run([this, logger] {
        // The path has to be in place before choosePort() opens the line. With no entry selected,
        // -1 + 1 would give port 0, which is refused, so max() raises it to 1.
        m_line->setDevicePath(logger.port);
        // The COM number does not matter while a port is named outright.
        const int com = std::max(1, selectedEntry(m_ctx.form.ui->Combo1) + 1);
        const serial::Outcome outcome = serial::choosePort(m_ctx.line, m_ctx.state, com);
        if (outcome.kind == serial::Outcome::Kind::Done) {
            m_ctx.form.ui->lblPortState->setText(
                QStringLiteral("记录仪“%1”：%2 已打开").arg(logger.name, logger.port));
        } else {
            // On failure the outcome's own text is preferred, and the line's error string fills in
            // when that is empty.
            m_ctx.form.showLamp(Lamp::Red);
            m_ctx.form.ui->lblPortState->setText(
                QStringLiteral("记录仪“%1”的端口未能打开：%2")
                    .arg(logger.name,
                         outcome.text.isEmpty() ? m_ctx.line.errorString() : outcome.text));
        }
    });
}

} // namespace tq
