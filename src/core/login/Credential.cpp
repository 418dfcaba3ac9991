/*
 * Makes Argon2id digests of passwords and checks typed passwords against a stored field.
 * passwordFits sorts the field by its shape first: a digest within the cost limits goes to
 * argon2id_verify, which takes salt and cost from the text itself, and a field that lacks the
 * shape or does not decode is compared as clear text. Passwords become UTF-8 both when a digest is
 * made and when it is checked, so the same text gives the same bytes.
 */
#include "core/login/Credential.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <argon2.h>

#include <vector>

namespace tq::credential {

namespace {
// A digest whose cost is beyond these is not computed at login: a damaged
// or hostile account file must not make the program allocate gigabytes.
constexpr quint64 kMaxMemoryKiB = 1024 * 1024;
constexpr quint64 kMaxTimeCost = 64;
constexpr quint64 kMaxLanes = 16;

const QRegularExpression &digestPattern()
{
    // Built once on first use and shared by later calls. The three captures are memory, passes and
    // lanes, in that order; ten digits at most keep each far inside a quint64.
    static const QRegularExpression re(QStringLiteral(
        R"(^\$argon2id\$v=19\$m=(\d{1,10}),t=(\d{1,10}),p=(\d{1,10})\$[A-Za-z0-9+/]+\$[A-Za-z0-9+/]+$)"));
    return re;
}
} // namespace

std::optional<QString> makeDigest(const QString &password, const HashCost &cost, QString *error)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // The generator fills whole 32-bit words, so kSaltBytes must stay a multiple of 4; 16 bytes
    // take four words.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(salt.data()),
                                         reinterpret_cast<quint32 *>(salt.data() + salt.size()));
    const QByteArray pwd = password.toUtf8();
    const size_t length = argon2_encodedlen(cost.timeCost, cost.memoryKiB, cost.lanes, kSaltBytes,
                                            kHashBytes, Argon2_id);
    std::vector<char> encoded(length + 1, '\0');
    const int rc = argon2id_hash_encoded(cost.timeCost, cost.memoryKiB, cost.lanes, pwd.constData(),
                                         size_t(pwd.size()), salt.constData(), size_t(salt.size()),
                                         kHashBytes, encoded.data(), encoded.size());
    if (rc != ARGON2_OK) {
        if (error)
            *error = QStringLiteral("Argon2id: %1").arg(QLatin1String(argon2_error_message(rc)));
        return std::nullopt;
    }
    return QString::fromLatin1(encoded.data());
}

bool hasDigestShape(const QString &stored)
{
    return digestPattern().match(stored).hasMatch();
}

Fit passwordFits(const QString &typed, const QString &stored, QString *error)
{
    const QByteArray pwd = typed.toUtf8();
    const QRegularExpressionMatch m = digestPattern().match(stored);
    if (m.hasMatch()) {
        const quint64 memory = m.captured(1).toULongLong();
        const quint64 time = m.captured(2).toULongLong();
        const quint64 lanes = m.captured(3).toULongLong();
        // Tested before argon2id_verify, which would otherwise allocate what the text asks for.
        // The limits themselves are allowed: m=1048576 (1 GiB) passes this test, m=1048577 gives
        // Failed.
        if (memory > kMaxMemoryKiB || time > kMaxTimeCost || lanes > kMaxLanes) {
            if (error)
                *error = QStringLiteral("the stored Argon2id digest asks for m=%1 KiB, t=%2, p=%3, "
                                        "beyond the limits m<=%4, t<=%5, p<=%6")
                             .arg(memory)
                             .arg(time)
                             .arg(lanes)
                             .arg(kMaxMemoryKiB)
                             .arg(kMaxTimeCost)
                             .arg(kMaxLanes);
            return Fit::Failed;
        }
        const QByteArray encoded = stored.toLatin1();
        const int rc = argon2id_verify(encoded.constData(), pwd.constData(), size_t(pwd.size()));
        switch (rc) {
        case ARGON2_OK:
            return Fit::Match;
        case ARGON2_VERIFY_MISMATCH:
            return Fit::NoMatch;
        // These codes say that the check could not run, not that the password is wrong, so they
        // must not end as NoMatch.
        case ARGON2_MEMORY_ALLOCATION_ERROR:
        case ARGON2_THREAD_FAIL:
        case ARGON2_PWD_TOO_LONG:
            if (error)
                *error =
                    QStringLiteral("Argon2id: %1").arg(QLatin1String(argon2_error_message(rc)));
            return Fit::Failed;
        default:
            break; // it does not decode as a digest: the field is a clear password
        }
    }
    return constantTimeEquals(pwd, stored.toUtf8()) ? Fit::Match : Fit::NoMatch;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::max(a.size(), b.size());
    // A length difference is noted up front because missing bytes count as 0 below: "a" and "a"
    // followed by a zero byte would otherwise compare equal.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const auto x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        const auto y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0u;
        // Differences are gathered instead of returning at the first one, which would let the time
        // tell where it lies.
        diff |= x ^ y;
    }
    return diff == 0;
}

} // namespace tq::credential
