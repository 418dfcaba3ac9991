// The pieces of tq8860m-cli that need no port: the output forms, the raw
// text and its processing, the password file, the port and time texts, the
// frame trace.
#include "FileBytes.h"
#include "HexBytes.h"
#include "RecordFixture.h"
#include "XlsReadBack.h"

#include "cli/Access.h"
#include "cli/LoggerLink.h"
#include "cli/LoggerTime.h"
#include "cli/Output.h"
#include "cli/RecordOutput.h"
#include "cli/TracedLine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tq;
using namespace tq::cli;

namespace {

// A port whose input is handed out in the pieces given.
class PiecesLine final : public SerialLine
{
public:
    // Each call of readAll takes the first piece off this list, and an empty list reads as no
    // bytes. A test can thus fix where a frame is split, and sees from the empty list that all
    // input was handed out.
    QList<QByteArray> pieces;
    QByteArray written;
    // The port's state is constant: it is open and accepts every setting. Only write and readAll
    // carry data.
    bool setCommPort(int) override { return true; }
    int commPort() const override { return 1; }
    bool setSettings(const QString &) override { return true; }
    QString settings() const override { return {}; }
    bool isOpen() const override { return true; }
    bool open() override { return true; }
    void close() override {}
    QString errorString() const override { return {}; }
    void discardInput() override {}
    void discardOutput() override {}
    void write(const QByteArray &bytes) override { written += bytes; }
    // takeFirst must not be called on an empty list, so the check comes before it.
    QByteArray readAll() override { return pieces.isEmpty() ? QByteArray() : pieces.takeFirst(); }
};

// Read and write for the owner alone. passwordFile replaces this mode with the one of its row once
// the content is written.
constexpr QFile::Permissions kOwner = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table of
// the slot with the same name before it. The names must therefore stay in pairs.
class TestCliParts : public QObject
{
    Q_OBJECT

private slots:
    void csvAndJsonTexts_data();
    void csvAndJsonTexts();

    void outputsHoldTheRecords();
    void workbookIsTheWindowsWorkbook();
    void limitAndRefusals();
    void outputKindByEnding_data();
    void outputKindByEnding();

    void passwordFile_data();
    void passwordFile();

    void portNames_data();
    void portNames();
    void loggerTimes_data();
    void loggerTimes();
    void clockReply();

    void traceGathersFrames_data();
    void traceGathersFrames();
};

void TestCliParts::csvAndJsonTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("json");
    QTest::newRow("plain") << "1#温度"
                           << "1#温度"
                           << "\"1#温度\"";
    // The separator inside a text forces quotes around the CSV field; JSON quotes its texts
    // anyway.
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\""
                           << "\"a,b\"";
    // The same character is escaped in two ways: CSV doubles it inside the quotes, JSON puts a
    // backslash before it.
    QTest::newRow("quote") << "say \"hi\""
                           << "\"say \"\"hi\"\"\""
                           << "\"say \\\"hi\\\"\"";
    // CSV keeps the line end as it is inside the quotes, whereas JSON must write it as the two
    // characters \n.
    QTest::newRow("line end") << "a\nb"
                              << "\"a\nb\""
                              << "\"a\\nb\"";
    QTest::newRow("backslash and control")
        << QString("a\\b") + QChar(1) << QString("a\\b") + QChar(1) << "\"a\\\\b\\u0001\"";
}

void TestCliParts::csvAndJsonTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, csv);
    QFETCH(QString, json);
    QCOMPARE(output::csvField(text), csv);
    QCOMPARE(output::jsonString(text), json);
    // What a JSON reader makes of it is the text again.
    const QJsonDocument doc = QJsonDocument::fromJson(("[" + json + "]").toUtf8());
    // The text was wrapped in brackets because it is read back as the single element of an array.
    QCOMPARE(doc.array().at(0).toString(), text);
}

void TestCliParts::outputsHoldTheRecords()
{
    // V = 3: each record gives its first three words; FFFF (no reading) is
    // an empty CSV field and a JSON null, never a number.
    const QString raw = fixture::record(fixture::kTime, fixture::kTen) +
                        fixture::record(QStringLiteral("15 07 30 08 45 24"),
                                        {QStringLiteral("FFFF"), QStringLiteral("FFFE")});
    // The 3 is the number of values taken from each record, the 0 means no limit on the number of
    // records.
    const cli::records::Processed p = cli::records::process(raw, 3, 0);
    QCOMPARE(p.records.size(), 2);

    // Words are signed hundredths: FFFE is -2 and gives -0.02. FFFF would be -0.01 by the same
    // rule, but stands for no reading. The second record is given just two words, and its third
    // value comes out empty too.
    QCOMPARE(QString::fromUtf8(cli::records::csv(p)),
             QStringLiteral("time,1#温度,1#湿度,2#温度\n"
                            "2015-07-30 08:44:24,25.30,60.20,-1.20\n"
                            "2015-07-30 08:45:24,,-0.02,\n"));

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(cli::records::json(p), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(doc.array().size(), 2);
    const QJsonObject first = doc.array().at(0).toObject();
    QCOMPARE(first.value("time").toString(), QStringLiteral("2015-07-30 08:44:24"));
    QCOMPARE(first.value("1#湿度").toDouble(), 60.2);
    QCOMPARE(first.value("2#温度").toDouble(), -1.2);
    const QJsonObject second = doc.array().at(1).toObject();
    // The time and three values: a missing reading keeps its key. isNull below depends on this,
    // since it is false for a key that is absent.
    QCOMPARE(second.keys().size(), 4);
    QVERIFY(second.value("1#温度").isNull());
    QCOMPARE(second.value("1#湿度").toDouble(), -0.02);
    QVERIFY(second.value("2#温度").isNull());

    // A text without records still gives a valid JSON document, an empty array, and not an empty
    // output.
    QCOMPARE(cli::records::json(cli::records::process(QString(), 2, 0)), QByteArray("[]\n"));
}

void TestCliParts::workbookIsTheWindowsWorkbook()
{
    // Place 1 is no record: its row stays empty, as in the window's export;
    // the missing reading's cell too.
    const QString raw =
        QStringLiteral(" 5B 5D 01 02") + fixture::record(fixture::kTime, {"09E2", "FFFF", "FF88"});
    // 09E2 is 2530 and gives 25.30; FF88 is -120 and gives -1.20, which the workbook writes with
    // two digits before the point as -01.20.
    const cli::records::Processed p = cli::records::process(raw, 3, 0);
    Result failure;
    const auto bytes = cli::records::workbook(p, &failure);
    QVERIFY(bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xls");
    QVERIFY(writeFileBytes(path, *bytes, kOwner));
    const XlsContent xls = readXls(path);
    QVERIFY2(xls.ok, qPrintable(xls.error));
    // Keys are row and column, both counted from 1. Title and header take rows 1 and 2, so place n
    // stands in row n + 2: place 2 is row 4. Row 3 and the cell (4, 3) are not listed, and since
    // the whole map is compared, a cell written there fails the test.
    const QMap<QPair<int, int>, QString> expected{
        {{1, 1}, QStringLiteral("温湿度数据在线记录系统表")},
        {{2, 1}, QStringLiteral("日期")},
        {{2, 2}, QStringLiteral("1#温度")},
        {{2, 3}, QStringLiteral("1#湿度")},
        {{2, 4}, QStringLiteral("2#温度")},
        {{4, 1}, fixture::kTimeText + u' '},
        {{4, 2}, QStringLiteral("25.30")},
        {{4, 4}, QStringLiteral("-01.20")},
    };
    QCOMPARE(xls.cells, expected);
}

void TestCliParts::limitAndRefusals()
{
    // Three good records, at the seconds 00, 01 and 02.
    QString raw;
    for (int i = 0; i < 3; ++i)
        raw += fixture::record(QStringLiteral("15 07 30 08 44 %1").arg(i, 2, 10, QChar(u'0')),
                               fixture::kTen);
    // A limit of 2 keeps two of the three records, while 0 keeps them all.
    QCOMPARE(cli::records::process(raw, 9, 2).records.size(), 2);
    QCOMPARE(cli::records::process(raw, 9, 0).records.size(), 3);

    // A gap cuts the record before it; a record with month 13 is no record.
    const QString cut = fixture::partialRecord(fixture::kTime, fixture::kTen.mid(0, 4)) +
                        QStringLiteral(" [GAP:200+200]") +
                        fixture::record(QStringLiteral("15 13 30 08 44 24"), fixture::kTen) +
                        fixture::record(fixture::kTime, fixture::kTen);
    const cli::records::Processed p = cli::records::process(cut, 9, 0);
    QCOMPARE(p.records.size(), 1);
    // Places count the records left out as well: the cut one is 1, the one with month 13 is 2, so
    // the good one keeps number 3.
    QCOMPARE(p.records.first().place, 3);
    // One line tells both losses apart: the gap with the record it cut, and the record whose date
    // does not exist.
    QCOMPARE(cli::records::leftOutLine(p),
             QStringLiteral("数据源中有 1 处没有读到的数据（[GAP:地址+字节数]），那里的记录无法"
                            "处理，被它截断的 1 条记录已略去；有 1 条记录的日期时间无效（日期不"
                            "存在，或时、分、秒超出范围），已略去"));
    QCOMPARE(cli::records::mixedLine(p), QString());
    // Up to the limit only.
    QCOMPARE(cli::records::leftOutLine(cli::records::process(cut, 9, 1)),
             QStringLiteral("有 1 条记录被没有读到的数据截断，已略去"));
}

void TestCliParts::outputKindByEnding_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind"); // -1: none
    QTest::newRow("xls") << "a/b.xls" << int(cli::records::Kind::Xls);
    // The ending is matched without regard to case.
    QTest::newRow("upper case") << "B.CSV" << int(cli::records::Kind::Csv);
    QTest::newRow("json") << "x.json" << int(cli::records::Kind::Json);
    // The whole ending has to match; one that merely begins with xls is refused.
    QTest::newRow("xlsx is not xls") << "x.xlsx" << -1;
    QTest::newRow("no ending") << "records" << -1;
}

void TestCliParts::outputKindByEnding()
{
    QFETCH(QString, path);
    QFETCH(int, kind);
    const auto k = cli::records::kindOf(path);
    // An empty result becomes -1, which the table uses for a path without a known kind.
    QCOMPARE(k ? int(*k) : -1, kind);
}

void TestCliParts::passwordFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    // Zero stands for success. A file open to others gives kCheck, one whose content is no
    // password gives kFile.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("password");
    // Just the line end is cut off; the blank inside the password belongs to it.
    QTest::newRow("owner only") << QByteArray("s3cret pass\n") << 0600 << 0 << "s3cret pass";
    // Reading is all the owner needs, so 0400 is accepted. The password is the first line, without
    // its CR.
    QTest::newRow("CR LF, no more lines")
        << QByteArray("s3cret\r\nsecond\n") << 0400 << 0 << "s3cret";
    QTest::newRow("no line end") << QByteArray("s3cret") << 0600 << 0 << "s3cret";
    // The content is good here and in the next row: a read bit for group or others is enough to
    // refuse the file.
    QTest::newRow("group may read") << QByteArray("s3cret\n") << 0640 << int(kCheck) << "";
    QTest::newRow("others may read") << QByteArray("s3cret\n") << 0604 << int(kCheck) << "";
    QTest::newRow("empty") << QByteArray() << 0600 << int(kFile) << "";
    QTest::newRow("too long for a password") << QByteArray(5000, 'x') << 0600 << int(kFile) << "";
}

void TestCliParts::passwordFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(QString, password);
    QTemporaryDir dir;
    const QString path = dir.filePath("password");
    QVERIFY(writeFileBytes(path, content, kOwner));
    QVERIFY(QFile::setPermissions(path, QFile::Permissions()));
    // The mode is set after the content is written, as 0400 would stop an ordinary user from
    // writing it. chmod applies the row's octal value exactly, without the umask.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

    Result failure;
    const auto read = access::passwordFromFile(path, &failure);
    QCOMPARE(failure.status, status);
    // An empty result compares as an empty text, so refused rows also show that no password came
    // out.
    QCOMPARE(read.value_or(QString()), password);
    // Whoever reads the message must learn which file was refused.
    if (status != 0)
        QVERIFY(failure.cause.contains(path));
}

void TestCliParts::portNames_data()
{
    QTest::addColumn<QString>("text");
    // Stays 0 when the text names a device, just as device stays empty for a COM number.
    QTest::addColumn<int>("com");
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("ok");
    QTest::newRow("COM1") << "COM1" << 1 << "" << true;
    QTest::newRow("lower case") << "com12" << 12 << "" << true;
    // The numbers accepted run from 1 to 255; the next two rows are the values just outside.
    QTest::newRow("COM255") << "COM255" << 255 << "" << true;
    QTest::newRow("COM256") << "COM256" << 0 << "" << false;
    QTest::newRow("COM0") << "COM0" << 0 << "" << false;
    // A number with a leading zero is refused, not read as COM1.
    QTest::newRow("leading zero") << "COM01" << 0 << "" << false;
    QTest::newRow("device") << "/dev/ttyUSB0" << 0 << "/dev/ttyUSB0" << true;
    // A device has to be given by its path, as in the row before.
    QTest::newRow("a bare name") << "ttyUSB0" << 0 << "" << false;
}

void TestCliParts::portNames()
{
    QFETCH(QString, text);
    QFETCH(int, com);
    QFETCH(QString, device);
    QFETCH(bool, ok);
    const auto port = PortName::parse(text);
    QCOMPARE(bool(port), ok);
    // A refused text has no port to compare, so com and device of those rows go unread.
    if (port) {
        QCOMPARE(port->comPort, com);
        QCOMPARE(port->device, device);
    }
}

void TestCliParts::loggerTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("a time") << "2030-01-02 03:04:05" << true;
    QTest::newRow("blanks around") << " 2030-01-02 03:04:05 " << true;
    // Together with the next row this bounds the years: 2099 is still taken, 1999 is refused
    // although it is a real date.
    QTest::newRow("the last year kept") << "2099-12-31 23:59:59" << true;
    QTest::newRow("last century") << "1999-12-31 23:59:59" << false;
    QTest::newRow("no such month") << "2030-13-01 00:00:00" << false;
    // All six parts are required; missing seconds are not filled in as zero.
    QTest::newRow("no seconds") << "2030-01-02 03:04" << false;
    QTest::newRow("T between") << "2030-01-02T03:04:05" << false;
}

void TestCliParts::loggerTimes()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(bool(LoggerTime::parse(text)), ok);
}

void TestCliParts::clockReply()
{
    // After 02 03 08 come eight data bytes whose hex digits are read as decimal: minute 44, second
    // 24, day 30, hour 08, weekday 05, month 07, year 20 15. The last argument tells whether the
    // weekday counts.
    const LoggerTime t = LoggerTime::fromReply(hex("02 03 08 44 24 30 08 05 07 20 15 00 00"), true);
    QCOMPARE(t.text, QStringLiteral("2015-07-30 08:44:24"));
    QVERIFY(t.at);
    QCOMPARE(t.weekday, 5);
    // The start of recording keeps no weekday; a month of 0x13 is no date.
    const LoggerTime bad =
        LoggerTime::fromReply(hex("02 03 08 44 24 30 08 05 13 20 15 00 00"), false);
    // The text still shows the digits as they were sent, so a user can see what the logger holds,
    // while at stays empty.
    QCOMPARE(bad.text, QStringLiteral("2015-13-30 08:44:24"));
    QVERIFY(!bad.at);
    QCOMPARE(bad.weekday, 0);
}

void TestCliParts::traceGathersFrames_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QStringList>("lines"); // direction, bytes, crc
    // Address 02, function 03, two data bytes 00 3C, then the CRC FC 55.
    const QByteArray reply = hex("02 03 02 00 3C FC 55");
    // Three bytes and then four must come out as one RX line, not one line for each read.
    QTest::newRow("a reply in two pieces")
        << QList<QByteArray>{reply.first(3), reply.sliced(3)}
        << QStringList{"TX 02 03 00 2D 00 01 14 30 crc=ok", "RX 02 03 02 00 3C FC 55 crc=ok"};
    // The reverse case: one read holds two whole frames, and each gets its own line.
    QTest::newRow("a late answer, then the answer")
        << QList<QByteArray>{hex("02 03 02 00 05 3C 47") + reply}
        << QStringList{"TX 02 03 00 2D 00 01 14 30 crc=ok", "RX 02 03 02 00 05 3C 47 crc=ok",
                       "RX 02 03 02 00 3C FC 55 crc=ok"};
    // The last byte is 56 instead of 55. The frame is still traced in full and just marked bad.
    QTest::newRow("a damaged reply")
        << QList<QByteArray>{hex("02 03 02 00 3C FC 56")}
        << QStringList{"TX 02 03 00 2D 00 01 14 30 crc=ok", "RX 02 03 02 00 3C FC 56 crc=bad"};
}

void TestCliParts::traceGathersFrames()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath("trace.txt");
    QString error;
    auto trace = FrameTrace::open(path, &error);
    QVERIFY2(trace, qPrintable(error));
    PiecesLine port;
    port.pieces = pieces;
    {
        // The clock is passed in and stands still, so the time in front of each line is known. The
        // block destroys the TracedLine before the file is read, and the check does not depend on
        // when the last frame is written out.
        TracedLine line(port, trace.get(),
                        [] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0, 120)); });
        line.write(hex("02 03 00 2D 00 01 14 30"));
        while (!port.pieces.isEmpty())
            line.readAll();
    }
    QStringList got;
    for (const QString &l : QString::fromUtf8(fileBytes(path)).split(u'\n', Qt::SkipEmptyParts)) {
        QVERIFY2(l.startsWith(QLatin1String("2024-05-01 12:00:00.120 ")), qPrintable(l));
        // Date, blank, time with milliseconds and blank make 24 characters; the rest is direction,
        // bytes and CRC result.
        got.append(l.mid(24));
    }
    QCOMPARE(got, lines);
}

// Runs without a display. The moc file must be included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestCliParts)
#include "tst_cli_parts.moc"
