/*
 * Holds the window's context by reference, so the context must stay alive while the object uses
 * it.
 */
#pragma once

#include "mainwindow/AppContext.h"

#include <QObject>

namespace tq {

class LiveReading : public QObject
{
    Q_OBJECT
public:
    LiveReading(AppContext &ctx, QObject *parent = nullptr);

private:
    AppContext &m_ctx;
};

} // namespace tq
