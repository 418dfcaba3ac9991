/*
 * Stores the context reference and passes the parent to QObject.
 */
#include "mainwindow/PortSettings.h"

namespace tq {

PortSettings::PortSettings(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
}

} // namespace tq
