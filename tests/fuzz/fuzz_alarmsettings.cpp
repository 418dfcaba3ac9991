// The reader of alarm.set: a file is read or refused with its line named;
// what is read writes out and reads back as the same settings.
#include "FuzzInput.h"

#include "core/alarms/AlarmSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using tq::alarms::AlarmSettings;
    const QString name = QStringLiteral("alarm.set");
    QString cause;
    const auto read = AlarmSettings::fromBytes(fuzzBytes(data, size), name, &cause);
    if (!read) {
        FUZZ_CHECK(cause.startsWith(name + QStringLiteral(" 第")));
        return 0;
    }
    for (int i = 0; i < tq::alarms::kValueCount; ++i) {
        const auto &l = read->limits(i);
        FUZZ_CHECK(!l.low || !l.high || *l.low <= *l.high);
    }
    const auto back = AlarmSettings::fromBytes(read->bytes(), name, &cause);
    FUZZ_CHECK(back && *back == *read);
    return 0;
}
