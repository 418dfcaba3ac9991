// tq8860m-cli report, without a port: a raw text and a range of the history
// made into a PDF, read back with poppler-utils against what `stats` prints;
// the files it refuses to write or cannot, and the command lines it refuses.
#include "CliProcess.h"
#include "FileSizeLimit.h"
#include "PdfText.h"
#include "RecordFixture.h"

#include "core/alarms/AlarmHistory.h"
#include "core/history/HistoryStore.h"
#include "core/history/RecordBytes.h"

#include <QRegularExpression>
#include <QTest>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace pdftext;

namespace {

// Four records five minutes apart from 08:00 on 30 July 2015: temperatures
// 25.30, 25.31, 25.32, 25.35, the humidity 60.20 throughout.
QByteArray fourRecords()
{
    QString raw;
    // Signed hundredths in hex: 09E2 is 2530, 09E7 is 2535, and the humidity 1784 is 6020. One
    // step up in the word is 0.01.
    const QStringList temperatures{"09E2", "09E3", "09E4", "09E7"};
    for (int m = 0; m < 4; ++m)
        raw += fixture::record(QStringLiteral("15 07 30 08 %1 00").arg(m * 5, 2, 10, QChar(u'0')),
                               {temperatures.at(m), "1784"});
    return raw.toUtf8();
}

// Seconds as the report writes a time outside the limits.
QString duration(qint64 seconds)
{
    // From a minute on, the seconds are padded to two digits: 600 gives 10分00秒, while 59 gives
    // 59秒.
    if (seconds >= 60)
        return QStringLiteral("%1分%2秒").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
    return QStringLiteral("%1秒").arg(seconds);
}

// The rows `stats --format csv` prints, each a map from its header.
QList<QHash<QString, QString>> statsRows(const QString &csv)
{
    // Splitting at each comma is enough as long as no cell is quoted; a name with a comma in it
    // would shift the columns.
    QStringList lines = csv.split(u'\n', Qt::SkipEmptyParts);
    QList<QHash<QString, QString>> rows;
    // takeFirst below needs at least the header line.
    if (lines.isEmpty())
        return rows;
    const QStringList header = lines.takeFirst().split(u',');
    for (const QString &line : std::as_const(lines)) {
        const QStringList cells = line.split(u',');
        QHash<QString, QString> row;
        // value gives an empty text when a line has fewer cells than the header, where at would
        // fail.
        for (int c = 0; c < header.size(); ++c)
            row.insert(header.at(c), cells.value(c));
        rows.append(row);
    }
    return rows;
}

// Root writes into any folder: the child gives that up for good, before
// the command line starts.
void withoutFileOverride()
{
    // Dropping a capability from the bounding set takes effect when the child executes the
    // program, which then starts as root without it. The result is not checked: an ordinary user
    // may not drop them, but has no such rights to lose.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
}

// A disk that takes no more than a few bytes of any file.
void fullDisk()
{
    // The limit has to stay below the size of the report, or the write would succeed and the test
    // would check nothing.
    FileSizeLimit::setInChild(4096);
}

// The start of the message that the existing-file and the failed-write tests expect; the cause
// follows it.
const QString kRefused = QStringLiteral("tq8860m-cli: 报告未能生成：");

} // namespace

class TestCliReport : public QObject
{
    Q_OBJECT

private slots:
    void figuresAreThoseOfStats_data();
    void figuresAreThoseOfStats();
    void leftOutRecordsNamed();
    void rangeOfTheHistory();
    void refusedCommandLines_data();
    void refusedCommandLines();
    void existingFileNeverReplaced();
    void noFileLeftWhenWritingFails_data();
    void noFileLeftWhenWritingFails();
};

void TestCliReport::figuresAreThoseOfStats_data()
{
    QTest::addColumn<QStringList>("args");
    // Written into the run's folder as alarm.set, where the program finds it.
    QTest::addColumn<QByteArray>("alarmSet"); // empty: no alarm.set
    // The same limits spelled out for stats, which is told on its command line what the report may
    // have taken from alarm.set.
    QTest::addColumn<QStringList>("statsArgs");
    QTest::addColumn<QString>("verdict");

    const QStringList none;
    // A reading equal to the limit does not cross it: 25.31 at 08:05 is within, 25.32 at 08:10 and
    // 25.35 at 08:15 are above. That makes one event from 08:10 and, at five minutes a reading,
    // 600 seconds.
    QTest::newRow("an upper limit crossed")
        << QStringList{"--t-high", "25.31"} << QByteArray() << QStringList{"--t-high", "25.31"}
        << QStringLiteral("结论：超限（1#温度）");
    // Limits on both sides of the temperature and one above the humidity, with all readings
    // inside.
    QTest::newRow("within every limit")
        << QStringList{"--t-low", "20", "--t-high", "30", "--rh-high", "80"} << QByteArray()
        << QStringList{"--t-low", "20", "--t-high", "30", "--rh-high", "80"}
        << QStringLiteral("结论：合格");
    // Without a limit on the command line, each value has its own from
    // alarm.set; with one, alarm.set does not count.
    QTest::newRow("the limits of alarm.set")
        << none << QByteArray("1#湿度 low=61\n2#温度 high=0\n") << QStringList{"--rh-low", "61"}
        << QStringLiteral("结论：超限（1#湿度）");
    // The humidity 60.20 would break the low limit of 61, yet the verdict is a pass: a temperature
    // limit on the command line sets aside the whole file, not just its temperature limits.
    QTest::newRow("the command line before alarm.set")
        << QStringList{"--t-low", "25"} << QByteArray("1#湿度 low=61\n")
        << QStringList{"--t-low", "25"} << QStringLiteral("结论：合格");
    // With nothing to judge by, the verdict is neither pass nor fail. This row also asks for the
    // table of single records.
    QTest::newRow("no limits") << QStringList{"--records"} << QByteArray() << none
                               << QStringLiteral("结论：未判定");
}

// The report's figures are those `stats` prints for the same records and
// limits, row for row; the verdict follows the limits; every page says
// which it is of how many.
void TestCliReport::figuresAreThoseOfStats()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, alarmSet);
    QFETCH(QStringList, statsArgs);
    QFETCH(QString, verdict);
    CliFolder folder;
    folder.put("raw.txt", fourRecords());
    if (!alarmSet.isEmpty())
        folder.put("alarm.set", alarmSet);
    const QString pdf = folder.file("report.pdf");

    // Two values from each record, so the report covers 1#温度 and 1#湿度. The limit for 2#温度 in one
    // of the alarm.set rows therefore has no effect on the verdict.
    const CliFolder::Run r = folder.run(QStringList{"report", folder.file("raw.txt"), "--values",
                                                    "2", "--out", pdf, "--title", "冷库月报"} +
                                        args);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    // Counted in the finished PDF and then compared with the number the command prints.
    const int pages = pdfPages(pdf);
    QCOMPARE(r.out, QStringLiteral("已生成报告 %1（%2 页）\n").arg(pdf).arg(pages));
    QCOMPARE(r.tx, QStringList());

    // The false runs it without an account: stats needs none, whereas report must be told who
    // makes it.
    const CliFolder::Run stats = folder.run(
        QStringList{"stats", folder.file("raw.txt"), "--values", "2", "--format", "csv"} +
            statsArgs,
        false);
    QCOMPARE(stats.exitCode, 0);
    const auto rows = statsRows(stats.out);
    // One row for each of the two values.
    QCOMPARE(rows.size(), 2);

    const QStringList texts = pageTexts(pdf);
    QCOMPARE(texts.size(), pages);
    const QString all = texts.join(u'\n');
    for (const auto &row : rows) {
        QStringList figures{row["series"],     row["unit"],    row["count"],      row["minimum"],
                            row["minimum_at"], row["maximum"], row["maximum_at"], row["mean"]};
        // Stats leaves this column empty where the figure does not apply, and the report's row is
        // then looked up without it.
        if (!row["mean_kinetic"].isEmpty())
            figures << row["mean_kinetic"];
        QVERIFY2(hasRow(all, figures), qPrintable(figures.join(u'|') + u'\n' + all));
    }
    // The time above the limit: two readings of five minutes, one event.
    if (verdict.contains(u"1#温度"))
        QVERIFY2(hasRow(all, {"1#温度", "--", "25.31 ℃", "--", duration(600), "1",
                              "2015-07-30 08:10:00"}),
                 qPrintable(all));
    // All four readings of 60.20 lie below 61, so the event starts with the first record at 08:00
    // and lasts 4 × 300 = 1200 seconds; the last record counts for five minutes too.
    if (verdict.contains(u"1#湿度"))
        QVERIFY2(hasRow(all, {"1#湿度", "61.00 %RH", "--", duration(1200), "--", "1",
                              "2015-07-30 08:00:00"}),
                 qPrintable(all));
    // Text taken from a PDF may have blanks and line breaks in other places than the report's own,
    // so both sides are compared without them.
    QVERIFY2(squeezed(all).contains(verdict), qPrintable(all));
    QVERIFY(squeezed(texts.first()).startsWith(QStringLiteral("冷库月报")));
    QVERIFY(squeezed(all).contains(QStringLiteral("原始数据") + squeezed(folder.file("raw.txt"))));
    QVERIFY(squeezed(all).contains(QStringLiteral("COM1-2")));
    // The account that made the report is named in it.
    QVERIFY(squeezed(all).contains(QStringLiteral("demo")));
    for (int n = 1; n <= pages; ++n)
        QVERIFY2(
            squeezed(texts.at(n - 1)).contains(QStringLiteral("第%1页/共%2页").arg(n).arg(pages)),
            qPrintable(texts.at(n - 1)));
    if (args.contains("--records")) {
        const QString drawn = drawnText(pdf);
        for (const char *t : {"08:00:00", "08:05:00", "08:10:00", "08:15:00"})
            QVERIFY2(drawn.count(QLatin1String(t)) >= 1, t);
        // Time, temperature and humidity must follow one another directly, which shows that they
        // stand in the same row and not just somewhere on the page.
        QVERIFY2(
            squeezed(drawn).contains(QStringLiteral("2015-07-30 08:05:0025.3160.20").remove(u' ')),
            qPrintable(drawn));
    }
}

// A record the text holds but that counts for nothing is named in the report
// and on the standard error, with exit status 4; the report is made.
void TestCliReport::leftOutRecordsNamed()
{
    CliFolder folder;
    // Five records, of which four count.
    folder.put("raw.txt", fourRecords() +
                              fixture::record(QStringLiteral("15 07 30 25 00 00"), {"09E2", "1784"})
                                  .toUtf8()); // hour 25: no time
    const QString pdf = folder.file("report.pdf");
    const CliFolder::Run r =
        folder.run({"report", folder.file("raw.txt"), "--values", "2", "--out", pdf});
    // The report exists, but the status differs from 0 so that a script notices the record left
    // out.
    QCOMPARE(r.exitCode, 4);
    QVERIFY2(r.err.startsWith(QStringLiteral("tq8860m-cli: ")) && r.err.count(u'\n') == 1,
             qPrintable(r.err));
    // Cuts off the 13 characters of the program's name, colon and blank. What remains is the
    // cause, which the report must repeat word for word.
    const QString cause = r.err.mid(13).trimmed();
    const QString all = squeezed(pageTexts(pdf).join(u'\n'));
    QVERIFY2(all.contains(squeezed(QStringLiteral("未计入：") + cause)),
             qPrintable(all + u'\n' + cause));
    // The count is that of the good records, without the fifth.
    QVERIFY(all.contains(QStringLiteral("记录条数4")));
}

// A range of the history: the logger's name, port and address from the
// history, only the records from..to, and the batch of the chain that holds
// the newest of them with the hash `history verify` arrives at.
void TestCliReport::rangeOfTheHistory()
{
    using namespace tq::history;
    CliFolder folder;
    // The records' times are built as UTC, the alarms' further down as local time. The expected
    // report matches both to the range by the date and time they show.
    const QDateTime start(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);
    // Gives one record a minute from first on, counted from 08:00, so that each temperature tells
    // its time: minute 36 is 08:36 with 2036, or 20.36.
    const auto minutes = [&](int first, int count) {
        QList<MemoryRecord> out;
        for (int k = first; k < first + count; ++k) {
            // Starts with every word as no reading; the two set below are the ones the report is
            // asked for with --values 2.
            Words w = noReadings();
            w[0] = quint16(2000 + k); // 20.00 + k / 100
            w[1] = quint16(5000);
            const QDateTime t = start.addSecs(60LL * k);
            out.append({t, recordbytes::compose(recordbytes::stampedSeconds(t), w)});
        }
        return out;
    };
    QByteArray head;
    qint64 batch = 0;
    {
        HistoryStore store;
        QString why;
        // The place where the program, run in this folder, looks for the history.
        QVERIFY2(store.open(HistoryUrl::defaultIn(folder.path()), &why), qPrintable(why));
        const auto logger = store.findOrCreateLogger(QStringLiteral("冷库一"),
                                                     QStringLiteral("COM4"), 7, "demo", &why);
        QVERIFY2(logger, qPrintable(why));
        // Two downloads make two batches, minutes 0 to 29 and 30 to 59. The range asked for runs
        // from 10 to 40 and so needs records from both.
        QVERIFY(store.addDownload(logger->id, minutes(0, 30), &why));
        const auto second = store.addDownload(logger->id, minutes(30, 30), &why);
        QVERIFY2(second, qPrintable(why));
        // The newest record in the range, 08:40, came with the second download, so this is the
        // batch the report must name.
        batch = second->batch;
        const auto verified = store.verify(&why);
        QVERIFY2(verified && verified->ok, qPrintable(why));
        // Taken before the third download. Adding that one moves the head of the chain on, so a
        // report that quoted the latest hash instead of this batch's would fail.
        head = verified->headHash;
        QVERIFY(store.addDownload(logger->id, minutes(90, 10), &why)); // after the range

        // Alarms raised while the range was read live (this computer's
        // clock), one before it, one that still runs.
        using namespace tq::alarms;
        const auto at = [](int h, int m) {
            return QDateTime(QDate(2024, 3, 1), QTime(h, m), Qt::LocalTime);
        };
        // Stores one stage of an alarm as an event, with the alarm as it stands at that moment. A
        // failing QVERIFY2 in here leaves just the lambda: the test is marked as failed but runs
        // on.
        const auto keep = [&](EventType type, const Alarm &a, const QDateTime &t) {
            QString cause;
            QVERIFY2(
                store.addEvent(historyEvent({type, t, a.extreme, a}, logger->id, "demo"), &cause),
                qPrintable(cause));
        };
        // Begins and ends within the range. Its three events carry the same number 1 and must be
        // shown as one alarm.
        Alarm inside{1, 0, Kind::High, at(8, 36), std::nullopt, 20.35, 20.40, {}};
        keep(EventType::Start, inside, at(8, 36));
        inside.end = at(8, 41);
        keep(EventType::End, inside, at(8, 41));
        // Acknowledged at 09:00, after the range has ended. The note is still expected, since it
        // is the alarm's running time that has to meet the range.
        inside.acknowledgement = Acknowledgement{"张三", at(9, 0), "冷机已检查"};
        keep(EventType::Acknowledged, inside, at(9, 0));
        // Over by 07:30, well before 08:10. Its acknowledgement text is unique, so finding it in
        // the report would show that the alarm was let in.
        Alarm before{2, 1, Kind::Low, at(7, 0), std::nullopt, 40.0, 38.5, {}};
        keep(EventType::Start, before, at(7, 0));
        before.end = at(7, 30);
        keep(EventType::End, before, at(7, 30));
        before.acknowledgement = Acknowledgement{"李四", at(7, 40), "范围之前"};
        keep(EventType::Acknowledged, before, at(7, 40));
        // Started before the range and has no end, so it runs through the whole of it. The -1
        // stands where the others give the index of a value, as a lost connection belongs to none.
        const Alarm running{3, -1, Kind::CommLost, at(8, 0), std::nullopt, {}, {}, {}};
        keep(EventType::CommLost, running, at(8, 0));
        // Closed before the command line opens the same history.
        QVERIFY(store.close(&why));
    }

    const QString pdf = folder.file("history.pdf");
    const CliFolder::Run r =
        folder.run({"report", "--logger", "冷库一", "--from", "2024-03-01 08:10", "--to",
                    "2024-03-01 08:40", "--values", "2", "--t-high", "20.35", "--out", pdf});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    const QString all = squeezed(pageTexts(pdf).join(u'\n'));
    // 08:10:00 … 08:40:59: 31 records, 20.10 … 20.40, above 20.35 from 08:36.
    QVERIFY2(all.contains(QStringLiteral("冷库一")), qPrintable(all));
    // The logger's address, then its port, both as stored in the history.
    QVERIFY(all.contains(QStringLiteral("7/COM4")));
    // One row without its blanks: unit ℃, 31 records, lowest 20.10 at 08:10, highest 20.40 at
    // 08:40. Minutes 10 to 40 with both ends make 31.
    QVERIFY2(
        all.contains(QStringLiteral("1#温度℃3120.102024-03-0108:10:0020.402024-03-0108:40:00")),
        qPrintable(all));
    QVERIFY(all.contains(QStringLiteral("结论：超限（1#温度）")));
    QVERIFY(all.contains(QStringLiteral("2024-03-0108:36:00")));
    // The hash is written in hex, so a reader can compare it with what history verify reports.
    QVERIFY2(
        all.contains(
            QStringLiteral("批次%1，哈希%2").arg(batch).arg(QString::fromLatin1(head.toHex()))),
        qPrintable(all));
    // The alarms that ran during the range, with who acknowledged them.
    QVERIFY2(all.contains(QStringLiteral("报警事件（2个）")), qPrintable(all));
    QVERIFY(all.contains(QStringLiteral("超上限")));
    QVERIFY(all.contains(QStringLiteral("冷机已检查")));
    QVERIFY(all.contains(QStringLiteral("通信中断")));
    QVERIFY(all.contains(QStringLiteral("未结束")));
    QVERIFY(!all.contains(QStringLiteral("范围之前")));

    // A logger the history does not know, a range without records.
    const CliFolder::Run unknown =
        folder.run({"report", "--logger", "冷库二", "--from", "2024-03-01", "--to", "2024-03-01",
                    "--out", folder.file("none.pdf")});
    QCOMPARE(unknown.err, QStringLiteral("tq8860m-cli: 历史中没有名为“冷库二”的记录仪\n"));
    // An unknown name counts as a wrong command line, status 2; the known logger without records
    // below gives 6.
    QCOMPARE(unknown.exitCode, 2);
    const CliFolder::Run empty =
        folder.run({"report", "--logger", "冷库一", "--from", "2024-03-02", "--to", "2024-03-03",
                    "--out", folder.file("none.pdf")});
    // A date alone stands for the whole day: --from begins at 00:00:00 and --to ends at 23:59:59.
    QCOMPARE(empty.err, QStringLiteral("tq8860m-cli: 历史中记录仪“冷库一”在 2024-03-02 00:00:00 "
                                       "到 2024-03-03 23:59:59 之间没有记录\n"));
    QCOMPARE(empty.exitCode, 6);
    // Both refused runs named this file, and neither may leave it behind.
    QVERIFY(!QFileInfo::exists(folder.file("none.pdf")));
}

void TestCliReport::refusedCommandLines_data()
{
    QTest::addColumn<QStringList>("args");
    // False runs the command without an account.
    QTest::addColumn<bool>("account");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");

    // RAW, r.pdf and r.xls are placeholders that the test replaces with paths in its folder.
    QTest::newRow("no --out") << QStringList{"RAW"} << true << 2
                              << QStringLiteral("需要 --out FILE.pdf");
    QTest::newRow("not a PDF") << QStringList{"RAW", "--out", "r.xls"} << true << 2
                               << QStringLiteral("报告文件 r.xls 的名字应以 .pdf 结尾");
    QTest::newRow("no records named") << QStringList{"--out", "r.pdf"} << true << 2
                                      << QStringLiteral("需要原始数据文件 RAW（“-”为标准输入），"
                                                        "或 --logger NAME --from T --to T");
    QTest::newRow("both") << QStringList{"RAW", "--logger", "a", "--out", "r.pdf"} << true << 2
                          << QStringLiteral("原始数据文件 RAW 和 --logger 只能给一个");
    QTest::newRow("a range without its end")
        << QStringList{"--logger", "a", "--from", "2024-03-01", "--out", "r.pdf"} << true << 2
        << QStringLiteral("--logger 需要 --from 和 --to（YYYY-MM-DD[ HH:MM[:SS]]）");
    // Has the right form but is no day of the calendar.
    QTest::newRow("a time that is none")
        << QStringList{"--logger", "a",          "--from", "2024-02-30",
                       "--to",     "2024-03-01", "--out",  "r.pdf"}
        << true << 2
        << QStringLiteral("--from 应为时间 YYYY-MM-DD[ HH:MM[:SS]]，而不是“2024-02-30”");
    QTest::newRow("a range upside down")
        << QStringList{"--logger", "a",          "--from", "2024-03-02",
                       "--to",     "2024-03-01", "--out",  "r.pdf"}
        << true << 2 << QStringLiteral("--from 晚于 --to");
    QTest::newRow("an energy that is none")
        << QStringList{"RAW", "--mkt-dh", "-5", "--out", "r.pdf"} << true << 2
        << QStringLiteral("--mkt-dh 应为大于 0 的活化能（kJ/mol），而不是“-5”");
    QTest::newRow("limits upside down")
        << QStringList{"RAW", "--rh-low", "80", "--rh-high", "20", "--out", "r.pdf"} << true << 2
        << QStringLiteral("--rh-low 大于 --rh-high");
    QTest::newRow("no account") << QStringList{"RAW", "--out", "r.pdf"} << false << 2
                                << QStringLiteral(
                                       "需要 --user NAME：报告写明由谁生成，要先核对账户");
    // The command line itself is correct here; a limits file that cannot be read stops the report
    // with status 6 instead of 2.
    QTest::newRow("a bad alarm.set")
        << QStringList{"RAW", "--out", "r.pdf"} << true << 6 << QStringLiteral("alarm.set");
}

// Nothing is made, and the line names the cause.
void TestCliReport::refusedCommandLines()
{
    QFETCH(QStringList, args);
    QFETCH(bool, account);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    CliFolder folder;
    folder.put("raw.txt", fourRecords());
    // Tied to the name of the row: if one is renamed, the other must be too, or the bad file is
    // not written.
    if (QByteArray(QTest::currentDataTag()) == "a bad alarm.set")
        folder.put("alarm.set", "1#温度 low=cold\n");
    // The anchors make sure that whole arguments are replaced, not parts of others. In the next
    // line \1 puts back the ending that was matched.
    args.replaceInStrings(QRegularExpression("^RAW$"), folder.file("raw.txt"));
    args.replaceInStrings(QRegularExpression("^r\\.(pdf|xls)$"), folder.file("r.\\1"));
    // The message quotes the path as it was given, so the expected text needs the same
    // replacement.
    err.replace(QStringLiteral("r.xls"), folder.file("r.xls"));
    const CliFolder::Run r = folder.run(QStringList{"report", "--values", "2"} + args, account);
    QCOMPARE(r.exitCode, exitCode);
    // Exactly one line on the standard error, however many things are wrong.
    QVERIFY2(r.err.startsWith(QStringLiteral("tq8860m-cli: ")) && r.err.contains(err) &&
                 r.err.count(u'\n') == 1,
             qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(folder.file("r.pdf")));
}

// An existing --out is left as it is, before the password is asked for.
void TestCliReport::existingFileNeverReplaced()
{
    CliFolder folder;
    folder.put("raw.txt", fourRecords());
    folder.put("report.pdf", "an older report");
    // The user is named but the run gets no account, so a message about the password here would
    // mean that the file was checked too late.
    const CliFolder::Run r = folder.run({"report", folder.file("raw.txt"), "--values", "2", "--out",
                                         folder.file("report.pdf"), "--user", "demo"},
                                        false);
    QCOMPARE(r.err,
             kRefused +
                 QStringLiteral("“%1”已存在，报告不会替换它\n").arg(folder.file("report.pdf")));
    QCOMPARE(r.exitCode, 6);
    // The content is compared as well, since a file emptied or partly written would still exist.
    QCOMPARE(folder.read("report.pdf"), QByteArray("an older report"));
}

void TestCliReport::noFileLeftWhenWritingFails_data()
{
    QTest::addColumn<bool>("readOnly");
    // The %1 is filled in by the test: with the folder when it is read-only, with the PDF's path
    // when the disk is full.
    QTest::addColumn<QString>("cause");
    QTest::newRow("a folder that cannot be written")
        << true << QStringLiteral("无法在文件夹“%1”中写入：Permission denied");
    // Ends at the colon, because the system's own text for the error follows and is not compared.
    QTest::newRow("a full disk") << false << QStringLiteral("写入“%1”失败：");
}

// The folder is left as it was: no report, no temporary file.
void TestCliReport::noFileLeftWhenWritingFails()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, cause);
    CliFolder folder;
    folder.put("raw.txt", fourRecords());
    const QString out = folder.file("out");
    QVERIFY(QDir().mkpath(out));
    if (readOnly) {
        // Without the write right on the folder no file can be created in it; reading and entering
        // it still work.
        QVERIFY(QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner));
        folder.childSetup = withoutFileOverride;
    } else {
        folder.childSetup = fullDisk;
    }
    const QString pdf = QDir(out).filePath("report.pdf");
    const CliFolder::Run r =
        folder.run({"report", folder.file("raw.txt"), "--values", "2", "--out", pdf});
    // The right to write comes back before any check can end the test, so that the folder can be
    // cleaned up.
    QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Success means that the child kept root's rights and the folder was never closed to it. That
    // says nothing about the report, so the test is skipped, not failed.
    if (readOnly && r.exitCode == 0)
        QSKIP("the capabilities to write anywhere could not be given up");
    QVERIFY2(r.err.startsWith(kRefused + cause.arg(readOnly ? out : pdf)), qPrintable(r.err));
    QCOMPARE(r.exitCode, 6);
    // Hidden entries are listed too, as a temporary file may have a name that begins with a dot.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

// As the program runs in a child process, this test needs no display either.
QTEST_GUILESS_MAIN(TestCliReport)
#include "tst_cli_report.moc"
