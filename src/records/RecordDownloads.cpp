#include "records/RecordDownloads.h"

namespace tq {

RecordDownloads::RecordDownloads(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
}

} // namespace tq
