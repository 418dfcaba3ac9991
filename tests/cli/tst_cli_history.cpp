// The history on the command line: what download and live put into it, and
// history list, export, import, verify, check, backup and stats --logger.
// On SQLite, and with TQ_HISTORY_ENGINE=postgresql (under pg_virtualenv) on
// a throwaway server, with the same cases.
#include "CliProcess.h"
#include "FileSizeLimit.h"
#include "HistoryEngine.h"
#include "RecordFixture.h"
#include "SimProcess.h"

#include <QRegularExpression>
#include <QTest>

#include <csignal>

namespace {
// Given to the simulated logger wherever a test counts on a memory of 30 records; the expected "新增
// 30 条" and the 30 CSV rows follow from it, so a change here has to be carried into those numbers.
const QStringList kThirtyRecords{QStringLiteral("--records"), QStringLiteral("30"),
                                 QStringLiteral("--interval"), QStringLiteral("0")};

// Searches anywhere in the text unless the pattern itself has ^ or $. The dot also matches line
// breaks and ^ means the start of the whole text, not of a line, so a pattern of the form
// "^tq8860m-cli: .*" can run across several lines; tests that want a single line count the line
// breaks as well.
bool matches(const QString &pattern, const QString &text)
{
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

// A page.txt as the window's downloads leave it: one quoted read a line.
QByteArray pageText(const QStringList &records)
{
    // Each entry gets its own quotes and CRLF, so a file built here has as many "\r\n" as entries.
    // An empty list gives an empty text.
    QByteArray text;
    for (const QString &r : records)
        text += '"' + r.toUtf8() + "\"\r\n";
    return text;
}

// The record's own form of a time: two digits each for year, month, day, hour, minute and second,
// so this one is 2015-07-30 08:44:24. The first two lie a minute apart on one day, the third falls
// exactly on midnight and the fourth on another date, which is what the range cases cut between.
const QString kFirst = QStringLiteral("15 07 30 08 44 24");
const QString kSecond = QStringLiteral("15 07 30 08 45 24");
const QString kThird = QStringLiteral("15 07 31 00 00 00");
const QString kFourth = QStringLiteral("15 08 01 12 00 00");

// The words are signed hundredths: 09E2 is 2530, read as 25.30; FF88 is -120, read as -1.20; 2710
// is 10000, read as 100.00. FFFF is no reading and comes out as an empty field, while 0000 is a
// real 0.00. The expected CSV rows, times and statistics of several tests rest on these four
// records.
QByteArray fourRecords()
{
    return pageText(
        {fixture::record(kFirst, {"09E2", "1784"}), fixture::record(kSecond, {"09E3", "1785"}),
         fixture::record(kThird, {"FF88", "FFFF"}), fixture::record(kFourth, {"0000", "2710"})});
}

// The data lines of a CSV export, without the header.
QStringList csvRows(const QByteArray &csv)
{
    // Empty parts are skipped so that the line break at the end of the file does not count as a
    // further row.
    QStringList lines = QString::fromUtf8(csv).split(u'\n', Qt::SkipEmptyParts);
    // A file that is missing or empty gives no rows instead of taking a line from an empty list;
    // the tests then fail on their row count.
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}
} // namespace

// Each test makes its own CliFolder, points it at a history with useHistory where the engine
// matters, runs the real program on it and compares exit status, stdout, stderr and the files left
// behind, so the tests do not depend on their order. The exit statuses relied on are 0 for
// success, 2 for a mistake on the command line, 4 for a live cycle without a reply, 5 for a
// refused password or a failed verify, 6 for nothing to work on or a target that exists, and 7
// when only the history failed.
class TestCliHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void downloadTwiceAddsNothing();
    void importOfAPageText();
    void importNeedsAnAccount();
    void exportedRange_data();
    void exportedRange();
    void statsOverTheHistory();
    void verifyNamesTheTamperedBatch_data();
    void verifyNamesTheTamperedBatch();
    void failingHistory_data();
    void failingHistory();
    void downloadOntoAFullDisk();
    void historyUsage_data();
    void historyUsage();
    void liveKeepsANoReplyMark();
    void liveWithAFailingHistory();
    void liveEndedBySignal_data();
    void liveEndedBySignal();
    void downloadNamesAConflict();
    void backupNeverReplacesAFile();

private:
    // The history of the folder: history.sqlite in it, or on PostgreSQL a
    // fresh database history.set names.
    tq::history::HistoryUrl useHistory(CliFolder &folder);
    // Shared by the whole run and removed with the test object, so it outlives the folder of a
    // single test. Names in it must be unique between tests: backup.sqlite has to be absent when
    // the backup test starts, since the program refuses an existing file.
    QTemporaryDir m_scratch;
};

// Runs before the other tests, and a failure or skip here keeps them all from running. A missing
// TQ_CLI is a failure, because without the program there is nothing to test.
void TestCliHistory::initTestCase()
{
    QVERIFY2(!qEnvironmentVariable("TQ_CLI").isEmpty(), "TQ_CLI is not set");
    QString why;
    // An engine that is not ready skips the run with its reason instead of failing it.
    if (!historyengine::ready(&why))
        QSKIP(qPrintable(why));
}

// Call it before the first command in the folder: on PostgreSQL it is history.set that sends the
// program to the new database. On SQLite nothing is written, as the returned path is the one the
// program uses by itself. The URL matters only to a test that goes to the database directly; the
// others drop it.
tq::history::HistoryUrl TestCliHistory::useHistory(CliFolder &folder)
{
    if (!historyengine::isPostgresql())
        return tq::history::HistoryUrl::sqliteFile(folder.file("history.sqlite"));
    const tq::history::HistoryUrl url = historyengine::fresh(m_scratch);
    // The remark on the first line also makes the program read past a comment before it reaches
    // the URL.
    folder.put("history.set", "# the site's server\n" + url.display().toUtf8() + "\n");
    return url;
}

// The same memory downloaded again adds nothing, and the history gives back
// exactly the files the download wrote.
void TestCliHistory::downloadTwiceAddsNothing()
{
    CliFolder folder;
    useHistory(folder);
    SimProcess sim(kThirtyRecords, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    const QStringList kinds{"csv", "json", "xls"};
    // Three downloads of one memory, each to another kind of file: the first stores 30 records,
    // the second and third find those 30 already there. The three files stay in the folder for the
    // comparison at the end.
    for (int n = 0; n < kinds.size(); ++n) {
        const CliFolder::Run r =
            folder.run({"download", "--out", folder.file("records." + kinds.at(n))});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out,
                 n == 0 ? QStringLiteral("历史数据（记录仪“COM1-2”）：新增 30 条，已有 0 条\n")
                        : QStringLiteral("历史数据（记录仪“COM1-2”）：新增 0 条，已有 30 条\n"));
    }
    // Whether a record is already stored is decided per logger: the same 30 records under another
    // name are 30 new ones.
    const CliFolder::Run named =
        folder.run({"download", "--out", folder.file("cold.csv"), "--logger", "冷库 1"});
    QCOMPARE(named.exitCode, 0);
    QVERIFY2(named.out.contains(QStringLiteral("“冷库 1”）：新增 30 条，已有 0 条")),
             qPrintable(named.out));

    const CliFolder::Run list = folder.run({"history", "list", "--format", "csv"}, false);
    QCOMPARE(list.exitCode, 0);
    const QStringList rows = list.out.split(u'\n', Qt::SkipEmptyParts);
    // The header and one row for each of the two names; the repeated downloads have added no row.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0), QStringLiteral("logger,port,address,first,last,memory,live,count"));
    // Without --logger the name is made of port and address, COM1 and 2. The last three fields are
    // the records from the memory, the live readings and their sum: 30, 0 and 30.
    QVERIFY2(matches(QStringLiteral("^COM1-2,COM1,2,\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,"
                                    "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,30,0,30$"),
                     rows.at(1)),
             qPrintable(rows.at(1)));
    QVERIFY2(rows.at(2).startsWith(QStringLiteral("冷库 1,COM1,2,")), qPrintable(rows.at(2)));

    // Byte for byte the same file, whether it was written from the download or from the history.
    // The 30 records stored under the other name must not show up here.
    for (const QString &kind : kinds) {
        const QString out = folder.file("history." + kind);
        const CliFolder::Run r =
            folder.run({"history", "export", "--logger", "COM1-2", "--out", out}, false);
        QCOMPARE(r.err, QString());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(folder.read("history." + kind), folder.read("records." + kind));
    }
}

// Old downloads come in through the same reading as export: each record
// once; a different record at a stored time is kept beside it, and named.
void TestCliHistory::importOfAPageText()
{
    CliFolder folder;
    useHistory(folder);
    folder.put("page.txt", fourRecords());
    const QStringList import{"history", "import", folder.file("page.txt"), "--logger", "A"};

    CliFolder::Run r = folder.run(import);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    // Only the end of the sentence is compared, which leaves the part before the count open.
    QVERIFY2(r.out.endsWith(QStringLiteral("中的 4 条记录导入记录仪“A”：新增 4 条，已有 0 条\n")),
             qPrintable(r.out));
    r = folder.run(import);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.endsWith(QStringLiteral("新增 0 条，已有 4 条\n")), qPrintable(r.out));

    // The memory cleared and the clock set back: another record at 08:44:24.
    folder.put("again.txt", pageText({fixture::record(kFirst, {"0A00", "1784"}),
                                      fixture::record(kSecond, {"09E3", "1785"})}));
    // The first record differs in its first word, 0A00 against 09E2, so it is new and in conflict;
    // the second is identical to the stored one and counts as already there. A conflict is
    // reported but is no failure, hence exit status 0.
    r = folder.run({"history", "import", folder.file("again.txt"), "--logger", "A"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(
        r.out.contains(QStringLiteral("新增 1 条，已有 1 条；其中 1 条与已存的同一时间的记录不同")),
        qPrintable(r.out));

    r = folder.run({"history", "check", "--format", "csv"}, false);
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // The header and the two records of 08:44:24. Times with a single record are not listed.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(1).startsWith(QStringLiteral("A,2015-07-30 08:44:24,0,")));
    // The whole record of 28 bytes: 5B 5D, six bytes of time, two words of two bytes each, and 16
    // bytes FF for the values that were not given. The third column numbers the records of one
    // time from 0, the one stored first having 0.
    QVERIFY2(lines.at(1).endsWith(QStringLiteral(",5B 5D 15 07 30 08 44 24 09 E2 17 84") +
                                  QStringLiteral(" FF").repeated(16)),
             qPrintable(lines.at(1)));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("A,2015-07-30 08:44:24,1,")));
    QVERIFY(lines.at(2).contains(QStringLiteral(",5B 5D 15 07 30 08 44 24 0A 00 17 84 FF")));

    // Both are exported, in the order they came.
    r = folder.run(
        {"history", "export", "--logger", "A", "--values", "2", "--out", folder.file("a.csv")},
        false);
    QCOMPARE(r.exitCode, 0);
    // Five rows from four times: the second row is the conflicting record, 0A00 or 2560, shown as
    // 25.60. The FFFF of the third time leaves the last field empty.
    QCOMPARE(csvRows(folder.read("a.csv")),
             QStringList({"2015-07-30 08:44:24,25.30,60.20", "2015-07-30 08:44:24,25.60,60.20",
                          "2015-07-30 08:45:24,25.31,60.21", "2015-07-31 00:00:00,-1.20,",
                          "2015-08-01 12:00:00,0.00,100.00"}));

    // A text without records is refused; what it lacks is named.
    folder.put("empty.txt", "\"FF FF FF\"\r\n");
    // The line is quoted like a read but holds no record, so this ends with 6 and not with the 2
    // of a mistake on the command line.
    r = folder.run({"history", "import", folder.file("empty.txt"), "--logger", "A"});
    QCOMPARE(r.exitCode, 6);
    QVERIFY2(r.err.contains(QStringLiteral("中没有记录")), qPrintable(r.err));
}

// Import changes the history: as for a command that changes the logger,
// the account comes first.
void TestCliHistory::importNeedsAnAccount()
{
    CliFolder folder;
    useHistory(folder);
    folder.put("page.txt", fourRecords());
    // The false leaves the account out of the command line; the runs without it pass the folder's
    // password file.
    CliFolder::Run r =
        folder.run({"history", "import", folder.file("page.txt"), "--logger", "A"}, false);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("需要 --user NAME")), qPrintable(r.err));
    // Replaces the folder's password, so that the account is now given but refused: 5 where the
    // missing account gave 2.
    folder.put("password", "wrong\n", QFile::ReadOwner | QFile::WriteOwner);
    r = folder.run({"history", "import", folder.file("page.txt"), "--logger", "A"});
    QCOMPARE(r.exitCode, 5);
    // Listing needs no account. It shows that neither refused import has left a logger behind.
    r = folder.run({"history", "list"}, false);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("还没有记录仪")), qPrintable(r.out));
}

// The result column is read in two ways: with exit status 0 it is the expected times joined by
// "|", otherwise a regular expression for the message, which is why the brackets of the date
// format are escaped there.
void TestCliHistory::exportedRange_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("result"); // the times exported, or the error's pattern

    const QString d1a = "2015-07-30 08:44:24", d1b = "2015-07-30 08:45:24",
                  d2 = "2015-07-31 00:00:00", d3 = "2015-08-01 12:00:00";
    QTest::newRow("everything") << QStringList{} << 0 << QStringList{d1a, d1b, d2, d3}.join(u'|');
    QTest::newRow("from a date") << QStringList{"--from", "2015-07-31"} << 0
                                 << QStringList{d2, d3}.join(u'|');
    // A bound without a time of day reaches to the end of that day. Taken as midnight, it would
    // shut out both records of 2015-07-30.
    QTest::newRow("to a date: the whole day")
        << QStringList{"--to", "2015-07-30"} << 0 << QStringList{d1a, d1b}.join(u'|');
    // Reaches through 08:44:59, so 08:44:24 is in and 08:45:24 is out.
    QTest::newRow("to a minute: the whole minute")
        << QStringList{"--to", "2015-07-30 08:44"} << 0 << d1a;
    QTest::newRow("both bounds to the second, both included")
        << QStringList{"--from", d1b, "--to", d2} << 0 << QStringList{d1b, d2}.join(u'|');
    // Imported records count as memory, not as live readings.
    QTest::newRow("memory") << QStringList{"--source", "memory", "--from", d3} << 0 << d3;
    // Nothing to export is no error: the command ends with 0 and the file has no rows.
    QTest::newRow("no live readings") << QStringList{"--source", "live"} << 0 << QString();
    QTest::newRow("a day that does not exist")
        << QStringList{"--from", "2015-02-30"} << 2
        << QStringLiteral("--from 应为 YYYY-MM-DD\\[ HH:MM\\[:SS\\]\\].*“2015-02-30”");
    QTest::newRow("no leading zeros")
        << QStringList{"--to", "2015-7-30"} << 2 << QStringLiteral("--to 应为 .*“2015-7-30”");
    QTest::newRow("an hour that does not exist")
        << QStringList{"--to", "2015-07-30 24:00"} << 2 << QStringLiteral("--to 应为");
    QTest::newRow("from after to") << QStringList{"--from", "2015-08-01", "--to", "2015-07-31"} << 2
                                   << QStringLiteral("--from 2015-08-01 晚于 --to 2015-07-31");
    QTest::newRow("an unknown source") << QStringList{"--source", "both"} << 2
                                       << QStringLiteral("--source 应为 memory、live 或 all");
    // The one row that brings its own --logger; exportedRange then leaves out the A it adds
    // otherwise.
    QTest::newRow("an unknown logger")
        << QStringList{"--logger", "B"} << 2 << QStringLiteral("中没有记录仪“B”");
}

void TestCliHistory::exportedRange()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, result);
    CliFolder folder;
    useHistory(folder);
    folder.put("page.txt", fourRecords());
    QCOMPARE(folder.run({"history", "import", folder.file("page.txt"), "--logger", "A"}).exitCode,
             0);

    QStringList args{"history", "export", "--out", folder.file("a.csv")};
    // --logger A is added unless the row names a logger itself, so that the option is not given
    // twice.
    args << (options.contains("--logger") ? QStringList{} : QStringList{"--logger", "A"})
         << options;
    const CliFolder::Run r = folder.run(args, false);
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode != 0) {
        QVERIFY2(matches(QStringLiteral("^tq8860m-cli: .*") + result, r.err), qPrintable(r.err));
        // A refused export must not leave a file behind, not even an empty one.
        QVERIFY(!QFile::exists(folder.file("a.csv")));
        return;
    }
    QStringList times;
    // Only the time column is compared here; the values are covered by importOfAPageText.
    for (const QString &row : csvRows(folder.read("a.csv")))
        times << row.section(u',', 0, 0);
    QCOMPARE(times.join(u'|'), result);
}

// stats --logger sums up the history as stats sums up the text it came from.
void TestCliHistory::statsOverTheHistory()
{
    CliFolder folder("1,2,2,1");
    useHistory(folder);
    folder.put("page.txt", fourRecords());
    QCOMPARE(folder.run({"history", "import", folder.file("page.txt"), "--logger", "A"}).exitCode,
             0);
    for (const QStringList &form : {QStringList{}, QStringList{"--format", "json"}}) {
        // The limit lies between two stored readings, 25.30 and 25.31, so only the second is above
        // it. A history that rounded or shifted the values would give another result than the
        // text.
        const QStringList limits = QStringList{"--t-high", "25.305"} + form;
        const CliFolder::Run fromText =
            folder.run(QStringList{"stats", folder.file("page.txt")} + limits, false);
        const CliFolder::Run fromHistory =
            folder.run(QStringList{"stats", "--logger", "A"} + limits, false);
        QCOMPARE(fromText.exitCode, 0);
        QCOMPARE(fromHistory.err, fromText.err);
        QCOMPARE(fromHistory.exitCode, 0);
        QCOMPARE(fromHistory.out, fromText.out);
        QVERIFY(fromHistory.out.count(u'\n') == 2);
    }
    // Both bounds name the same day, which covers the whole of it: the readings of 08:44:24 and
    // 08:45:24, the smaller being 25.30.
    const CliFolder::Run day =
        folder.run({"stats", "--logger", "A", "--from", "2015-07-30", "--to", "2015-07-30"}, false);
    QCOMPARE(day.exitCode, 0);
    QVERIFY2(day.out.startsWith(QStringLiteral("1#温度  读数个数 2  最小值 25.30 ℃")),
             qPrintable(day.out));

    // Statistics over no readings end with 6, whereas an export that finds nothing ends with 0.
    const CliFolder::Run none =
        folder.run({"stats", "--logger", "A", "--from", "2016-01-01"}, false);
    QCOMPARE(none.exitCode, 6);
    QVERIFY2(none.err.contains(QStringLiteral("记录仪“A”在这段时间没有读数")),
             qPrintable(none.err));
    // A file and a logger are two sources for one result, so giving both is a mistake on the
    // command line.
    const CliFolder::Run both =
        folder.run({"stats", folder.file("page.txt"), "--logger", "A"}, false);
    QCOMPARE(both.exitCode, 2);
}

void TestCliHistory::verifyNamesTheTamperedBatch_data()
{
    QTest::addColumn<QString>("tampering"); // %1: the stamped time of 2015-07-31 00:00:00

    // The statements from unguard come first in the same text, ahead of the change itself. The new
    // words are taken from a record of another time, so they are well formed and differ from the
    // stored FF88 FFFF; only the hash can give the change away.
    QTest::newRow("a value changed")
        << historyengine::unguard(QStringLiteral("memory_record")) +
               QStringLiteral("UPDATE memory_record SET words = (SELECT words FROM memory_record "
                              "WHERE stamped <> %1 LIMIT 1) WHERE stamped = %1");
    QTest::newRow("a reading deleted")
        << historyengine::unguard(QStringLiteral("memory_record")) +
               QStringLiteral("DELETE FROM memory_record WHERE stamped = %1");
}

void TestCliHistory::verifyNamesTheTamperedBatch()
{
    QFETCH(QString, tampering);
    CliFolder folder;
    const tq::history::HistoryUrl url = useHistory(folder);
    folder.put("first.txt", pageText({fixture::record(kFirst, {"09E2"})}));
    folder.put("page.txt", fourRecords());
    // The record in first.txt has one value where page.txt has two at that time, so the second
    // import stores all four of its records. The record tampered with later comes from page.txt
    // alone, and so belongs to a later batch than the first import's.
    for (const char *file : {"first.txt", "page.txt"})
        QCOMPARE(folder.run({"history", "import", folder.file(file), "--logger", "A"}).exitCode, 0);

    CliFolder::Run r = folder.run({"history", "verify"}, false);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    // Checked before the tampering, so that the failure further down can only come from the change
    // made in between.
    QVERIFY2(
        matches(QStringLiteral("：\\d+ 批，全部与散列相符；最后一批的散列 [0-9a-f]{64}\n$"), r.out),
        qPrintable(r.out));

    // 2015-07-31 00:00:00 as the history keys it: seconds since 2000.
    const qint64 stamped = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC)
                               .secsTo(QDateTime(QDate(2015, 7, 31), QTime(0, 0), Qt::UTC));
    QString why;
    // The batch has to be asked for before the tampering, as the deletion takes away the row that
    // names it. The key is 5690 days of 86400 seconds, 491616000.
    const auto batch = historyengine::shell(
        url, QStringLiteral("SELECT batch FROM memory_record WHERE stamped = %1").arg(stamped),
        &why);
    QVERIFY2(batch && !batch->isEmpty(), qPrintable(why));
    // A statement the database refuses fails the test here; otherwise verify would be looking at
    // an unchanged history.
    QVERIFY2(historyengine::shell(url, tampering.arg(stamped), &why), qPrintable(why));

    r = folder.run({"history", "verify"}, false);
    // Verify must name exactly the batch found before, and print nothing on stdout.
    QCOMPARE(r.exitCode, 5);
    QCOMPARE(r.out, QString());
    QVERIFY2(matches(QStringLiteral("^tq8860m-cli: 历史数据库 .* 已被改动：第 %1 批与它的散列不符")
                         .arg(*batch),
                     r.err),
             qPrintable(r.err));
}

// The fault is a keyword that failingHistory turns into files in the folder; the pattern is then
// matched between the program's name and the end of the line.
void TestCliHistory::failingHistory_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("err"); // a pattern for the one line

    QTest::newRow("history.sqlite is a folder")
        << "folder"
        << QStringLiteral("无法打开历史数据库 .*history.sqlite：.*这次下载的记录没有存入历史");
    QTest::newRow("history.sqlite is not a database")
        << "garbage" << QStringLiteral("历史数据库 .*history.sqlite.*没有存入历史");
    QTest::newRow("history.sqlite read-only")
        << "read-only" << QStringLiteral("历史数据库 .*history.sqlite.*没有存入历史");
    // Port 1 of the local machine, where no server is expected, so the connection fails without a
    // network.
    QTest::newRow("a server that does not answer")
        << "server"
        << QStringLiteral("无法打开历史数据库 postgresql://tq@127.0.0.1:1/history：.*没有存入历史");
    QTest::newRow("history.set names no database")
        << "settings" << QStringLiteral("history.set 第 1 行：.*这次下载的记录没有存入历史");
}

// A history that cannot be used costs the history only: the outputs and
// page.txt are written, one line names the database and the cause.
void TestCliHistory::failingHistory()
{
    QFETCH(QString, fault);
    QFETCH(QString, err);
    if (historyengine::isPostgresql())
        QSKIP("the faults of a file");
    CliFolder folder;
    if (fault == "folder")
        QVERIFY(QDir(folder.path()).mkdir("history.sqlite"));
    if (fault == "garbage")
        folder.put("history.sqlite", QByteArray(4096, 'x'));
    if (fault == "settings")
        folder.put("history.set", "mysql://host/db\n");
    if (fault == "server")
        folder.put("history.set", "postgresql://tq@127.0.0.1:1/history\n");
    // The file has to exist before it can be made read-only, hence the import first. Its page.txt
    // is removed again so that the one checked at the end is the download's own.
    if (fault == "read-only") {
        folder.put("page.txt", fourRecords());
        QCOMPARE(
            folder.run({"history", "import", folder.file("page.txt"), "--logger", "A"}).exitCode,
            0);
        QFile::remove(folder.file("page.txt"));
        QFile::setPermissions(folder.file("history.sqlite"), QFile::ReadOwner);
        // Root may write in spite of the permissions, and then the fault would not occur at all.
        if (QFileInfo(folder.file("history.sqlite")).isWritable())
            QSKIP("permissions do not stop root");
    }
    SimProcess sim(kThirtyRecords, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    const CliFolder::Run r = folder.run({"download", "--out", folder.file("records.csv")});
    // 7 and not 0, although the outputs are complete: a script can see that the history is missing
    // this download.
    QCOMPARE(r.exitCode, 7);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY2(matches(QStringLiteral("^tq8860m-cli: .*") + err + QStringLiteral("\n$"), r.err),
             qPrintable(r.err));
    QCOMPARE(csvRows(folder.read("records.csv")).size(), 30);
    // The 30 records lie in five lines, because a line is a read and not a record.
    QCOMPARE(folder.read("page.txt").count("\r\n"), 5);
}

// A file-size limit stands in for a full disk: the history's batch does
// not fit, the outputs do. Nothing of the batch is left behind.
void TestCliHistory::downloadOntoAFullDisk()
{
    if (historyengine::isPostgresql())
        QSKIP("the faults of a file");
    CliFolder folder;
    folder.put("page.txt", fourRecords());
    // Runs without the limit, so a small history exists already and the download that fails has
    // something to leave unharmed.
    QCOMPARE(folder.run({"history", "import", folder.file("page.txt"), "--logger", "A"}).exitCode,
             0);
    QFile::remove(folder.file("page.txt"));
    SimProcess sim(kThirtyRecords, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    // 8 KiB a file, with SIGXFSZ ignored so that a write past it fails as
    // on a full disk rather than ending the program.
    QProcess p;
    // The modifier runs in the child between fork and exec, so the limit of 8192 bytes a file
    // holds for the program alone and not for this test or the simulator.
    p.setChildProcessModifier([] { FileSizeLimit::setInChild(8 * 1024); });
    // Started directly instead of through CliFolder::run so that the modifier can be set, which is
    // why folder and account are spelled out.
    p.start(qEnvironmentVariable("TQ_CLI"),
            {"download", "--out", folder.file("records.csv"), "--folder", folder.path(), "--user",
             "demo", "--password-file", folder.file("password")});
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 7);
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY2(matches(QStringLiteral("^tq8860m-cli: .*history.sqlite.*磁盘已满.*没有存入历史"), err),
             qPrintable(err));
    QCOMPARE(csvRows(folder.read("records.csv")).size(), 30);
    QCOMPARE(folder.read("page.txt").count("\r\n"), 5);

    CliFolder::Run r = folder.run({"history", "list", "--format", "csv"}, false);
    // The header and logger A. A third line would mean that the failed download had left its
    // logger behind.
    QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts).size(), 2);
    QVERIFY2(r.out.contains(QStringLiteral("\nA,")), qPrintable(r.out));
    // The batch stored before the failure still agrees with its hash.
    r = folder.run({"history", "verify"}, false);
    QCOMPARE(r.exitCode, 0);
}

// The files named in these rows are not created: a row passes only if the mistake is found before
// the program looks for the file.
void TestCliHistory::historyUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err"); // a pattern

    QTest::newRow("no subcommand")
        << QStringList{"history"} << QStringLiteral("history 需要子命令");
    QTest::newRow("an unknown subcommand")
        << QStringList{"history", "purge"} << QStringLiteral("history 没有子命令“purge”");
    QTest::newRow("import without a file") << QStringList{"history", "import", "--logger", "A"}
                                           << QStringLiteral("history import 需要文件名 FILE");
    QTest::newRow("import without a logger")
        << QStringList{"history", "import", "page.txt"} << QStringLiteral("需要 --logger NAME");
    QTest::newRow("backup without a file")
        << QStringList{"history", "backup"} << QStringLiteral("history backup 需要文件名 FILE");
    QTest::newRow("one argument too many")
        << QStringList{"history", "verify", "now"} << QStringLiteral("多余的参数“now”");
    QTest::newRow("export without --out")
        << QStringList{"history", "export", "--logger", "A"} << QStringLiteral("需要 --out FILE");
    QTest::newRow("export to an unknown kind")
        << QStringList{"history", "export", "--logger", "A", "--out", "a.txt"}
        << QStringLiteral("a.txt 的名字应以 .xls、.csv 或 .json 结尾");
    QTest::newRow("export without a logger") << QStringList{"history", "export", "--out", "a.csv"}
                                             << QStringLiteral("需要 --logger NAME");
}

// The command line's mistakes are named before the history is touched.
void TestCliHistory::historyUsage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    CliFolder folder;
    useHistory(folder);
    // Run without an account on purpose. A missing --user would end with 2 as well, so it is the
    // pattern, not the status, that shows the right mistake was named.
    const CliFolder::Run r = folder.run(args, false);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(matches(QStringLiteral("^tq8860m-cli: .*") + err + QStringLiteral(".*\n$"), r.err),
             qPrintable(r.err));
}

// A cycle without a reply is kept as a mark: the export shows its time with
// no value, never a 0.
void TestCliHistory::liveKeepsANoReplyMark()
{
    CliFolder folder;
    useHistory(folder);
    // One request stays unanswered and the simulator replies from then on, so of the three cycles
    // the first has no reply and the other two have values.
    SimProcess sim({"--fault", "silent", "--fault-limit", "1"}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const CliFolder::Run live =
        folder.run({"live", "--count", "3", "--every", "400", "--values", "2", "--format", "csv"});
    // One cycle without a reply is enough for status 4, though the later ones succeed.
    QCOMPARE(live.exitCode, 4);
    // The header and a line for each cycle; the one without a reply is not left out.
    QCOMPARE(live.out.count(u'\n'), 1 + 3);

    const CliFolder::Run r = folder.run({"history", "export", "--logger", "COM1-2", "--source",
                                         "live", "--values", "2", "--out", folder.file("live.csv")},
                                        false);
    QCOMPARE(r.exitCode, 0);
    const QStringList rows = csvRows(folder.read("live.csv"));
    QCOMPARE(rows.size(), 3);
    // The time followed by two empty fields, one for each of the two values.
    QVERIFY2(matches(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,,$"), rows.at(0)),
             qPrintable(rows.at(0)));
    // The values the live command showed, at the times it showed them, the
    // cycle without a reply included (its status aside).
    QStringList shown = live.out.split(u'\n', Qt::SkipEmptyParts).mid(1);
    QCOMPARE(shown.at(0).section(u',', -1), QStringLiteral("no_reply"));
    // Cuts off the last field, the status, which the export does not have: "time,,,no_reply"
    // becomes "time,,".
    for (QString &row : shown)
        row = row.section(u',', 0, -2);
    QCOMPARE(rows, shown);
}

// The live values are shown all the same; the history's failure is one line
// and the exit status.
void TestCliHistory::liveWithAFailingHistory()
{
    if (historyengine::isPostgresql())
        QSKIP("the faults of a file");
    CliFolder folder;
    // A folder of that name cannot be opened as a database, which makes the history fail from the
    // start.
    QVERIFY(QDir(folder.path()).mkdir("history.sqlite"));
    SimProcess sim({}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    const CliFolder::Run r =
        folder.run({"live", "--count", "2", "--every", "200", "--format", "csv"});
    QCOMPARE(r.exitCode, 7);
    // The header and both cycles are there in spite of the failure.
    QCOMPARE(r.out.count(u'\n'), 1 + 2);
    QVERIFY2(matches(QStringLiteral(
                         "^tq8860m-cli: 无法打开历史数据库 .*history.sqlite：.*；实时读数没有存入"
                         "历史\n$"),
                     r.err),
             qPrintable(r.err));
}

void TestCliHistory::liveEndedBySignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("mayLose"); // readings that may be missing from the history

    // Ended in order: every reading shown is kept.
    QTest::newRow("SIGTERM") << int(SIGTERM) << 0;
    // Killed without a chance to close: at most the last second of readings
    // every 100 ms, and the one under way.
    QTest::newRow("SIGKILL") << int(SIGKILL) << 11;
}

// What a live run kept still verifies, however it ended.
void TestCliHistory::liveEndedBySignal()
{
    QFETCH(int, signal);
    QFETCH(int, mayLose);
    CliFolder folder;
    useHistory(folder);
    SimProcess sim({}, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QProcess live;
    // Without --count, and as a process of its own, because the test needs its id to end it while
    // it is still reading.
    live.start(qEnvironmentVariable("TQ_CLI"),
               {"live", "--every", "100", "--format", "csv", "--folder", folder.path(), "--user",
                "demo", "--password-file", folder.file("password")});
    QDeadlineTimer deadline(20000);
    QByteArray out;
    // Waits for the header and 30 readings. Twenty seconds in all or five seconds of silence also
    // end the loop, and the check on the number shown then fails.
    while (out.count('\n') < 1 + 30 && !deadline.hasExpired() && live.waitForReadyRead(5000))
        out += live.readAllStandardOutput();
    ::kill(pid_t(live.processId()), signal);
    QVERIFY(live.waitForFinished(5000));
    // Lines written between the last read and the end of the process have to be counted too, or
    // the history could seem to hold more than was shown.
    out += live.readAllStandardOutput();
    // Counts finished lines, less the header.
    const qsizetype shown = out.count('\n') - 1;
    QVERIFY(shown >= 30);

    const CliFolder::Run list = folder.run({"history", "list", "--format", "csv"}, false);
    QCOMPARE(list.exitCode, 0);
    // Field 6, counted from 0, is the live column. With no logger listed, value(1) is an empty
    // string and kept becomes 0, so the check below fails in an orderly way.
    const qint64 kept =
        list.out.split(u'\n', Qt::SkipEmptyParts).value(1).section(u',', 6, 6).toLongLong();
    // With 31 readings shown, SIGTERM must leave exactly 31 and SIGKILL between 20 and 31. More
    // than were shown is wrong in both cases.
    QVERIFY2(kept >= shown - mayLose && kept <= shown,
             qPrintable(QStringLiteral("%1 of %2").arg(kept).arg(shown)));
    const CliFolder::Run verify = folder.run({"history", "verify"}, false);
    QCOMPARE(verify.exitCode, 0);
}

// The memory cleared and the clock set back: the download keeps the
// different record beside the stored one and names its time.
void TestCliHistory::downloadNamesAConflict()
{
    CliFolder folder;
    useHistory(folder);
    SimProcess sim(kThirtyRecords, folder.path());
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    // Stored under another name, so that the raw bytes of the memory become known while COM1-2
    // still has no record at all.
    CliFolder::Run r = folder.run({"download", "--out", folder.file("first.csv"), "--raw",
                                   folder.file("raw.txt"), "--logger", "elsewhere"});
    QCOMPARE(r.exitCode, 0);

    // The first record of that memory with another first value, stored
    // earlier for COM1-2.
    QList<int> bytes;
    // Takes quotes and line breaks as separators along with the spaces, which joins the reads into
    // one run of bytes whatever their division into lines.
    static const QRegularExpression separators(QStringLiteral("[\\s\"]+"));
    for (const QString &field :
         QString::fromUtf8(folder.read("raw.txt")).split(separators, Qt::SkipEmptyParts))
        bytes << field.toInt(nullptr, 16);
    // The code below takes the first 28 bytes as one record, so the text has to start with a
    // record's 5B 5D.
    QVERIFY(bytes.size() >= 28 && bytes.at(0) == 0x5B && bytes.at(1) == 0x5D);
    // Bytes 0 and 1 are the head, 2 to 7 the time and 8 and 9 the first value. Flipping the lowest
    // bit changes that value by one, as 09E2 would become 09E3, and leaves the time alone, which
    // is what makes it a conflict.
    bytes[9] ^= 0x01;
    QString first;
    // Writes the bytes back as two-digit capital hex, the form the records have in a page.txt.
    for (int k = 0; k < 28; ++k)
        first += QStringLiteral(" %1").arg(bytes.at(k), 2, 16, QChar(u'0')).toUpper();
    folder.put("old.txt", pageText({first}));
    r = folder.run({"history", "import", folder.file("old.txt"), "--logger", "COM1-2"});
    QCOMPARE(r.exitCode, 0);

    // The time is stored with a decimal digit in each half byte, so printing a byte in hex gives
    // its digits directly: 0x15 becomes "15", where a decimal conversion would give 21.
    const auto bcd = [&bytes](int k) {
        return QStringLiteral("%1").arg(bytes.at(k), 2, 16, QChar(u'0'));
    };
    const QString time =
        QStringLiteral("20%1-%2-%3 %4:%5:%6").arg(bcd(2), bcd(3), bcd(4), bcd(5), bcd(6), bcd(7));
    // Without --logger this goes to COM1-2. The changed record does not count as already stored,
    // so all 30 are new and one of them is in conflict.
    r = folder.run({"download", "--out", folder.file("second.csv")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out,
             QStringLiteral("历史数据（记录仪“COM1-2”）：新增 30 条，已有 0 条；其中 1 条与已存"
                            "的同一时间的记录不同，两者都保留（冲突，见 history check）：%1\n")
                 .arg(time));
    // Both records are still there: the imported one and the one from the memory.
    r = folder.run({"history", "check", "--logger", "COM1-2"}, false);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("记录仪“COM1-2”  %1  2 条不同的记录\n").arg(time)),
             qPrintable(r.out));
}

// A copy taken while the history is in use, which is a history itself; a
// second backup to the same name changes nothing.
void TestCliHistory::backupNeverReplacesAFile()
{
    if (historyengine::isPostgresql())
        QSKIP("a PostgreSQL history is copied with pg_dump");
    CliFolder folder;
    folder.put("page.txt", fourRecords());
    QCOMPARE(folder.run({"history", "import", folder.file("page.txt"), "--logger", "A"}).exitCode,
             0);
    // Outside both folders, so the second one can reach the copy only through its history.set.
    const QString copy = m_scratch.filePath("backup.sqlite");
    CliFolder::Run r = folder.run({"history", "backup", copy}, false);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);

    CliFolder other;
    other.put("history.set", "sqlite:" + copy.toUtf8() + "\n");
    r = other.run({"history", "list", "--format", "csv"}, false);
    QCOMPARE(r.exitCode, 0);
    // An imported logger has no port and address 0. The counts are 4 from the memory, 0 live and 4
    // together.
    QVERIFY2(
        r.out.contains(QStringLiteral("\nA,,0,2015-07-30 08:44:24,2015-08-01 12:00:00,4,0,4\n")),
        qPrintable(r.out));

    // Kept from before the second backup, since a refusal alone would not show that the file was
    // left untouched.
    const QByteArray before = [&] {
        QFile f(copy);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    r = folder.run({"history", "backup", copy}, false);
    // 6, as the command line itself is right and only the target is in the way.
    QCOMPARE(r.exitCode, 6);
    QVERIFY2(r.err.contains(QStringLiteral("已存在")), qPrintable(r.err));
    QFile f(copy);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// A QCoreApplication is enough for the processes and timers used here, so no display is needed.
// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestCliHistory)
#include "tst_cli_history.moc"
