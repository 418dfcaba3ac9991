// The reader of history.set: a server address it accepts reads back the
// same from its own form, a file is a clean absolute path, neither holds a
// control character, and a refusal names the line.
#include "FuzzInput.h"

#include "core/history/HistorySettings.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tq::history;
    const QByteArray bytes = fuzzBytes(data, size);
    const QString folder = QStringLiteral("/srv/tq");
    QString why;
    if (const auto url = historyUrlFromBytes(bytes, QStringLiteral("history.set"), folder, &why)) {
        for (QChar c : url->display())
            FUZZ_CHECK(c.category() != QChar::Other_Control);
        if (url->engine() == HistoryUrl::Engine::Postgresql) {
            const auto again = HistoryUrl::parse(url->display(), folder, &why);
            FUZZ_CHECK(again && again->display() == url->display());
        } else {
            FUZZ_CHECK(QDir::isAbsolutePath(url->filePath()) &&
                       QDir::cleanPath(url->filePath()) == url->filePath());
        }
    } else {
        FUZZ_CHECK(why.startsWith(QStringLiteral("history.set 第 ")));
    }
    return 0;
}
