// The workbook file, read back by xlrd: cell texts exactly as written, the
// shared string table across CONTINUE records, and the compound file at the
// sizes where its tables grow.
#include "FileBytes.h"
#include "XlsReadBack.h"

#include "core/export/CompoundFile.h"
#include "core/export/XlsWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using tq::XlsWriter;

using Cells = QMap<QPair<int, int>, QString>;

// Writes each book or stream to a real file and reads it back with a separate reader. Rows of one
// test reuse the same file name in m_dir, which is removed with its contents when the object goes.
class TstXlsWriter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives the path, or an empty text if the file could not be written.
    QString save(const QByteArray &bytes, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        return writeFileBytes(path, bytes) ? path : QString();
    }

    // The results of setCell() are not looked at here; a refused cell shows up later, when
    // readBack() compares the number of cells.
    static XlsWriter bookOf(const Cells &cells)
    {
        XlsWriter book;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            book.setCell(it.key().first, it.key().second, it.value());
        return book;
    }

private slots:
    void readBack_data()
    {
        QTest::addColumn<Cells>("cells");

        QTest::newRow("no cells") << Cells{};
        QTest::newRow("sheet layout") << Cells{
            {{1, 1}, QStringLiteral("温湿度数据在线记录系统表")},
            {{2, 1}, QStringLiteral("日期")},
            {{2, 2}, QStringLiteral("1#温度")},
            {{2, 3}, QStringLiteral("1#湿度")},
            {{2, 4}, QStringLiteral("数据(单位：℃)")},
            {{3, 1}, QStringLiteral("2015年07月30日08时44分24秒 ")},
            {{3, 2}, QStringLiteral("25.30")},
            {{3, 3}, QStringLiteral("-529.92")},
            {{5, 2}, QStringLiteral("25.30")}, // a repeated text and an empty row between
        };
        // Rows end at 65536 and columns at 256 in this format, so these keys are its far corners.
        // The last text holds a character made of two UTF-16 units and a no-break space.
        QTest::newRow("corners and odd texts") << Cells{
            {{1, 256}, QStringLiteral("last column")},
            {{65536, 1}, QStringLiteral("last row")},
            {{65536, 256}, QStringLiteral("last cell")},
            {{40, 7}, QStringLiteral("  blanks kept  ")},
            {{41, 7}, QString(QChar(0xD83D)) + QChar(0xDE00) + QStringLiteral("é\u00A0")},
        };

        // Enough text for several CONTINUE records, with strings broken at
        // every kind of place, and one longer than a whole record.
        Cells many;
        // Fills 300 rows of ten cells. The tail of 0 to 6 characters varies the lengths, so the
        // strings meet the record ends at different points.
        for (int i = 0; i < 3000; ++i)
            many.insert({i / 10 + 1, i % 10 + 1},
                        QStringLiteral("第%1条记录").arg(i) + QString(i % 7, QChar(u'数')));
        // 9000 characters that need two bytes each are 18000 bytes, while a record holds at most
        // 8224, so this one string runs over several records.
        many.insert({400, 1}, QString(9000, QChar(u'长')) + QStringLiteral("end"));
        // The longest text a cell takes; cellRules() has one character more refused.
        many.insert({400, 2}, QString(32767, QChar(u'x')));
        QTest::newRow("continued string table") << many;
    }

    void readBack()
    {
        QFETCH(Cells, cells);
        const QString path = save(bookOf(cells).save(), QStringLiteral("book.xls"));
        QVERIFY(!path.isEmpty());

        const XlsContent read = readXls(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.sheets, 1);
        QCOMPARE(read.sheetName, QStringLiteral("Sheet1"));
        QVERIFY(read.allText);
        QVERIFY(read.extSstOk);
        // The count comes first because the loop below looks up expected cells alone and would
        // miss an extra one in the file.
        QCOMPARE(read.cells.size(), cells.size());
        for (auto it = cells.begin(); it != cells.end(); ++it)
            QCOMPARE(read.cells.value(it.key()), it.value());
    }

    // Rows and columns count from 1. A refused call returns false and leaves the book as it was,
    // while an empty text is accepted and removes the cell.
    void cellRules()
    {
        XlsWriter book;
        QVERIFY(book.setCell(2, 2, QStringLiteral("数据(单位：℃)")));
        QVERIFY(book.setCell(2, 2, QStringLiteral("1#温度"))); // a later text replaces
        QCOMPARE(book.cell(2, 2), QStringLiteral("1#温度"));
        QVERIFY(book.setCell(3, 3, QStringLiteral("x")));
        QVERIFY(book.setCell(3, 3, QString())); // the empty text empties
        QCOMPARE(book.cellCount(), 1);

        QVERIFY(!book.setCell(0, 1, QStringLiteral("x")));
        QVERIFY(!book.setCell(1, 0, QStringLiteral("x")));
        QVERIFY(!book.setCell(65537, 1, QStringLiteral("x")));
        QVERIFY(!book.setCell(1, 257, QStringLiteral("x")));
        QVERIFY(!book.setCell(1, 1, QString(32768, QChar(u'x'))));
        // Still the one cell from before: none of the five refused calls added anything.
        QCOMPARE(book.cellCount(), 1);
    }

    // Stream sizes around the mini stream cutoff, the growth of the FAT and
    // the first and second extra DIFAT sectors.
    void compoundFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("short") << 100;
        QTest::newRow("cutoff") << 4096;
        QTest::newRow("part sector") << 4097;
        // A FAT sector has 128 entries. 126 stream sectors, one for the directory and one for the
        // FAT itself fill it exactly, so one byte more needs a second FAT sector.
        QTest::newRow("one FAT sector full") << 126 * 512;
        QTest::newRow("second FAT sector") << 126 * 512 + 1;
        // The header can list 109 FAT sectors, which cover 109 * 128 = 13952 sectors. Less the 109
        // themselves and one directory sector, 13842 are left for the stream; the next byte needs
        // a DIFAT sector.
        QTest::newRow("header DIFAT full") << (109 * 128 - 110) * 512;
        QTest::newRow("first DIFAT sector") << (109 * 128 - 110) * 512 + 1;
        // A DIFAT sector lists 127 more FAT sectors, so with one of them 236 * 128 = 30208 sectors
        // can be covered. This stream alone takes 32769.
        QTest::newRow("second DIFAT sector") << 16 * 1024 * 1024 + 3;
    }

    void compoundFile()
    {
        QFETCH(int, size);
        QByteArray stream(size, '\0');
        // A fixed seed gives the same bytes on each run, and a varied pattern makes swapped or
        // lost sectors visible. The seed must not be 0, as the shifts and XORs would then yield
        // zeros forever.
        quint32 x = 2463534242u;
        for (char &c : stream) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        const QByteArray file = tq::compoundFile(QStringLiteral("Workbook"), stream);
        // The file is made of whole 512-byte sectors, even when the stream ends inside one.
        QCOMPARE(file.size() % 512, 0);
        const QString path = save(file, QStringLiteral("stream.cfb"));

        QString error;
        const QByteArray read = readCompoundStream(path, QStringLiteral("Workbook"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Short streams come back padded with zeros up to the cutoff.
        QByteArray expected = stream;
        // A stream under 4096 bytes would belong in the mini stream; padding it to the cutoff
        // keeps it in ordinary sectors. The empty stream thus reads back as 4096 zeros.
        if (expected.size() < 4096)
            expected.append(QByteArray(4096 - expected.size(), '\0'));
        QCOMPARE(read.size(), expected.size());
        QCOMPARE(QCryptographicHash::hash(read, QCryptographicHash::Sha1),
                 QCryptographicHash::hash(expected, QCryptographicHash::Sha1));
    }
};

QTEST_GUILESS_MAIN(TstXlsWriter)
#include "tst_xlswriter.moc"
