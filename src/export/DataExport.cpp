/*
 * Stores the context reference and passes the parent to QObject.
 */
#include "export/DataExport.h"

namespace tq {

DataExport::DataExport(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
}

} // namespace tq
