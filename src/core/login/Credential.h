#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace tq::credential {

// The stored credential of an account: Argon2id in its standard encoded text,
// "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$<salt>$<hash>". A stored
// field that does not decode as such a digest is a password in clear.

struct HashCost {
    quint32 timeCost = 2;      // passes
    quint32 memoryKiB = 19456; // 19 MiB
    quint32 lanes = 1;
};

// The cost new digests are made with: the current OWASP recommendation for
// Argon2id (19 MiB, 2 passes, 1 lane).
inline constexpr HashCost kRecommendedCost{};

inline constexpr int kSaltBytes = 16;
inline constexpr int kHashBytes = 32;

// A digest of the password with a fresh random salt; nothing (and *error
// says why) when the hashing failed.
std::optional<QString> makeDigest(const QString &password, const HashCost &cost = kRecommendedCost,
                                  QString *error = nullptr);

// The stored field has the shape of an Argon2id encoded digest. Whether it
// decodes as one is known only once it has been checked.
bool hasDigestShape(const QString &stored);

enum class Fit {
    Match,
    NoMatch,
    Failed, // the digest could not be checked (*error says why)
};

// Whether the typed password fits the stored credential: for a digest,
// the typed password hashed with the stored salt and cost gives the stored
// hash; for the clear form, the two texts are equal (case-sensitive).
Fit passwordFits(const QString &typed, const QString &stored, QString *error = nullptr);

// Equality whose time depends only on the lengths, not on where the texts
// differ.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace tq::credential
