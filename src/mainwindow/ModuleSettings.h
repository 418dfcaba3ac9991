/*
 * Declares a QObject that refers to the shared AppContext, which must outlive it.
 */
#pragma once

#include "mainwindow/AppContext.h"

#include <QObject>

namespace tq {

class ModuleSettings : public QObject
{
    Q_OBJECT
public:
    ModuleSettings(AppContext &ctx, QObject *parent = nullptr);

private:
    AppContext &m_ctx;
};

} // namespace tq
