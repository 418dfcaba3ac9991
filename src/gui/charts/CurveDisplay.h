#pragma once

#include "gui/window/AppContext.h"

#include <QObject>
#include <QPointer>

namespace tq {

class CurveWindow;

// The button "显示曲线": the downloaded data text, processed as "处理数据"
// processes it, shown as curves and statistics in the window "温湿度曲线".
// Reads the data text, the record limit and V; writes nothing in the main
// window's boxes, its work tables or its files.
class CurveDisplay : public QObject
{
    Q_OBJECT
public:
    CurveDisplay(AppContext &ctx, QObject *parent = nullptr);
    ~CurveDisplay() override;

    void showCurves(); // cmdShowCurves

    // The window of the last click, while it is open.
    CurveWindow *window() const;

private:
    AppContext &m_ctx;
    QPointer<CurveWindow> m_window;
};

} // namespace tq
