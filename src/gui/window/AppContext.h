#pragma once

#include "core/CoreContext.h"
#include "core/settings/ProgramState.h"

namespace tq {

class MainForm;
class Messages;

// What every command handler of the window works with: the core's context,
// the form whose boxes it reads and writes, and the message boxes.
struct AppContext : CoreContext {
    MainForm &form;
    Messages &messages;
};

} // namespace tq
