#pragma once

#include "core/history/HistoryTypes.h"
#include "gui/window/AppContext.h"

#include <QObject>
#include <QPointer>

namespace tq {

class HistoryKeeper;
class LiveCurveWindow;

// The button "实时曲线" on the tab 实时采集: the window of the current
// logger's live readings, which every live reading kept afterwards goes on
// to.
class LiveCurveDisplay : public QObject
{
    Q_OBJECT
public:
    LiveCurveDisplay(AppContext &ctx, HistoryKeeper &history, QObject *parent = nullptr);
    ~LiveCurveDisplay() override;

    void showLiveCurve(); // cmdLiveCurve
    // The window, while it is open.
    LiveCurveWindow *window() const;

private:
    void kept(qint64 logger, const history::LiveReading &reading);

    AppContext &m_ctx;
    HistoryKeeper &m_history;
    QPointer<LiveCurveWindow> m_window;
};

} // namespace tq
