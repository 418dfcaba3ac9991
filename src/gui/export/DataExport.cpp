/*
 * Connects the form to the record export. Button clicks start a run in m_export, which gets this
 * object as its view and through it reads the source text and the limit, writes result lines and
 * shows progress and messages. The source is txtReceive and the result goes to txtHaveDone.
 */
#include "gui/export/DataExport.h"

#include "core/export/OfficeProbe.h"
#include "core/link/NumberText.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"
#include "ui_frmMain.h"

#include <QTextCursor>

namespace tq {

// m_export receives this object before the constructor body runs. It is declared after m_ctx, so
// the context that the view methods use is already set by then.
DataExport::DataExport(AppContext &ctx, QObject *parent)
    : QObject(parent), ProgressPanel(ctx.form), m_ctx(ctx), m_export(ctx, *this)
{
    Ui::frmMain *ui = ctx.form.ui;
    connect(ui->Command3, &QAbstractButton::clicked, this, &DataExport::processData);
    connect(ui->cmdDoWithData, &QAbstractButton::clicked, this, &DataExport::exportToExcel);
    connect(ui->cmdClearShow, &QAbstractButton::clicked, this, &DataExport::clearShow);
    connect(ui->Command4, &QAbstractButton::clicked, this, &DataExport::probeOffice);
}

DataExport::~DataExport() = default;

void DataExport::processData()
{
    m_export.process();
}

void DataExport::exportToExcel()
{
    m_export.exportWorkbook();
}

void DataExport::clearShow()
{
    // The source text goes as well as the result, so processing finds nothing until txtReceive is
    // filled again.
    m_ctx.form.ui->txtReceive->clear();
    m_ctx.form.ui->txtHaveDone->clear();
}

void DataExport::probeOffice()
{
    GetInstalledOfficeVersion(); // the answer has no use here
}

std::optional<records::RecordReading> DataExport::sourceRecords() const
{
    // Taken from the box on each call, so the text as it stands at that moment counts.
    return records::readDataText(m_ctx.form.ui->txtReceive->toPlainText());
}

std::optional<double> DataExport::limit() const
{
    return number::parse(m_ctx.form.ui->txtRecord->text());
}

void DataExport::clearLines()
{
    m_ctx.form.ui->txtHaveDone->clear();
}

void DataExport::appendLine(const QString &line)
{
    // A cursor of its own inserts the text, so a selection the operator made in the box is not
    // replaced. No line break is added here: the line has to bring its own.
    QTextCursor cursor(m_ctx.form.ui->txtHaveDone->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(line);
}

void DataExport::showProcessing(int places)
{
    m_ctx.form.ui->Label5_0->setText(QStringLiteral("正在处理"));
    m_ctx.form.ui->Label4_3->setText(QStringLiteral("共%1条").arg(places));
}

void DataExport::tell(const QString &text, Tone tone)
{
    // A note and a warning differ only in their icon; a failure also gets another title.
    switch (tone) {
    case Tone::Note:
        m_ctx.messages.show(text, title::kSystemPrompt, MessageIcon::None);
        break;
    case Tone::Warning:
        m_ctx.messages.show(text, title::kSystemPrompt, MessageIcon::Warning);
        break;
    case Tone::Failure:
        m_ctx.messages.show(text, title::kSystemError, MessageIcon::Critical);
        break;
    }
}

} // namespace tq
