/*
 * Reads the port settings and then the module settings into the shared state, stopping at the
 * first file that fails so that its cause is the one reported.
 */
#include "core/settings/StartupSettings.h"

#include "core/settings/ProgramFolder.h"
#include "core/settings/ProgramState.h"

namespace tq::settings {

std::optional<Loaded> loadSettings(const ProgramFolder &folder, ProgramState &state, QString *cause)
{
    QString why;
    const auto comm = CommSettings::readFile(folder.file(settingsfile::kCommFile), &why);
    if (comm) {
        state.portNumber = comm->port;
        state.baudRate = comm->baud;
    }
    // When this second read fails, the port and rate taken from the first file stay in state.
    const auto setup =
        comm ? ModuleSetup::readFile(folder.file(settingsfile::kModuleFile), &why) : std::nullopt;
    if (!setup) {
        if (cause)
            *cause = why;
        return std::nullopt;
    }
    state.channelsPerModule = setup->channelsPerModule;
    state.valuesPerRecord = setup->valuesPerRecord;
    state.moduleCount = setup->moduleCount;
    // comm is set here, since an empty comm makes setup empty too. The device address travels only
    // in this result; ProgramState has no field for it.
    return Loaded{*comm, *setup};
}

} // namespace tq::settings
