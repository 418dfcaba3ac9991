#pragma once

#include "gui/window/AppContext.h"

#include <QObject>

namespace tq {

// The frame "设备时钟": the logger's real-time clock in the txtTime boxes.
class DeviceClock : public QObject
{
    Q_OBJECT
public:
    DeviceClock(AppContext &ctx, QObject *parent = nullptr);

    void read();        // "读时钟"
    void fillCurrent(); // "当前时间": from the computer's clock, nothing sent
    void write();       // "写时钟"

private:
    AppContext &m_ctx;
};

} // namespace tq
