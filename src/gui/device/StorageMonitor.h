#pragma once

#include "gui/window/AppContext.h"

#include <QObject>

namespace tq {

// The frame "存储状态监测": one read of the two storage-state registers per
// click of "开始监测".
class StorageMonitor : public QObject
{
    Q_OBJECT
public:
    StorageMonitor(AppContext &ctx, QObject *parent = nullptr);

    void read();

private:
    void readNow();

    AppContext &m_ctx;
};

} // namespace tq
