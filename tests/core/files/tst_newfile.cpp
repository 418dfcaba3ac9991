// Saving a file under a name no other file has: the numbered names, never a
// file replaced, nothing left behind by a failure, the umask's permissions.
#include "FileSizeLimit.h"

#include "core/files/NewFile.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace tq;

namespace {
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
} // namespace

class TstNewFile : public QObject
{
    Q_OBJECT
private slots:
    void numberedPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("numbered");
        QTest::newRow("first: the name itself") << "data/7-30-8-5.png" << 1 << "data/7-30-8-5.png";
        QTest::newRow("second") << "data/7-30-8-5.png" << 2 << "data/7-30-8-5 (2).png";
        QTest::newRow("before the last extension") << "d/a.b.png" << 12 << "d/a.b (12).png";
        QTest::newRow("a dot in a folder is no extension") << "d.x/name" << 2 << "d.x/name (2)";
        QTest::newRow("a name that starts with its dot") << "d/.png" << 3 << "d/.png (3)";
    }

    void numberedPath()
    {
        QFETCH(QString, path);
        QFETCH(int, n);
        QFETCH(QString, numbered);
        QCOMPARE(tq::numberedPath(path, n), numbered);
    }

    void neverReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("7-30-8-5.png"));
        // A dangling link holds its name as well as a file does.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")),
                            dir.filePath(QStringLiteral("7-30-8-5 (2).png"))));
        QString error;
        QCOMPARE(saveNewFile(path, "first", &error), std::optional<QString>(path));
        QCOMPARE(saveNewFile(path, "second", &error),
                 std::optional<QString>(dir.filePath(QStringLiteral("7-30-8-5 (3).png"))));
        QCOMPARE(contents(path), QByteArray("first"));
        QCOMPARE(contents(dir.filePath(QStringLiteral("7-30-8-5 (3).png"))), QByteArray("second"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 3);
    }

    void failureLeavesNothing_data()
    {
        QTest::addColumn<bool>("folderMissing"); // else the file is too large for the limit
        QTest::addColumn<QString>("cause");
        QTest::newRow("no such folder") << true << "No such file or directory";
        QTest::newRow("file too large") << false << "File too large";
    }

    void failureLeavesNothing()
    {
        QFETCH(bool, folderMissing);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        const QString folder = folderMissing ? dir.filePath(QStringLiteral("data")) : dir.path();
        QString error;
        std::optional<QString> saved;
        if (folderMissing) {
            saved = saveNewFile(folder + QStringLiteral("/a.png"), "bytes", &error);
        } else {
            const FileSizeLimit full(1024);
            QVERIFY(full.ok());
            saved = saveNewFile(folder + QStringLiteral("/a.png"), QByteArray(4096, 'x'), &error);
        }
        QVERIFY(!saved);
        QVERIFY2(error.contains(cause), qPrintable(error));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // A picture is the operator's file like any other: the umask decides who
    // may read it, not the temporary file it started as.
    void umaskPermissions()
    {
        QTemporaryDir dir;
        const mode_t old = ::umask(022);
        const auto saved = saveNewFile(dir.filePath(QStringLiteral("a.png")), "x", nullptr);
        ::umask(old);
        QVERIFY(saved);
        struct stat st {
        };
        QCOMPARE(::stat(QFile::encodeName(*saved).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0644));
    }
};

QTEST_GUILESS_MAIN(TstNewFile)
#include "tst_newfile.moc"
