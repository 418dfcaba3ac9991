/*
 * Forwards the progress calls of ProgressView to two controls of the main form, writing the
 * counter as plain decimal text.
 */
#include "gui/form/ProgressPanel.h"

#include "core/records/RecordText.h"
#include "gui/form/MainForm.h"
#include "ui_frmMain.h"

#include <QLabel>

namespace tq {

void ProgressPanel::showProgress(bool shown)
{
    m_form.ui->PicCounter->setVisible(shown);
}

void ProgressPanel::showCounter(double number)
{
    m_form.ui->lblCountIC->setText(records::plainDecimal(number));
}

} // namespace tq
