#pragma once

#include "gui/window/AppContext.h"

namespace tq {

// The main window's start-up. False, with the precise cause, when a step
// failed; start-up stops at the first failing step.
bool runStartup(AppContext &ctx, QString *cause);

} // namespace tq
