// The report as a reader gets it: the PDF read back with poppler-utils. Its
// figures, verdict, events and pages over known records; its fonts embedded
// and its curves drawn as vectors; a full memory with every record; and the
// files it refuses to write or cannot.
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "PdfText.h"
#include "ReportFixture.h"

#include "report/PdfReport.h"
#include "report/RecordFingerprint.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <cmath>

using namespace tq::report;
using namespace pdftext;

namespace {

// QString::number writes with a point and no grouping in any locale, so 9.2 gives "9.20", which
// must match the report's cell character by character.
QString fixed(double v)
{
    return QString::number(v, 'f', 2);
}

// Takes whole minutes above zero: 10 gives "10分00秒". Zero must not come through here, because the
// rows of verdict() expect "0秒" for it and this would give "0分00秒".
QString minutesText(int minutes)
{
    return QStringLiteral("%1分00秒").arg(minutes);
}

} // namespace

// Each test builds its own data from the fixture, writes into a temporary folder of its own and
// reads the result back. The class holds no state, so the tests can run alone or in any order. A
// slot ending in _data supplies the rows for the slot it is named after.
class TstPdfReport : public QObject
{
    Q_OBJECT
private slots:
    void figuresOfKnownRecords();
    void verdict_data();
    void verdict();
    void fontsEmbeddedAndCurvesVector();
    void fullMemoryWithRecords();
    void manyValues();
    void fromTheHistory_data();
    void fromTheHistory();
    void noFile_data();
    void noFile();
    void noReport_data();
    void noReport();
    void picture();
};

// Twelve records five minutes apart (ReportFixture.h): the figures worked
// out here from the readings, found in the rows of the two tables.
void TstPdfReport::figuresOfKnownRecords()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    const ReportData data = fixture::twelveRecords();
    QString error;
    const auto pages = writeReport(data, path, &error);
    // A failed check leaves the test at once, so every use of *pages further down has a page count
    // behind it.
    QVERIFY2(pages, qPrintable(error));
    const QStringList texts = pageTexts(path);
    const QString all = texts.join(u'\n');

    for (const ReportSeries &s : data.series) {
        // For 1#温度 the loop ends with 11 readings that sum to 60.0 (mean 5.45), the lowest 1.8 at
        // 08:40, the highest 9.2 at 08:15, and two events, the first at 08:10.
        int count = 0, minAt = -1, maxAt = -1, below = 0, above = 0, events = 0, first = -1;
        double sum = 0, kinetic = 0;
        bool wasOut = false;
        for (int r = 0; r < data.records(); ++r) {
            const double v = s.readings.at(r);
            // Skipping before wasOut is touched means a missing reading neither ends a run outside
            // the limits nor starts another, and it stays out of the count and both means.
            if (std::isnan(v))
                continue; // the run goes on
            ++count;
            sum += v;
            // One term of the mean kinetic temperature, in kelvin. The 10000 is ΔH over the gas
            // constant, 83144 J/mol / 8.3144 J/(mol·K), so it must change together with the ΔH
            // text checked below.
            kinetic += std::exp(-10000.0 / (v + 273.15));
            // The first real reading is taken whatever its value. After that the strict comparison
            // keeps the earliest record when a value comes again.
            if (minAt < 0 || v < s.readings.at(minAt))
                minAt = r;
            if (maxAt < 0 || v > s.readings.at(maxAt))
                maxAt = r;
            // A reading equal to a limit is within it: the humidity of 80 at 08:25 does not count
            // against the upper limit of 80, and the 85 at 08:30 does. A limit that is not set
            // can't be broken.
            const bool low = s.limits.lower && v < *s.limits.lower;
            const bool high = s.limits.upper && v > *s.limits.upper;
            // Each bool adds 0 or 1. Every record outside a limit later stands for the five
            // minutes between records, so 8.6 and 9.2 make 10分00秒 above and 1.8 makes 5分00秒 below.
            below += low;
            above += high;
            // Only the step from within to outside counts, so 8.6 and 9.2 are one event and 1.8 is
            // the second.
            if ((low || high) && !wasOut) {
                ++events;
                if (first < 0)
                    first = r;
            }
            wasOut = low || high;
        }
        const QString unit = s.temperature ? QStringLiteral("℃") : QStringLiteral("%RH");
        const auto time = [&](int r) {
            return data.times.at(r).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        };
        // The cells stand in the order of the table's columns, because hasRow wants them next to
        // each other on one line.
        QStringList statistics{s.heading,
                               unit,
                               QString::number(count),
                               fixed(s.readings.at(minAt)),
                               time(minAt),
                               fixed(s.readings.at(maxAt)),
                               time(maxAt),
                               fixed(sum / count)};
        // Turns the mean of the exponentials back into ℃. Only a temperature has this value, so
        // the humidity row is checked without it.
        if (s.temperature)
            statistics << fixed(10000.0 / -std::log(kinetic / count) - 273.15);
        QVERIFY2(hasRow(all, statistics), qPrintable(statistics.join(u'|') + u'\n' + all));

        // A limit that is not set is shown as "--", and so is the time spent beyond it, which
        // keeps it apart from a limit that was never crossed.
        const auto limit = [&](const std::optional<double> &l) {
            return l ? fixed(*l) + u' ' + unit : QStringLiteral("--");
        };
        // Both series of the fixture leave their limits, so first is a valid index. Data that
        // stays within them would ask for record -1 here.
        const QStringList limits{s.heading,
                                 limit(s.limits.lower),
                                 limit(s.limits.upper),
                                 s.limits.lower ? minutesText(5 * below) : QStringLiteral("--"),
                                 s.limits.upper ? minutesText(5 * above) : QStringLiteral("--"),
                                 QString::number(events),
                                 time(first)};
        QVERIFY2(hasRow(all, limits), qPrintable(limits.join(u'|') + u'\n' + all));
    }
    QVERIFY2(squeezed(all).contains(QStringLiteral("结论：超限（1#温度、1#湿度）")),
             qPrintable(all));
    QVERIFY(squeezed(all).contains(QStringLiteral("ΔH=83.144kJ/mol")));
    // Looked for in the text as laid out, not squeezed, so the fingerprint must come out exactly
    // as recordFingerprint returns it, with no blank or line break put in.
    QVERIFY(all.contains(recordFingerprint(data)));

    // The page count is confirmed twice, by pdfinfo and by the page breaks in the extracted text.
    // The second also keeps the index in the loop below within the list.
    QCOMPARE(pdfPages(path), *pages);
    QCOMPARE(texts.size(), *pages);
    for (int n = 1; n <= *pages; ++n)
        QVERIFY2(
            squeezed(texts.at(n - 1)).contains(QStringLiteral("第%1页/共%2页").arg(n).arg(*pages)),
            qPrintable(texts.at(n - 1)));
    // The fixture's time carries an offset of eight hours, which the report must state. Squeezing
    // removes the blank between date and time, hence "0110" in the expected text.
    QVERIFY(
        squeezed(texts.first()).contains(QStringLiteral("报告时间：2024-05-0110:00:00UTC+08:00")));
}

// The readings are the same twelve records in each row and only the limits change, so the expected
// figures follow from the fixture's values.
void TstPdfReport::verdict_data()
{
    QTest::addColumn<tq::ValueLimits>("temperature");
    QTest::addColumn<tq::ValueLimits>("humidity");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QStringList>("temperatureRow"); // in the table of limits
    QTest::addColumn<QStringList>("humidityRow");

    // Temperatures run from 1.8 to 9.2 and humidities from 40 to 85, all inside these limits.
    // Limits that were kept give "0秒" and 0 events, and only the time of the first event is "--".
    QTest::newRow("within") << tq::ValueLimits{1.0, 10.0} << tq::ValueLimits{30.0, 90.0}
                            << QStringLiteral("结论：合格")
                            << QStringList{"1#温度", "1.00 ℃", "10.00 ℃", "0秒", "0秒", "0", "--"}
                            << QStringList{"1#湿度", "30.00 %RH", "90.00 %RH", "0秒",
                                           "0秒",    "0",         "--"};
    // Only the last two humidities, 45 and 40, are below 50. The run starts at record 11, 50
    // minutes after 08:00, and lasts 10分00秒 because the last record counts for a full interval
    // too, though none follows it.
    QTest::newRow("humidity below")
        << tq::ValueLimits{1.0, 10.0} << tq::ValueLimits{50.0, std::nullopt}
        << QStringLiteral("结论：超限（1#湿度）")
        << QStringList{"1#温度", "1.00 ℃", "10.00 ℃", "0秒", "0秒", "0", "--"}
        << QStringList{"1#湿度", "50.00 %RH", "--", "10分00秒", "--", "1", "2015-07-30 08:50:00"};
    // Without limits nothing is judged: the number of events is "--" and not 0, and the verdict is
    // neither pass nor fail.
    QTest::newRow("no limits") << tq::ValueLimits{} << tq::ValueLimits{}
                               << QStringLiteral("结论：未判定")
                               << QStringList{"1#温度", "--", "--", "--", "--", "--", "--"}
                               << QStringList{"1#湿度", "--", "--", "--", "--", "--", "--"};
}

void TstPdfReport::verdict()
{
    QFETCH(tq::ValueLimits, temperature);
    QFETCH(tq::ValueLimits, humidity);
    QFETCH(QString, banner);
    QFETCH(QStringList, temperatureRow);
    QFETCH(QStringList, humidityRow);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    ReportData data = fixture::twelveRecords();
    // The fixture puts the temperature first and the humidity second; the limits are set by that
    // position.
    data.series[0].limits = temperature;
    data.series[1].limits = humidity;
    QString error;
    QVERIFY2(writeReport(data, path, &error), qPrintable(error));
    const QString all = pageTexts(path).join(u'\n');
    // The banner is compared without blanks, but the rows need the text as laid out, since hasRow
    // tells cells apart by the blanks between them.
    QVERIFY2(squeezed(all).contains(banner), qPrintable(all));
    QVERIFY2(hasRow(all, temperatureRow), qPrintable(all));
    QVERIFY2(hasRow(all, humidityRow), qPrintable(all));
}

// Every font is in the file, as a subset (the whole font is over 10 MB), and
// can be read back as text; the curves are paths, not pictures.
void TstPdfReport::fontsEmbeddedAndCurvesVector()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QString error;
    QVERIFY2(writeReport(fixture::waves(1638, 300), path, &error), qPrintable(error));

    const auto fonts = poppler(QStringLiteral("pdffonts"), {path});
    QVERIFY(fonts);
    // The first two lines of pdffonts are the column names and the dashes under them. The check
    // that follows makes sure the loop has at least one font to look at.
    const QStringList lines = fonts->split(u'\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY2(!lines.isEmpty(), qPrintable(*fonts));
    for (const QString &line : lines) {
        // name type encoding emb sub uni object ID
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        // A type such as "CID TrueType" holds a blank, so the columns are counted from the end:
        // the fifth from last is emb, the third from last uni.
        QVERIFY2(f.size() >= 7 && f.at(f.size() - 5) == u"yes", qPrintable(*fonts));
        QVERIFY2(f.at(f.size() - 3) == u"yes", qPrintable(*fonts));
    }
    // A whole font embedded would break this bound of 1 MiB by itself, so the size shows that only
    // subsets went in.
    QVERIFY2(QFileInfo(path).size() < 1024 * 1024,
             qPrintable(QString::number(QFileInfo(path).size())));

    const auto images = poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    QVERIFY(images);
    QCOMPARE(images->split(u'\n', Qt::SkipEmptyParts).size(), 2); // the heading alone
}

// A full memory with the records table: 50 records a page after the rest,
// its caption and header on each, every record's time in order.
void TstPdfReport::fullMemoryWithRecords()
{
    // Not a multiple of 50 on purpose of the page sums below: 32 full pages hold 1600 records and
    // the 33rd holds the last 38.
    constexpr int kRecords = 1638;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.pdf"));
    ReportData data = fixture::waves(kRecords, 300);
    data.includeRecords = true;
    QString error;
    const auto pages = writeReport(data, path, &error);
    QVERIFY2(pages, qPrintable(error));
    const QStringList texts = pageTexts(path);
    QCOMPARE(pdfPages(path), *pages);
    QCOMPARE(texts.size(), *pages);

    // Rounds up: (1638 + 49) / 50 is 33 in whole numbers. Whatever comes before these pages is the
    // front part, whose length may vary from one to three pages.
    const int recordPages = (kRecords + 49) / 50;
    const int front = *pages - recordPages;
    QVERIFY2(front >= 1 && front <= 3, qPrintable(QString::number(*pages)));
    const QString caption = QStringLiteral("记录表（共%1条）").arg(kRecords);
    // Runs on across the pages and is never set back, so a record that is missing, or moved to
    // another page, fails at its place.
    int r = 0;
    for (int n = 1; n <= *pages; ++n) {
        const QString &page = texts.at(n - 1);
        QVERIFY2(squeezed(page).contains(QStringLiteral("第%1页/共%2页").arg(n).arg(*pages)),
                 qPrintable(page));
        // Compares both ways: the caption must be on every page of records and on none of the
        // front pages.
        QCOMPARE(squeezed(page).contains(caption), n > front);
        if (n <= front)
            continue;
        QVERIFY(hasRow(page, {QStringLiteral("序号"), QStringLiteral("记录时间")}));
        const int onPage = std::min(50, kRecords - r);
        for (int k = 0; k < onPage; ++k, ++r) {
            // Number, time and first value are enough to identify the row. hasRow wants a blank or
            // the line's start before the number, so 1 is not found inside 11.
            const QStringList cells{
                QString::number(r + 1),
                data.times.at(r).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                fixed(data.series.at(0).readings.at(r))};
            QVERIFY2(hasRow(page, cells), qPrintable(cells.join(u'|') + u'\n' + page));
        }
    }
    QCOMPARE(r, kRecords);
}

// Twelve channels: every value in the tables and the legends, the records
// in tables of ten values at most, one after the other.
void TstPdfReport::manyValues()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.pdf"));
    // 24 values are twelve channels, each a temperature and a humidity. The fifth channel has no
    // readings, yet its two headings must appear like the others.
    ReportData data = fixture::waves(60, 300, 24);
    data.includeRecords = true;
    QString error;
    const auto pages = writeReport(data, path, &error);
    QVERIFY2(pages, qPrintable(error));
    const QStringList texts = pageTexts(path);
    QCOMPARE(texts.size(), *pages);
    const QString all = texts.join(u'\n');
    for (const ReportSeries &s : data.series)
        QVERIFY2(all.count(s.heading) >= 4, qPrintable(s.heading)); // two tables, legend, records

    // Values 1–10, 11–20 and 21–24, each on two pages of 50 and 10 records.
    const QStringList groups{QStringLiteral("：第1–10个数值"), QStringLiteral("：第11–20个数值"),
                             QStringLiteral("：第21–24个数值")};
    // Three groups of values times two pages each make six pages of records at the end; the front
    // part is what remains.
    const int front = *pages - 6;
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < 2; ++k) {
            // All records of one group come before the next group starts. Records 1–50 of values
            // 11–20 (g = 1, k = 0) are therefore on page front + 2, counted from 0.
            const QString &page = texts.at(front + 2 * g + k);
            QVERIFY2(squeezed(page).contains(QStringLiteral("记录表（共60条）") + groups.at(g)),
                     qPrintable(page));
            // The first page of a group is known by record 1 and the second by record 60, the last
            // one.
            QVERIFY(hasRow(
                page,
                {QString::number(k == 0 ? 1 : 60),
                 data.times.at(k == 0 ? 0 : 59).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}));
        }
}

void TstPdfReport::fromTheHistory_data()
{
    // The optional separates two cases that a plain list would merge: an empty list says the range
    // had no alarms, no list says the source can't know of any.
    QTest::addColumn<std::optional<QList<AlarmEvent>>>("events");
    QTest::addColumn<QStringList>("shown"); // squeezed texts the report holds
    QTest::addColumn<QStringList>("notShown");

    // The long comment makes its cell wrap over several lines, which the test must still find as
    // one piece.
    AlarmEvent acknowledged{
        QStringLiteral("1#温度"),
        QStringLiteral("高于上限"),
        fixture::at(10),
        fixture::at(20),
        9.2,
        QStringLiteral("张工"),
        fixture::at(30),
        QStringLiteral("冷库门未关好，已关门并检查密封条，温度在二十分钟内回到限值之内。")};
    // No end time and no acknowledgement: the report has to say 未结束 and 未确认 in their places
    // instead of leaving the cells empty.
    AlarmEvent open{QStringLiteral("1#湿度"),
                    QStringLiteral("高于上限"),
                    fixture::at(30),
                    {},
                    85.0,
                    {},
                    {},
                    {}};
    // Each expected text is one table row with its cells run together and the blanks removed. The
    // unit of the extreme value follows the series: 9.20℃ and 85.00%RH.
    QTest::newRow("two events")
        << std::optional<QList<AlarmEvent>>(QList<AlarmEvent>{acknowledged, open})
        << QStringList{"报警事件（2个）",
                       "1#温度高于上限2015-07-3008:10:002015-07-3008:20:009.20℃张工2015-07-3008:30:"
                       "00" +
                           squeezed(acknowledged.comment),
                       "1#湿度高于上限2015-07-3008:30:00未结束85.00%RH未确认"}
        << QStringList{"没有报警事件"};
    QTest::newRow("none in the range")
        << std::optional<QList<AlarmEvent>>(QList<AlarmEvent>{})
        << QStringList{"报警事件", "此时段内没有报警事件。"} << QStringList{};
    // Even the heading 报警事件 must be absent here, whereas the row above wants the heading and a
    // sentence under it.
    QTest::newRow("a download knows of none")
        << std::optional<QList<AlarmEvent>>() << QStringList{} << QStringList{"报警事件"};
}

// A report of a range of the history: its alarm events, and the batch of
// the chain it was made from.
void TstPdfReport::fromTheHistory()
{
    QFETCH(std::optional<QList<AlarmEvent>>, events);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    ReportData data = fixture::twelveRecords();
    data.alarmEvents = events;
    data.source.description = QStringLiteral("历史数据 history.sqlite");
    data.source.batch = 42;
    data.source.batchHash = QString(64, u'a');
    QString error;
    QVERIFY2(writeReport(data, path, &error), qPrintable(error));
    // The raw drawing order keeps the lines of a wrapped cell together; the page layout would put
    // text of the neighbouring cells between them. Squeezing then removes the line breaks.
    const QString all = squeezed(drawnText(path));
    for (const QString &s : shown)
        QVERIFY2(all.contains(s), qPrintable(s + u'\n' + all));
    for (const QString &s : notShown)
        QVERIFY2(!all.contains(s), qPrintable(s + u'\n' + all));
    QVERIFY2(all.contains(QStringLiteral("历史链位置批次42，哈希") + QString(64, u'a')),
             qPrintable(all));
}

// The kind selects the set-up in noFile(), and the cause is a part of the error to expect. The two
// English causes are the system's own messages.
void TstPdfReport::noFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("the name is taken") << "taken"
                                       << "已存在，报告不会替换它";
    QTest::newRow("no such folder") << "missing"
                                    << "不存在";
    QTest::newRow("the disk is full") << "full"
                                      << "File too large";
    QTest::newRow("the folder is read-only") << "read-only"
                                             << "Permission denied";
}

// A clear error that names the file or folder and the cause, and the folder
// as it was: no report, no temporary file, the taken name's file untouched.
void TstPdfReport::noFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    if (kind == u"read-only" && ::geteuid() == 0)
        QSKIP("permissions do not stop root; the full disk covers a failed write");
    QTemporaryDir dir;
    QString folder = dir.path();
    QString path = dir.filePath(QStringLiteral("report.pdf"));
    // What the error must name: the file when its name is taken or the write fails, the folder
    // when that is missing or read-only.
    QString named = path;
    if (kind == u"taken") {
        QVERIFY(writeFileBytes(path, "an older report"));
    } else if (kind == u"missing") {
        folder = dir.filePath(QStringLiteral("nowhere"));
        path = folder + QStringLiteral("/report.pdf");
        named = folder;
    } else if (kind == u"read-only") {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        named = folder;
    }
    // Listed after the set-up and from the temporary folder itself, so a "nowhere" created by the
    // report would show up as a difference.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QString error;
    std::optional<int> pages;
    if (kind == u"full") {
        // The limit stands in for a full disk and lasts only to the end of this block. It must be
        // smaller than the finished report, or the write would succeed.
        const FileSizeLimit full(16 * 1024);
        QVERIFY(full.ok());
        pages = writeReport(fixture::twelveRecords(), path, &error);
    } else {
        pages = writeReport(fixture::twelveRecords(), path, &error);
    }
    // Write permission comes back before the first check, because a failing QVERIFY returns at
    // once and would leave the folder read-only.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!pages);
    QVERIFY2(error.contains(QDir::toNativeSeparators(named)), qPrintable(error));
    QVERIFY2(error.contains(cause), qPrintable(error));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The listing compares names only, so the content of the older file needs a check of its own.
    if (kind == u"taken")
        QCOMPARE(fileBytes(path), QByteArray("an older report"));
}

// Each row spoils one thing in data that otherwise makes a report, so the cause in the error can
// only come from that change.
void TstPdfReport::noReport_data()
{
    QTest::addColumn<ReportData>("data");
    QTest::addColumn<QString>("cause");

    ReportData none = fixture::twelveRecords();
    // Times and readings are emptied together. With the times alone cleared, the lengths would
    // disagree and the row would no longer test for missing records only.
    none.times.clear();
    for (ReportSeries &s : none.series)
        s.readings.clear();
    QTest::newRow("no records") << none << "没有记录";
    ReportData short_ = fixture::twelveRecords();
    // Leaves 11 readings for 12 records, the two numbers the error must give.
    short_.series[1].readings.removeLast();
    QTest::newRow("readings short of the records")
        << short_ << "“1#湿度”有 11 个读数位置，记录有 12 条";
    ReportData upsideDown = fixture::twelveRecords();
    upsideDown.series[0].limits = {8.0, 2.0};
    QTest::newRow("lower limit above the upper") << upsideDown << "“1#温度”的下限高于上限";
    ReportData noEnergy = fixture::twelveRecords();
    noEnergy.activationEnergy = 0;
    QTest::newRow("no activation energy") << noEnergy << "活化能 ΔH 必须是大于 0 的数";
    ReportData noTime = fixture::twelveRecords();
    // Index 3 is the fourth record; the message counts from 1.
    noTime.times[3] = QDateTime();
    QTest::newRow("a record without time") << noTime << "第 4 条记录没有有效的时间";
}

// Data that makes no report: the cause, and no file.
void TstPdfReport::noReport()
{
    QFETCH(ReportData, data);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QString error;
    QVERIFY(!writeReport(data, path, &error));
    QVERIFY2(error.contains(cause), qPrintable(error));
    // Nothing was put into the folder before, so empty means neither a report nor a temporary file
    // was left.
    QVERIFY(QDir(dir.path()).isEmpty());
}

// TQ_SCREENSHOTS=DIR: the first page of a report over a full memory as
// DIR/report.png, the picture in the README.
void TstPdfReport::picture()
{
    const QString folder = qEnvironmentVariable("TQ_SCREENSHOTS");
    // Without the variable this test is skipped. The folder it names must exist already, since
    // nothing here creates it.
    if (folder.isEmpty())
        QSKIP("TQ_SCREENSHOTS names no folder");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    ReportData data = fixture::waves(1638, 300);
    // The first four series are temperature and humidity of channels 1 and 2.
    data.series = data.series.mid(0, 4);
    QString error;
    QVERIFY2(writeReport(data, path, &error), qPrintable(error));
    // With -singlefile, pdftoppm adds no page number to the name, and it appends ".png" itself, so
    // the target is given without an extension.
    QVERIFY(poppler(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                     QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                     QStringLiteral("1"), QStringLiteral("-singlefile"), path,
                     QDir(folder).filePath(QStringLiteral("report"))}));
}

QTEST_MAIN(TstPdfReport)
#include "tst_pdfreport.moc"
