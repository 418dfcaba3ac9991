/*
 * Opens the live curve window for the current logger and passes new readings on to it. The button
 * leads to showLiveCurve, which reuses the open window or makes a new one; the keeper's liveKept
 * signal leads to kept. Both go through m_window, a QPointer that turns null by itself when the
 * window is destroyed.
 */
#include "gui/charts/LiveCurveDisplay.h"

#include "gui/charts/LiveCurveWindow.h"
#include "gui/form/MainForm.h"
#include "gui/form/Messages.h"
#include "gui/history/HistoryKeeper.h"
#include "ui_frmMain.h"

#include <QPushButton>

namespace tq {

LiveCurveDisplay::LiveCurveDisplay(AppContext &ctx, HistoryKeeper &history, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_history(history)
{
    connect(ctx.form.ui->cmdLiveCurve, &QAbstractButton::clicked, this,
            &LiveCurveDisplay::showLiveCurve);
    connect(&history, &HistoryKeeper::liveKept, this, &LiveCurveDisplay::kept);
}

LiveCurveDisplay::~LiveCurveDisplay()
{
    // The window's parent is the main form, so it would otherwise outlive this object. Deleting a
    // null pointer does nothing.
    delete m_window;
}

void LiveCurveDisplay::showLiveCurve()
{
    QString error;
    history::HistoryStore *store = m_history.store(&error);
    // The logger is asked for only when the store opened, so error tells of the step that failed.
    const auto logger = store ? m_history.currentLogger(true, &error) : std::nullopt;
    if (!logger) {
        m_ctx.messages.show(QStringLiteral("实时曲线无法打开：") + error, title::kSystemError,
                            MessageIcon::Critical);
        return;
    }
    // Another port or address since: the window follows the current logger.
    if (m_window && m_window->logger() != logger->id)
        delete m_window;
    // A window deleted just above has already set m_window to null, so this makes its successor.
    if (!m_window) {
        m_window = new LiveCurveWindow(m_ctx, *store, *logger, LiveCurveWindow::Span::TenMinutes,
                                       &m_ctx.form);
        // Closing destroys the window, and the next click starts afresh.
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

LiveCurveWindow *LiveCurveDisplay::window() const
{
    return m_window;
}

void LiveCurveDisplay::kept(qint64 logger, const history::LiveReading &reading)
{
    // Readings of another logger than the one drawn are passed over.
    if (m_window && m_window->logger() == logger)
        m_window->addReading(reading);
}

} // namespace tq
