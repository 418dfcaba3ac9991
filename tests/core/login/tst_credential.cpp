// The stored credential of an account: Argon2id digests in the standard
// encoded text, the clear form, and the fields that only look like digests.
#include "core/login/Credential.h"

#include <QRegularExpression>
#include <QTest>

using namespace tq;
using namespace tq::credential;

Q_DECLARE_METATYPE(tq::credential::Fit)

namespace {
// Cheap enough for tests; the cost is part of the stored text, so a digest
// made with it checks like any other.
constexpr HashCost kCheap{1, 64, 1};

// Published Argon2id vectors for the password "password" and the salt
// "somesalt" (the reference implementation's test suite, also used by the
// Go and Rust implementations).
const QString kVectorP1 = QStringLiteral(
    "$argon2id$v=19$m=256,t=2,p=1$c29tZXNhbHQ$nf65EOgLrQMR/uIPnA4rEsF5h7TKyQwu9U1bMCHGi/4");
const QString kVectorP2 = QStringLiteral(
    "$argon2id$v=19$m=256,t=2,p=2$c29tZXNhbHQ$bQk8UB/VmZZF4Oo79iDXuL5/0ttZwg2f/5U52iv1cDc");

// "$argon2id$v=19$m=..,t=..,p=..$<salt>$<hash>" split at the '$'.
QStringList parts(const QString &digest)
{
    return digest.split(u'$');
}

// The digest with one character of its hash replaced by another base64
// character (the first one, whose bits all count).
QString withHashChanged(const QString &digest)
{
    QStringList p = parts(digest);
    QString &hash = p.last();
    hash[0] = hash[0] == u'A' ? u'B' : u'A';
    return p.join(u'$');
}
} // namespace

class TstCredential : public QObject
{
    Q_OBJECT
private slots:
    void publishedVectors_data();
    void publishedVectors();
    void madeDigestShape();
    void madeDigestChecks_data();
    void madeDigestChecks();
    void recommendedCost();
    void clearForm_data();
    void clearForm();
    void tamperedDigest_data();
    void tamperedDigest();
    void unreasonableCostIsNotComputed();
    void constantTimeEquality_data();
    void constantTimeEquality();
};

void TstCredential::publishedVectors_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Fit>("fit");
    QTest::newRow("p=1 right") << kVectorP1 << "password" << Fit::Match;
    QTest::newRow("p=1 one letter off") << kVectorP1 << "passwore" << Fit::NoMatch;
    QTest::newRow("p=1 case") << kVectorP1 << "Password" << Fit::NoMatch;
    QTest::newRow("p=1 empty") << kVectorP1 << "" << Fit::NoMatch;
    QTest::newRow("p=2 right") << kVectorP2 << "password" << Fit::Match;
    QTest::newRow("p=2 wrong") << kVectorP2 << "password " << Fit::NoMatch;
}

void TstCredential::publishedVectors()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(Fit, fit);
    QVERIFY(hasDigestShape(stored));
    QString error;
    QCOMPARE(passwordFits(typed, stored, &error), fit);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TstCredential::madeDigestShape()
{
    QString error;
    const auto a = makeDigest(QStringLiteral("demo1234"), kCheap, &error);
    QVERIFY2(a, qPrintable(error));
    // 16 bytes of salt are 22 base64 characters, 32 bytes of hash 43; the
    // standard text has no padding.
    static const QRegularExpression shape(QStringLiteral(
        R"(^\$argon2id\$v=19\$m=64,t=1,p=1\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43}$)"));
    QVERIFY2(shape.match(*a).hasMatch(), qPrintable(*a));
    QVERIFY(hasDigestShape(*a));
    QVERIFY(!a->contains(QStringLiteral("demo1234")));

    const QByteArray salt =
        QByteArray::fromBase64(parts(*a)[4].toLatin1(), QByteArray::OmitTrailingEquals);
    QVERIFY(salt.size() >= 16);

    // A fresh salt each time: the same password never gives the same text.
    const auto b = makeDigest(QStringLiteral("demo1234"), kCheap);
    QVERIFY(b);
    QVERIFY(parts(*a)[4] != parts(*b)[4]);
    QVERIFY(parts(*a)[5] != parts(*b)[5]);
}

void TstCredential::madeDigestChecks_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Fit>("fit");
    QTest::newRow("right") << "demo1234"
                           << "demo1234" << Fit::Match;
    QTest::newRow("case of a letter") << "Secret"
                                      << "secret" << Fit::NoMatch;
    QTest::newRow("trailing blank") << "demo1234"
                                    << "demo1234 " << Fit::NoMatch;
    QTest::newRow("prefix") << "demo1234"
                            << "demo" << Fit::NoMatch;
    QTest::newRow("chinese, right") << "密码123"
                                    << "密码123" << Fit::Match;
    QTest::newRow("chinese, wrong") << "密码123"
                                    << "密码124" << Fit::NoMatch;
    QTest::newRow("comma and dollar") << "a,b$c"
                                      << "a,b$c" << Fit::Match;
    QTest::newRow("empty password, right") << ""
                                           << "" << Fit::Match;
    QTest::newRow("empty password, wrong") << ""
                                           << "x" << Fit::NoMatch;
}

void TstCredential::madeDigestChecks()
{
    QFETCH(QString, password);
    QFETCH(QString, typed);
    QFETCH(Fit, fit);
    const auto digest = makeDigest(password, kCheap);
    QVERIFY(digest);
    QCOMPARE(passwordFits(typed, *digest), fit);
    // The digest is never taken for a clear password.
    QCOMPARE(passwordFits(*digest, *digest), Fit::NoMatch);
}

void TstCredential::recommendedCost()
{
    // What the program stores when nobody chose a cost: 19 MiB, 2 passes,
    // 1 lane.
    const auto digest = makeDigest(QStringLiteral("demo1234"));
    QVERIFY(digest);
    QVERIFY2(digest->startsWith(QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$")),
             qPrintable(*digest));
    QCOMPARE(passwordFits(QStringLiteral("demo1234"), *digest), Fit::Match);
}

void TstCredential::clearForm_data()
{
    // Fields that are not Argon2id digests: each is a password in clear,
    // matched by exactly its own text.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("digestShape");
    const QString hash = parts(kVectorP1).last();
    QTest::newRow("plain") << "Passw0rd" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("marker alone") << "$argon2id$" << false;
    QTest::newRow("argon2i, not id")
        << "$argon2i$v=19$m=256,t=2,p=1$c29tZXNhbHQ$iekCn0Y3spW+sCcFanM2xBT63UP2sghkUoHLIUpWRS8"
        << false;
    QTest::newRow("version 16") << "$argon2id$v=16$m=256,t=2,p=1$c29tZXNhbHQ$" + hash << false;
    QTest::newRow("no version") << "$argon2id$m=256,t=2,p=1$c29tZXNhbHQ$" + hash << false;
    QTest::newRow("upper-case marker")
        << "$ARGON2ID$v=19$m=256,t=2,p=1$c29tZXNhbHQ$" + hash << false;
    QTest::newRow("leading blank") << " " + kVectorP1 << false;
    QTest::newRow("trailing text") << kVectorP1 + "x!" << false;
    QTest::newRow("padded base64") << kVectorP1 + "=" << false;
    QTest::newRow("no hash") << "$argon2id$v=19$m=256,t=2,p=1$c29tZXNhbHQ$" << false;
    // The shape of a digest, but it does not decode as one.
    QTest::newRow("salt of 4 bytes") << "$argon2id$v=19$m=256,t=2,p=1$c2FsdA$" + hash << true;
    QTest::newRow("memory below 8 KiB per lane")
        << "$argon2id$v=19$m=4,t=2,p=1$c29tZXNhbHQ$" + hash << true;
    QTest::newRow("no passes") << "$argon2id$v=19$m=256,t=0,p=1$c29tZXNhbHQ$" + hash << true;
    QTest::newRow("cut base64") << kVectorP1.chopped(1) << true;
    QTest::newRow("one base64 character") << "$argon2id$v=19$m=256,t=2,p=1$c29tZXNhbHQ$A" << true;
}

void TstCredential::clearForm()
{
    QFETCH(QString, stored);
    QFETCH(bool, digestShape);
    QCOMPARE(hasDigestShape(stored), digestShape);
    QString error;
    QCOMPARE(passwordFits(stored, stored, &error), Fit::Match);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(passwordFits(QStringLiteral("password"), stored), Fit::NoMatch);
    QCOMPARE(passwordFits(stored.toUpper() + "x", stored), Fit::NoMatch);
}

void TstCredential::tamperedDigest_data()
{
    QTest::addColumn<QString>("stored");
    const QString v = kVectorP1;
    QTest::newRow("hash") << withHashChanged(v);
    QTest::newRow("salt") << QString(v).replace("$c29tZXNhbHQ$", "$d29tZXNhbHQ$");
    QTest::newRow("passes") << QString(v).replace("t=2", "t=3");
    QTest::newRow("memory") << QString(v).replace("m=256", "m=264");
    QTest::newRow("lanes") << QString(v).replace("p=1", "p=2");
}

void TstCredential::tamperedDigest()
{
    // A digest that still decodes is still a digest: the right password no
    // longer fits, and neither does the stored text typed as a password.
    QFETCH(QString, stored);
    QVERIFY(hasDigestShape(stored));
    QString error;
    QCOMPARE(passwordFits(QStringLiteral("password"), stored, &error), Fit::NoMatch);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(passwordFits(stored, stored), Fit::NoMatch);
}

void TstCredential::unreasonableCostIsNotComputed()
{
    // A damaged or hostile account file must not make a login allocate
    // gigabytes or run for minutes; the check fails with a reason instead.
    const QString hash = parts(kVectorP1).last();
    for (const QString &cost :
         {QStringLiteral("m=4194304,t=2,p=1"), QStringLiteral("m=256,t=100000,p=1"),
          QStringLiteral("m=256,t=2,p=255")}) {
        const QString stored = "$argon2id$v=19$" + cost + "$c29tZXNhbHQ$" + hash;
        QString error;
        QCOMPARE(passwordFits(QStringLiteral("password"), stored, &error), Fit::Failed);
        QVERIFY2(!error.isEmpty(), qPrintable(cost));
    }
}

void TstCredential::constantTimeEquality_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << QByteArray("secret") << QByteArray("secret") << true;
    QTest::newRow("both empty") << QByteArray() << QByteArray("") << true;
    QTest::newRow("first byte") << QByteArray("secret") << QByteArray("Secret") << false;
    QTest::newRow("last byte") << QByteArray("secret") << QByteArray("secreT") << false;
    QTest::newRow("prefix") << QByteArray("secret") << QByteArray("secre") << false;
    QTest::newRow("longer") << QByteArray("secret") << QByteArray("secret\0", 7) << false;
    QTest::newRow("empty and not") << QByteArray() << QByteArray("a") << false;
    QTest::newRow("high bytes") << QByteArray("\xE5\xAF\x86") << QByteArray("\xE5\xAF\x87")
                                << false;
}

void TstCredential::constantTimeEquality()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    QCOMPARE(constantTimeEquals(a, b), equal);
    QCOMPARE(constantTimeEquals(b, a), equal);
}

QTEST_APPLESS_MAIN(TstCredential)
#include "tst_credential.moc"
