// The file operations behind the platform calls: a rename that never
// replaces, and a sync that puts a file on the disk.
#include "FileBytes.h"

#include "core/files/FileWriting.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace tq;

// Tries two file operations on real files in a temporary folder that goes when its test ends. The
// rename test makes its calls in a fixed order: the refused one must leave the source where it
// was, the next one moves that source to a free name, and the last needs it gone to get ENOENT.
class TstFileWriting : public QObject
{
    Q_OBJECT
private slots:
    void renameNeverReplaces();
    void syncOfAnOpenFile();
};

void TstFileWriting::renameNeverReplaces()
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("new.tmp"));
    const QString taken = dir.filePath(QStringLiteral("taken.xls"));
    const QString free = dir.filePath(QStringLiteral("free.xls"));
    QVERIFY(writeFileBytes(from, "new"));
    QVERIFY(writeFileBytes(taken, "old"));

    QCOMPARE(files::renameNoReplace(from, taken), EEXIST);
    QCOMPARE(fileBytes(taken), QByteArray("old"));
    QCOMPARE(fileBytes(from), QByteArray("new"));

    QCOMPARE(files::renameNoReplace(from, free), 0);
    QCOMPARE(fileBytes(free), QByteArray("new"));
    QVERIFY(!QFile::exists(from));

    QCOMPARE(files::renameNoReplace(from, dir.filePath(QStringLiteral("again.xls"))), ENOENT);
}

void TstFileWriting::syncOfAnOpenFile()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("book.xls")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("bytes");
    // write() may leave the bytes in the buffer of QFile; flush() hands them to the system before
    // the sync.
    QVERIFY(f.flush());
    QString error;
    QVERIFY2(files::syncToDisk(f, &error), qPrintable(error));
    QCOMPARE(files::whyNotWritable(dir.path()), QString());
    // A path that does not exist gives an empty reason too.
    QCOMPARE(files::whyNotWritable(dir.filePath(QStringLiteral("none"))), QString());
}

QTEST_GUILESS_MAIN(TstFileWriting)
#include "tst_filewriting.moc"
