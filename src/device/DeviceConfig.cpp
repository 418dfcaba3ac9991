#include "device/DeviceConfig.h"

namespace tq {

DeviceConfig::DeviceConfig(AppContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
}

} // namespace tq
