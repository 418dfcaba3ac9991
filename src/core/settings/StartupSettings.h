#pragma once

#include "core/settings/SettingsFile.h"

#include <QString>
#include <optional>

namespace tq {

class ProgramFolder;
struct ProgramState;

namespace settings {

struct Loaded {
    CommSettings comm;
    ModuleSetup setup;
};

// comm.set and ModSet.set of the program folder into the shared values.
// Nothing, with the cause (file, field, reason), when either cannot be read.
std::optional<Loaded> loadSettings(const ProgramFolder &folder, ProgramState &state,
                                   QString *cause);

} // namespace settings
} // namespace tq
