// loggers.set: the site's loggers, one "name,port,address" a line.
#include "core/site/LoggerSet.h"

#include <QTemporaryDir>
#include <QTest>

using tq::site::LoggerSet;
using tq::site::SiteLogger;

// Feeds short byte texts to LoggerSet::fromBytes and compares either the loggers it gives or the
// start of the cause it reports. Qt Test runs a _data function first and then its test once per
// row, and QFETCH picks the columns up by name and type. The expected lists travel in those rows
// as QVariant values, so their type is declared a metatype here. The last test goes through
// readFile instead, to check what a file that cannot be opened reports.
Q_DECLARE_METATYPE(QList<SiteLogger>)

class TestLoggerSet : public QObject
{
    Q_OBJECT

private slots:
    void goodFile_data();
    void goodFile();
    void badLine_data();
    void badLine();
    void missingFileIsNamed();
};

void TestLoggerSet::goodFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<SiteLogger>>("loggers");

    // Mixed line ends, an empty line and a line of blanks give no logger and no error. COM1 stands
    // twice with addresses 2 and 3, so one port may carry several loggers.
    QTest::newRow("site") << QByteArray("# 冷库\n冷库1,COM1,2\r\n冷库2,COM1,3\n\n   \n"
                                        "仓库A,tcp://10.0.0.7:4001,1\n")
                          << QList<SiteLogger>{{"冷库1", "COM1", 2},
                                               {"冷库2", "COM1", 3},
                                               {"仓库A", "tcp://10.0.0.7:4001", 1}};
    // Blanks around a field are dropped, the one inside "库 1" stays.
    QTest::newRow("blanks around fields, a byte-order mark")
        << QByteArray("\xEF\xBB\xBF 库 1 , /dev/ttyUSB0 , 7 \n")
        << QList<SiteLogger>{{"库 1", "/dev/ttyUSB0", 7}};
    QTest::newRow("same address on another port")
        << QByteArray("a,COM1,2\nb,COM2,2\nc,tcp://h:1,2\n")
        << QList<SiteLogger>{{"a", "COM1", 2}, {"b", "COM2", 2}, {"c", "tcp://h:1", 2}};
}

void TestLoggerSet::goodFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<SiteLogger>, loggers);
    QString cause;
    const auto set = LoggerSet::fromBytes(bytes, QStringLiteral("loggers.set"), &cause);
    QVERIFY2(set, qPrintable(cause));
    QCOMPARE(set->loggers(), loggers);
}

void TestLoggerSet::badLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cause");

    QTest::newRow("two fields") << QByteArray("# x\na,COM1\n")
                                << QStringLiteral("loggers.set 第2行：应为 名称,端口,地址 三项");
    QTest::newRow("four fields") << QByteArray("a,COM1,2,3\n")
                                 << QStringLiteral("loggers.set 第1行：应为 名称,端口,地址 三项");
    QTest::newRow("no name") << QByteArray("a,COM1,2\n ,COM1,3\n")
                             << QStringLiteral("loggers.set 第2行：没有名称");
    QTest::newRow("address 0") << QByteArray("a,COM1,0\n")
                               << QStringLiteral("loggers.set 第1行：地址应为 1 到 255，而不是“0”");
    QTest::newRow("address 256") << QByteArray("a,COM1,256\n")
                                 << QStringLiteral("loggers.set 第1行：地址应为 1 到 255");
    QTest::newRow("address not a number")
        << QByteArray("a,COM1,2x\n") << QStringLiteral("loggers.set 第1行：地址应为 1 到 255");
    QTest::newRow("COM0") << QByteArray("a,COM0,2\n")
                          << QStringLiteral("loggers.set 第1行：端口“COM0”应为 COMn");
    QTest::newRow("a word for a port")
        << QByteArray("a,serial,2\n") << QStringLiteral("loggers.set 第1行：端口“serial”应为");
    QTest::newRow("tcp without a port number")
        << QByteArray("a,tcp://10.0.0.7,2\n") << QStringLiteral("loggers.set 第1行：");
    QTest::newRow("a name twice") << QByteArray("a,COM1,2\na,COM1,3\n")
                                  << QStringLiteral("loggers.set 第2行：名称“a”已在前面用过");
    // The cause quotes the port as the later line spells it, com1, though it is compared with
    // COM1.
    QTest::newRow("an address twice on one port, however cased")
        << QByteArray("a,COM1,2\nb,com1,2\n")
        << QStringLiteral("loggers.set 第2行：com1 上的地址 2 已在前面用过");
    // No single line is at fault here, so the expected cause has no line number.
    QTest::newRow("nothing but comments")
        << QByteArray("# none yet\n\n") << QStringLiteral("loggers.set 中没有记录仪");
}

void TestLoggerSet::badLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cause);
    QString why;
    QVERIFY(!LoggerSet::fromBytes(bytes, QStringLiteral("loggers.set"), &why));
    // Rows may hold just the beginning of a message, as "address 256" does.
    QVERIFY2(why.startsWith(cause), qPrintable(why));
}

void TestLoggerSet::missingFileIsNamed()
{
    QTemporaryDir dir;
    QString why;
    QVERIFY(!LoggerSet::readFile(dir.filePath(QStringLiteral("loggers.set")), &why));
    QVERIFY2(why.contains(dir.filePath(QStringLiteral("loggers.set"))), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestLoggerSet)
#include "tst_loggerset.moc"
