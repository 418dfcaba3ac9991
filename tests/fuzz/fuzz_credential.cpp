// The test whether a stored field is an Argon2id digest, and the password
// check against it.
#include "FuzzInput.h"

#include "core/login/Credential.h"

#include <QRegularExpression>

namespace {
// A digest that asks for much memory or many passes is allowed (the program
// has its own limits) but would make each input slow; such inputs only go
// through the shape test.
bool cheapEnough(const QString &stored)
{
    static const QRegularExpression cost(QStringLiteral(R"(m=(\d+),t=(\d+),p=(\d+))"));
    const auto m = cost.match(stored);
    return !m.hasMatch() || (m.captured(1).toULongLong() <= 64 &&
                             m.captured(2).toULongLong() <= 2 && m.captured(3).toULongLong() <= 2);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString stored = fuzzText(data, size);
    const bool shape = tq::credential::hasDigestShape(stored);
    if (!shape) {
        // The clear form: the field itself is the password.
        FUZZ_CHECK(tq::credential::passwordFits(stored, stored) == tq::credential::Fit::Match);
        FUZZ_CHECK(tq::credential::passwordFits(stored + QLatin1Char('x'), stored) ==
                   tq::credential::Fit::NoMatch);
        return 0;
    }
    if (cheapEnough(stored))
        tq::credential::passwordFits(QStringLiteral("password"), stored);
    return 0;
}
