#include "gui/form/ProgressPanel.h"

#include "gui/form/MainForm.h"
#include "ui_frmMain.h"

#include <QLabel>

namespace tq {

void ProgressPanel::showProgress(bool shown)
{
    m_form.ui->PicCounter->setVisible(shown);
}

void ProgressPanel::showCounter(const QString &text)
{
    m_form.ui->lblCountIC->setText(text);
}

} // namespace tq
