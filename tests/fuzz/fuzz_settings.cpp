// The readers of comm.set and ModSet.set; whatever they accept is written
// back and read again unchanged.
#include "FuzzInput.h"

#include "core/settings/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    QString reason;
    if (const auto comm = tq::CommSettings::fromBytes(bytes, &reason)) {
        const auto again = tq::CommSettings::fromBytes(comm->bytes(), &reason);
        FUZZ_CHECK(again && again->port == comm->port && again->baud == comm->baud);
    } else {
        FUZZ_CHECK(!reason.isEmpty());
    }
    if (const auto setup = tq::ModuleSetup::fromBytes(bytes, &reason)) {
        const auto again = tq::ModuleSetup::fromBytes(setup->bytes(), &reason);
        FUZZ_CHECK(again && again->bytes() == setup->bytes());
    } else {
        FUZZ_CHECK(!reason.isEmpty());
    }
    return 0;
}
