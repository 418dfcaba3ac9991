/*
 * Stores the context reference and passes the parent to QObject.
 */
#include "mainwindow/ModuleSettings.h"

namespace tq {

ModuleSettings::ModuleSettings(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
}

} // namespace tq
