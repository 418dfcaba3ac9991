/*
 * Sets portReady in the shared state and returns true, leaving cause untouched.
 */
#include "mainwindow/Startup.h"

namespace tq {

bool runStartup(AppContext &ctx, QString *cause)
{
    Q_UNUSED(ctx);
    Q_UNUSED(cause);
    ctx.state.portReady = true;
    return true;
}

} // namespace tq
