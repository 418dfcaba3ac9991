// The reader of history.set: what it accepts names the same database when
// its own form is read again, and a refusal names the line.
#include "FuzzInput.h"

#include "core/history/HistorySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tq::history;
    const QByteArray bytes = fuzzBytes(data, size);
    const QString folder = QStringLiteral("/srv/tq");
    QString why;
    if (const auto url = historyUrlFromBytes(bytes, QStringLiteral("history.set"), folder, &why)) {
        const auto again = HistoryUrl::parse(url->display(), folder, &why);
        FUZZ_CHECK(again && again->display() == url->display() && again->engine() == url->engine());
    } else {
        FUZZ_CHECK(why.startsWith(QStringLiteral("history.set 第 ")));
    }
    return 0;
}
