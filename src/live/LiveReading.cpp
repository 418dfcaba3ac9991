/*
 * Hands the parent to QObject and keeps the context by reference.
 */
#include "live/LiveReading.h"

namespace tq {

LiveReading::LiveReading(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
}

} // namespace tq
