// comm.set and ModSet.set: their lines, and what is read from them or why
// not.
#include "FileBytes.h"

#include "core/settings/SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tq;

namespace {
const QByteArray kByteOrderMark("\xEF\xBB\xBF"); // UTF-8
} // namespace

// The written lines are checked in memory; reading goes through real files in a temporary
// directory, since readFile() takes a path and has to name it in the cause of a failure.
class TstSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void settingsLines_data();
    void settingsLines();
    void readComm_data();
    void readComm();
    void readModule_data();
    void readModule();
    void missingFileNamesItself();
};

// The lines are already produced by bytes() while the table is built; the test slot only compares
// them.
void TstSettingsFile::settingsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("COM4 at 9600") << CommSettings{4, 9600}.bytes() << QByteArray("4,9600\r\n");
    // The lowest 16-bit port and the highest 32-bit baud rate, the same limits that
    // readComm_data() applies when reading.
    QTest::newRow("comm bounds") << CommSettings{-32768, 2147483647}.bytes()
                                 << QByteArray("-32768,2147483647\r\n");
    // Without arguments the members keep their defaults, in file order: channels per module,
    // device address, values per record and module count.
    QTest::newRow("module defaults") << ModuleSetup{}.bytes() << QByteArray("1,1,2,2\r\n");
    // A negative module count is written as it stands.
    QTest::newRow("module negative")
        << ModuleSetup{10, 250, 100, -4}.bytes() << QByteArray("10,250,100,-4\r\n");
    QTest::newRow("module bounds")
        << ModuleSetup{32767, -32768, 0, 32767}.bytes() << QByteArray("32767,-32768,0,32767\r\n");
}

void TstSettingsFile::settingsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QCOMPARE(bytes, expected);
}

void TstSettingsFile::readComm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Because 0 marks a refusal, no row can expect port 0 as a value that was read.
    QTest::addColumn<int>("port"); // 0: the file is refused
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("field"); // named in the cause when refused

    QTest::newRow("written form") << QByteArray("3,19200\r\n") << 3 << 19200 << "";
    QTest::newRow("no line end") << QByteArray("3,19200") << 3 << 19200 << "";
    QTest::newRow("LF only") << QByteArray("3,19200\n") << 3 << 19200 << "";
    // A line end separates fields just as a comma does, so the baud rate may stand on the next
    // line.
    QTest::newRow("line end between") << QByteArray("3\r\n19200\r\n") << 3 << 19200 << "";
    QTest::newRow("blanks around") << QByteArray(" 3 , 19200 \r\n") << 3 << 19200 << "";
    QTest::newRow("more fields") << QByteArray("3,19200,7\r\n") << 3 << 19200 << "";
    // Only the first two fields count, so a second pair is neither used nor an error.
    QTest::newRow("second line") << QByteArray("3,19200\r\n4,9600\r\n") << 3 << 19200 << "";
    QTest::newRow("16-bit top") << QByteArray("32767,9600\r\n") << 32767 << 9600 << "";
    QTest::newRow("16-bit bottom") << QByteArray("-32768,9600\r\n") << -32768 << 9600 << "";
    QTest::newRow("32-bit top") << QByteArray("1,2147483647\r\n") << 1 << 2147483647 << "";
    // 2147483648 does not fit an int before the minus sign is applied, hence the LL literal and
    // the cast back.
    QTest::newRow("32-bit bottom")
        << QByteArray("1,-2147483648\r\n") << 1 << int(-2147483648LL) << "";
    // One past the 16-bit limit is refused, not wrapped round to -32768.
    QTest::newRow("port above 16 bits")
        << QByteArray("32768,9600\r\n") << 0 << 0 << "field 1 (port number)";
    QTest::newRow("port below 16 bits")
        << QByteArray("-32769,9600\r\n") << 0 << 0 << "field 1 (port number)";
    QTest::newRow("baud above 32 bits")
        << QByteArray("1,2147483648\r\n") << 0 << 0 << "field 2 (baud rate)";
    QTest::newRow("port a fraction") << QByteArray("1.5,9600\r\n") << 0 << 0 << "field 1";
    QTest::newRow("port text") << QByteArray("COM1,9600\r\n") << 0 << 0 << "field 1";
    QTest::newRow("port empty") << QByteArray(",9600\r\n") << 0 << 0 << "field 1";
    // The whole field has to be a number; leading digits alone are not accepted.
    QTest::newRow("baud with text") << QByteArray("1,9600baud\r\n") << 0 << 0 << "field 2";
    // A field that is absent is reported like the empty one in the next row, by its own number.
    QTest::newRow("baud missing") << QByteArray("1\r\n") << 0 << 0 << "field 2";
    QTest::newRow("baud empty") << QByteArray("1,\r\n") << 0 << 0 << "field 2";
    QTest::newRow("empty file") << QByteArray() << 0 << 0 << "field 1";
    // The empty line counts as an empty first field and is not skipped, so the good line after it
    // does not help.
    QTest::newRow("blank line first") << QByteArray("\r\n3,19200\r\n") << 0 << 0 << "field 1";
    // Windows editors put a byte-order mark before the text; only there is it one.
    QTest::newRow("byte-order mark") << kByteOrderMark + "3,19200\r\n" << 3 << 19200 << "";
    QTest::newRow("byte-order mark before the baud rate") << "3," + kByteOrderMark + "19200\r\n"
                                                          << 0 << 0 << "field 2";
    // The file's text is quoted as it stands, whatever it holds.
    QTest::newRow("port text like a placeholder")
        << QByteArray("%1,9600\r\n") << 0 << 0
        << "field 1 (port number): \"%1\" is not a 16-bit whole number (-32768 to 32767)";
    QTest::newRow("baud text like placeholders")
        << QByteArray("1,%5%4\r\n") << 0 << 0
        << "field 2 (baud rate): \"%5%4\" is not a 32-bit whole number (-2147483648 to "
           "2147483647)";
}

void TstSettingsFile::readComm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, port);
    QFETCH(int, baud);
    QFETCH(QString, field);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("comm.set"));
    QVERIFY(writeFileBytes(path, bytes));

    QString cause;
    const auto read = CommSettings::readFile(path, &cause);
    // A refusal has to name both the file and the field, so that the user can find the spot to
    // correct.
    if (port == 0) {
        QVERIFY(!read);
        QVERIFY2(cause.contains(path) && cause.contains(field), qPrintable(cause));
    } else {
        QVERIFY2(read, qPrintable(cause));
        // Both sides are brought to int because QCOMPARE wants one type, whatever width the
        // members have.
        QCOMPARE(int(read->port), port);
        QCOMPARE(int(read->baud), baud);
    }
}

void TstSettingsFile::readModule_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The list is in file order, and readModule() compares it as a whole.
    QTest::addColumn<QList<int>>("values"); // empty: refused
    QTest::addColumn<QString>("field");

    QTest::newRow("defaults") << QByteArray("1,1,2,2\r\n") << QList<int>{1, 1, 2, 2} << "";
    QTest::newRow("installed") << QByteArray("1,2,10,1\r\n") << QList<int>{1, 2, 10, 1} << "";
    QTest::newRow("16-bit bounds")
        << QByteArray("-32768,32767,-1,0\r\n") << QList<int>{-32768, 32767, -1, 0} << "";
    // All four fields are required; a shorter line is refused and not completed from the member
    // defaults.
    QTest::newRow("three fields") << QByteArray("1,5,2\r\n") << QList<int>{}
                                  << "field 4 (module count)";
    // 40000 lies above the 16-bit limit of 32767.
    QTest::newRow("module count above 16 bits")
        << QByteArray("1,5,2,40000\r\n") << QList<int>{} << "field 4 (module count)";
    QTest::newRow("address text") << QByteArray("1,x,2,2\r\n") << QList<int>{}
                                  << "field 2 (default device address)";
    // A fraction is refused, not cut down to 2.
    QTest::newRow("sensors a fraction")
        << QByteArray("1,5,2.9,2\r\n") << QList<int>{} << "field 3 (sensors per channel)";
    QTest::newRow("channels empty")
        << QByteArray(",5,2,2\r\n") << QList<int>{} << "field 1 (channels per module)";
    QTest::newRow("byte-order mark") << kByteOrderMark + "1,2,10,1\r\n"
                                     << QList<int>{1, 2, 10, 1} << "";
}

void TstSettingsFile::readModule()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<int>, values);
    QFETCH(QString, field);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ModSet.set"));
    QVERIFY(writeFileBytes(path, bytes));

    QString cause;
    const auto read = ModuleSetup::readFile(path, &cause);
    if (values.isEmpty()) {
        QVERIFY(!read);
        QVERIFY2(cause.contains(path) && cause.contains(field), qPrintable(cause));
    } else {
        QVERIFY2(read, qPrintable(cause));
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // it would split the list at its commas into further macro arguments.
        QCOMPARE((QList<int>{read->channelsPerModule, read->deviceAddress, read->valuesPerRecord,
                             read->moduleCount}),
                 values);
    }
}

void TstSettingsFile::missingFileNamesItself()
{
    QTemporaryDir dir;
    QString cause;
    // The temporary directory is still empty here, so both reads fail on opening and not on a
    // field.
    QVERIFY(!CommSettings::readFile(dir.filePath(QStringLiteral("comm.set")), &cause));
    QVERIFY2(cause.contains(dir.filePath(QStringLiteral("comm.set"))), qPrintable(cause));
    QVERIFY(!ModuleSetup::readFile(dir.filePath(QStringLiteral("ModSet.set")), &cause));
    // The cause string is reused, so this also shows that the second failure replaced the text of
    // the first.
    QVERIFY2(cause.contains(dir.filePath(QStringLiteral("ModSet.set"))), qPrintable(cause));

    // Written whole: a longer old file leaves nothing behind.
    const QString path = dir.filePath(QStringLiteral("comm.set"));
    // The first line has 10 bytes and the second 8. Writing over the old file without cutting it
    // would leave its last two bytes and give "3,9600\r\n\r\n". The doubled parentheses shield the
    // commas from the macro.
    QVERIFY((CommSettings{12, 57600}.writeFile(path, &cause)));
    QVERIFY((CommSettings{3, 9600}.writeFile(path, &cause)));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The raw bytes are compared because readFile() ignores whatever follows the second field and
    // would not notice a remainder.
    QCOMPARE(f.readAll(), QByteArray("3,9600\r\n"));
}

QTEST_GUILESS_MAIN(TstSettingsFile)
#include "tst_settingsfile.moc"
