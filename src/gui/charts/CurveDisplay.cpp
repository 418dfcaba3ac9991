#include "gui/charts/CurveDisplay.h"

#include "core/analysis/RecordCurves.h"
#include "core/link/NumberText.h"
#include "gui/charts/CurveWindow.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"
#include "ui_frmMain.h"

#include <cmath>

namespace tq {

CurveDisplay::CurveDisplay(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    connect(ctx.form.ui->cmdShowCurves, &QAbstractButton::clicked, this, &CurveDisplay::showCurves);
}

CurveDisplay::~CurveDisplay()
{
    delete m_window;
}

CurveWindow *CurveDisplay::window() const
{
    return m_window;
}

void CurveDisplay::showCurves()
{
    Ui::frmMain *ui = m_ctx.form.ui;
    const QString raw = ui->txtReceive->toPlainText();
    if (raw.isEmpty()) {
        m_ctx.messages.show(QStringLiteral("数据源为空，请先读取记录仪数据!"), title::kSystemPrompt,
                            MessageIcon::None);
        return;
    }
    // The record limit as processing reads it: a text that is no number
    // would end processing before its first record.
    const auto limit = number::parse(ui->txtRecord->text());
    if (!limit) {
        m_ctx.messages.show(QStringLiteral("曲线未能显示：") +
                                badBoxText(QStringLiteral("条数"), QStringLiteral("记录条数")),
                            title::kSystemError, MessageIcon::Critical);
        return;
    }
    RecordCurves curves = readCurves(raw, m_ctx.state.valuesPerRecord, *limit);
    if (curves.records() == 0 || curves.series.isEmpty()) {
        m_ctx.messages.show(QStringLiteral("数据源中没有可以画成曲线的记录。"),
                            title::kSystemPrompt, MessageIcon::None);
        return;
    }

    // A new window in the place of the last one, which the operator may
    // have moved.
    const QRect place = m_window ? m_window->geometry() : QRect();
    delete m_window;
    m_window = new CurveWindow(m_ctx, std::move(curves), &m_ctx.form);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with its main window, whatever curves are open.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    if (place.isValid())
        m_window->setGeometry(place);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace tq
