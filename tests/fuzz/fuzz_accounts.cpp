// The readers of login.set and startlogin.set; an account line the program
// writes reads back as the same account.
#include "FuzzInput.h"

#include "core/login/AccountFile.h"
#include "core/settings/ProgramState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QList<tq::Account> table = tq::accounts::table(bytes);
    FUZZ_CHECK(table.size() == tq::ProgramState::kAccountEntries);
    tq::accounts::rememberedName(bytes);

    // The input split in two at its first NUL: a name and a credential.
    const QString text = fuzzText(data, size);
    const qsizetype cut = text.indexOf(QChar(0));
    const QString name = cut < 0 ? text : text.left(cut);
    const QString credential = cut < 0 ? QString() : text.mid(cut + 1);
    if (const auto line = tq::accounts::accountLine(name, credential)) {
        const QList<tq::Account> back = tq::accounts::table(*line);
        FUZZ_CHECK(back[0].name == name && back[0].credential == credential);
    }
    if (const auto line = tq::accounts::rememberLine(name))
        FUZZ_CHECK(tq::accounts::rememberedName(*line) == name);
    return 0;
}
