#pragma once

#include "core/device/ClockBlock.h"
#include "gui/window/AppContext.h"

#include <QObject>

class QAbstractButton;

namespace tq {

// One clock block of the logger read into and written from the txtTime
// boxes: the clock ("读时钟", "写时钟") or the start of recording (two
// buttons the form keeps hidden, "读开始记录时间", "设置开始记录时间").
class ClockBlockCommands : public QObject
{
    Q_OBJECT
public:
    ClockBlockCommands(AppContext &ctx, const device::ClockBlock &block,
                       QAbstractButton *readButton, QAbstractButton *writeButton,
                       QObject *parent = nullptr);

    void read();
    void write();

protected:
    AppContext &m_ctx;

private:
    void writeNow();

    device::ClockBlock m_block;
};

// The frame "设备时钟": the clock block and "当前时间", which fills the boxes
// from the computer's clock and sends nothing.
class DeviceClock : public ClockBlockCommands
{
    Q_OBJECT
public:
    DeviceClock(AppContext &ctx, QObject *parent = nullptr);

    void fillCurrent();
};

} // namespace tq
