#pragma once

#include "gui/window/AppContext.h"

#include <QObject>

namespace tq {

// The frame "记录时间间隔": the logger's recording interval in seconds.
class RecordInterval : public QObject
{
    Q_OBJECT
public:
    RecordInterval(AppContext &ctx, QObject *parent = nullptr);

    void read(); // "读记录时间间隔"
    void set();  // "设置记录时间间隔"

private:
    AppContext &m_ctx;
};

} // namespace tq
