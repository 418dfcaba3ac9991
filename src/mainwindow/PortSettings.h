/*
 * Declares a QObject that refers to the shared AppContext, which must outlive it.
 */
#pragma once

#include "mainwindow/AppContext.h"

#include <QObject>

namespace tq {

class PortSettings : public QObject
{
    Q_OBJECT
public:
    PortSettings(AppContext &ctx, QObject *parent = nullptr);

private:
    AppContext &m_ctx;
};

} // namespace tq
