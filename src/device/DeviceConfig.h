/*
 * A QObject holding a reference to the application context, which must outlive it.
 */
#pragma once

#include "mainwindow/AppContext.h"

#include <QObject>

namespace tq {

class DeviceConfig : public QObject
{
    Q_OBJECT
public:
    DeviceConfig(AppContext &ctx, QObject *parent = nullptr);

private:
    AppContext &m_ctx;
};

} // namespace tq
