// The choice of the program folder and its preparation, on folders made in
// a temporary directory: bin/ plays the executable's folder, share/tq8860m
// the installed defaults and home/data the user's data folder.
#include "FileBytes.h"

#include "core/settings/ProgramFolderChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace tq;
using Kind = ProgramFolderChoice::Kind;

namespace {
// Differs from the comm.set texts written to mine, bin and home/data, so the content found
// afterwards tells which folder or default it came from.
const QByteArray kDefaultComm("1,9600\r\n");
const QByteArray kDefaultModSet("1,1,6,2\r\n");

// The state of bin/: no comm.set, a comm.set in a writable folder, or a comm.set in a folder that
// cannot be written.
enum class Exe { Bare, Settings, ReadOnlySettings };
// What the user folder meets: nothing there yet, its own comm.set, a file in place of home, or a
// home that cannot be written. NoDefaults instead leaves out the installed default files.
enum class User { Missing, HoldsComm, ParentIsFile, ParentReadOnly, NoDefaults };

// The file with the folders above it.
void write(const QString &path, const QByteArray &bytes)
{
    // QVERIFY works by returning, so it needs a void function and ends only this helper; the
    // calling test carries on with the failure recorded.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(writeFileBytes(path, bytes));
}

// The marker text keeps a file that cannot be opened apart from an empty one, and the table uses
// it as the expected content.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestProgramFolder : public QObject
{
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void defaultsBesideTheExecutable();
};

// The rows fix an order of choice: a given folder first, then bin/ if it holds a comm.set and can
// be written, otherwise the user folder.
void TestProgramFolder::choice_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<Exe>("exe");
    QTest::addColumn<User>("user");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("path");    // relative to the temporary directory
    QTest::addColumn<QString>("error");   // a part of the error; empty: prepared
    QTest::addColumn<QByteArray>("comm"); // comm.set in the chosen folder afterwards

    QTest::newRow("given") << "mine" << Exe::Settings << User::Missing << Kind::Given << "mine"
                           << "" << QByteArray("7,4800\r\n");
    // A given folder that does not exist is an error; the usable settings in bin/ do not step in
    // for it.
    QTest::newRow("given, missing")
        << "nowhere" << Exe::Settings << User::Missing << Kind::Given << "nowhere"
        << "does not exist" << QByteArray("<missing>");
    QTest::newRow("portable") << "" << Exe::Settings << User::Missing << Kind::Portable << "bin"
                              << "" << QByteArray("4,19200\r\n");
    QTest::newRow("installed: first start seeds the user folder")
        << "" << Exe::Bare << User::Missing << Kind::UserData << "home/data"
        << "" << kDefaultComm;
    // Seeding goes file by file: the user's comm.set stays, while the absent ModSet.set is still
    // filled in from the defaults, which the last check of choice() confirms.
    QTest::newRow("installed: the user's settings stay")
        << "" << Exe::Bare << User::HoldsComm << Kind::UserData << "home/data"
        << "" << QByteArray("3,38400\r\n");
    // The expected content is the default, not the 4,19200 of bin/: settings in a read-only folder
    // are passed over and not copied either.
    QTest::newRow("read-only copy: the user folder")
        << "" << Exe::ReadOnlySettings << User::Missing << Kind::UserData << "home/data"
        << "" << kDefaultComm;
    QTest::newRow("user folder under a file")
        << "" << Exe::Bare << User::ParentIsFile << Kind::UserData << "home/data"
        << "is a file, not a folder" << QByteArray("<missing>");
    QTest::newRow("user folder under a read-only folder")
        << "" << Exe::Bare << User::ParentReadOnly << Kind::UserData << "home/data"
        << "is not writable" << QByteArray("<missing>");
    // The choice itself does not depend on the defaults; their absence shows only when the folder
    // is prepared.
    QTest::newRow("no defaults installed")
        << "" << Exe::Bare << User::NoDefaults << Kind::UserData << "home/data"
        << "comm.set is missing and no default copy was found" << QByteArray("<missing>");
}

void TestProgramFolder::choice()
{
    QFETCH(QString, given);
    QFETCH(Exe, exe);
    QFETCH(User, user);
    QFETCH(Kind, kind);
    QFETCH(QString, path);
    QFETCH(QString, error);
    QFETCH(QByteArray, comm);

    // Root may write despite the permission bits, so the read-only rows could not produce their
    // condition.
    const bool readOnlyNeeded = exe == Exe::ReadOnlySettings || user == User::ParentReadOnly;
    if (readOnlyNeeded && ::geteuid() == 0)
        QSKIP("permissions do not stop root");

    QTemporaryDir tmp;
    const QDir top(tmp.path());
    const QString bin = top.filePath(QStringLiteral("bin"));
    const QString defaults = top.filePath(QStringLiteral("share/tq8860m"));
    const QString home = top.filePath(QStringLiteral("home"));
    const QString data = top.filePath(QStringLiteral("home/data"));
    QDir().mkpath(bin);
    QDir().mkpath(home);
    write(top.filePath(QStringLiteral("mine/comm.set")), "7,4800\r\n");
    if (user != User::NoDefaults) {
        write(defaults + QStringLiteral("/comm.set"), kDefaultComm);
        write(defaults + QStringLiteral("/ModSet.set"), kDefaultModSet);
    }
    if (exe != Exe::Bare)
        write(bin + QStringLiteral("/comm.set"), "4,19200\r\n");
    if (user == User::HoldsComm)
        write(data + QStringLiteral("/comm.set"), "3,38400\r\n");
    if (user == User::ParentIsFile) {
        // The folder has to go first, because a file cannot be created under the name of an
        // existing folder.
        QVERIFY(QDir(home).removeRecursively());
        write(home, "not a folder");
    }
    auto setMode = [](const QString &dir, QFile::Permissions mode) {
        QVERIFY(QFile::setPermissions(dir, mode));
    };
    // For a folder the execute bit is the right to reach the entries in it; without it comm.set in
    // bin/ could not even be found.
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    const QFile::Permissions readWrite = readOnly | QFile::WriteOwner;
    // Permissions are taken away only now, since the steps above still had to create files in
    // these folders.
    if (exe == Exe::ReadOnlySettings)
        setMode(bin, readOnly);
    if (user == User::ParentReadOnly)
        setMode(home, readOnly);

    // An empty name is passed on as an empty string, because filePath() would turn it into the
    // temporary directory itself and so into a given folder.
    const auto choice =
        ProgramFolderChoice::choose({given.isEmpty() ? QString() : top.filePath(given), bin, data});
    QString why;
    const bool prepared = choice.prepare({defaults}, &why);
    // Write permission comes back before the first check: a failing check leaves the function at
    // once, and QTemporaryDir could not then remove the files inside a read-only folder.
    setMode(bin, readWrite);
    // In the ParentIsFile row home is a plain file and needs no folder permissions.
    if (QFileInfo(home).isDir())
        setMode(home, readWrite);

    QCOMPARE(choice.kind, kind);
    QCOMPARE(choice.path, top.filePath(path));
    QVERIFY(!choice.why.isEmpty());
    if (error.isEmpty()) {
        QVERIFY2(prepared, qPrintable(why));
    } else {
        QVERIFY(!prepared);
        QVERIFY2(why.contains(error), qPrintable(why));
        // The message has to name the folder as the platform writes it, so the path is converted
        // before the search.
        QVERIFY2(why.contains(QDir::toNativeSeparators(choice.path)), qPrintable(why));
    }
    QCOMPARE(read(QDir(choice.path).filePath(QStringLiteral("comm.set"))), comm);
    // A seeded folder holds every default the start-up reads; a given or
    // portable folder is left as it is.
    const QByteArray modSet = read(QDir(choice.path).filePath(QStringLiteral("ModSet.set")));
    // The test puts no ModSet.set into mine or bin, so finding one there would mean that prepare()
    // had written to a folder it should leave alone.
    QCOMPARE(modSet, kind == Kind::UserData && prepared ? kDefaultModSet : QByteArray("<missing>"));
}

void TestProgramFolder::defaultsBesideTheExecutable()
{
    // An installation keeps its defaults in share/tq8860m beside bin/.
    const QStringList dirs = ProgramFolderChoice::defaultsDirs(QStringLiteral("/opt/tq/bin"));
    // first() must not be called on an empty list, so this check has to come before it.
    QVERIFY(!dirs.isEmpty());
    QCOMPARE(dirs.first(), QStringLiteral("/opt/tq/share/tq8860m"));
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
