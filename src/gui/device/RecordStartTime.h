#pragma once

#include "gui/window/AppContext.h"

#include <QObject>

namespace tq {

// The start-of-recording time, read and written through the clock boxes by
// two buttons that the form keeps hidden.
class RecordStartTime : public QObject
{
    Q_OBJECT
public:
    RecordStartTime(AppContext &ctx, QObject *parent = nullptr);

    void read();  // "读开始记录时间"
    void write(); // "设置开始记录时间"

private:
    AppContext &m_ctx;
};

} // namespace tq
