// "处理数据", "处理并导出EXCEL", "清空显示区" and the office probe on the real
// window: the lines in txtHaveDone, the progress panel, the messages, and the
// workbook read back by xlrd.
#include "Clicks.h"
#include "FakeLogger.h"
#include "FileSizeLimit.h"
#include "RecordFixture.h"
#include "TestRig.h"
#include "XlsReadBack.h"

#include "core/export/OfficeProbe.h"
#include "gui/export/DataExport.h"
#include "ui_frmMain.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace tq;

using Cells = QMap<QPair<int, int>, QString>;

namespace {

const QString kEmptySource = QStringLiteral("数据源为空，请先读取记录仪数据!");
// Only the start of the message: the workbook's path follows it, so tests compare with the path
// added or use startsWith.
const QString kExported = QStringLiteral("EXCEL数据表已成功生成，文件所在位置为");
const QString kTitle = QStringLiteral("温湿度数据在线记录系统表");

using fixture::kTen;
using fixture::kTenTexts;
using fixture::record;
const QString kTime1 = fixture::kTime;
const QString kTimeText1 = fixture::kTimeText;
// Two digits each for year, month, day, hour, minute and second, read as decimal digits: 16 01 02
// 03 04 05 becomes the text in kTimeText3.
const QString kTime3 = QStringLiteral("16 01 02 03 04 05");
const QString kTimeText3 = QStringLiteral("2016年01月02日03时04分05秒");
// Three readings, then none (FFFF) on the seven other channels.
const QStringList kThree = {QStringLiteral("3100"), QStringLiteral("0001"), QStringLiteral("0000")};
// Values are hundredths. 3100 is 12544 and its high byte is above 0x30, so 65536 is taken off:
// -52992, shown as -529.92. 0001 stays positive and is padded to 00.01.
const QStringList kThreeTexts =
    QStringList{QStringLiteral("-529.92"), QStringLiteral("00.01"), QStringLiteral("00.00")} +
    QStringList(7, QStringLiteral("--"));

// Unwritten memory before the first marker, then two records.
const QString kFixture = QStringLiteral(" FF FF") + record(kTime1, kTen) + record(kTime3, kThree);

// Builds the line expected in txtHaveDone. Each part is followed by a space, so values a and b at
// place 1 give "time a b @1", and with no values the time stands directly before the @.
QString lineOf(const QString &time, const QStringList &values, int j)
{
    QString line = time + u' ';
    for (const QString &v : values)
        line += v + u' ';
    return line + u'@' + QString::number(j);
}

// Ten different records.
QString tenRecords()
{
    QString raw;
    // The minutes run from 00 to 09, so no two records share a time. A shared time would add a
    // message, and recordLimit expects none.
    for (int n = 0; n < 10; ++n)
        raw += record(QStringLiteral("15 07 30 08 %1 24").arg(n, 2, 10, QChar(u'0')), kTen);
    return raw;
}

QStringList workbooks(const TestRig &rig)
{
    // Hidden files are listed too, so a leftover temporary file would be noticed. A missing folder
    // gives an empty list, which lets tests use this whether or not "data" was made.
    return QDir(rig.file(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// Each test that needs the window builds its own TestRig, so no text, message or file passes from
// one test to the next. A slot ending in _data supplies the rows for the test of the same name.
class TstDataExport : public QObject
{
    Q_OBJECT
private slots:
    void processShowsOneLinePerRecord();
    void emptySource_data();
    void emptySource();
    void noMarker();
    void toldWhatIsNotARecord_data();
    void toldWhatIsNotARecord();
    void recordLimit_data();
    void recordLimit();
    void clearShow();

    void exportLayout_data();
    void exportLayout();
    void takenNameGetsNumber();
    void markerFileStopsExport();
    void folderCannotBeMade();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void writeFailureLeavesNothing();
    void badRecordLimitWritesNothing();
    void closingDuringRun_data();
    void closingDuringRun();
    void secondClickDuringRunIsIgnored();
    void downloadThenExport();

    void createNewDirectory();
    void workbookName_data();
    void workbookName();
    void officeSuite_data();
    void officeSuite();
    void officeProbe();
};

void TstDataExport::processShowsOneLinePerRecord()
{
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    // One fewer than the ten values in the record, so the tenth must be missing from both lines.
    rig.ctx().state.valuesPerRecord = 9;
    ui->txtReceive->setPlainText(kFixture);
    click(ui->Command3);

    // Nine values, as the module settings ask; "--" where there is no reading.
    QCOMPARE(ui->txtHaveDone->toPlainText(), lineOf(kTimeText1, kTenTexts.mid(0, 9), 1) + u'\n' +
                                                 lineOf(kTimeText3, kThreeTexts.mid(0, 9), 2) +
                                                 u'\n');
    // Processing reads the source and leaves it as it was, so the same data can be exported
    // afterwards.
    QCOMPARE(ui->txtReceive->toPlainText(), kFixture);
    // The panel is hidden again at the end, but its labels keep the last texts of the run and can
    // still be checked.
    QVERIFY(ui->PicCounter->isHidden());
    QCOMPARE(ui->Label5_0->text(), QStringLiteral("正在处理"));
    QCOMPARE(ui->Label4_3->text(), QStringLiteral("共2条"));
    QCOMPARE(ui->lblCountIC->text(), QStringLiteral("2"));
    QVERIFY(rig.messages.shown.isEmpty());
    // The window processed its events after each piece taken.
    QCOMPARE(rig.waiter.waits, (QList<qint32>{0, 0}));
    // Only an export makes the folder; showing the lines leaves the disk alone.
    QVERIFY(!QFileInfo::exists(rig.file(QStringLiteral("data"))));
}

// closingDuringRun uses these rows too, so a change here changes both tests.
void TstDataExport::emptySource_data()
{
    QTest::addColumn<bool>("exporting");
    QTest::newRow("处理数据") << false;
    QTest::newRow("处理并导出EXCEL") << true;
}

void TstDataExport::emptySource()
{
    QFETCH(bool, exporting);
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    // Left over from an earlier run: the box must be emptied even when there is nothing to
    // process.
    ui->txtHaveDone->setPlainText(QStringLiteral("old lines"));
    click(exporting ? ui->cmdDoWithData : ui->Command3);

    QCOMPARE(rig.messages.shown.size(), 1);
    QCOMPARE(rig.messages.shown[0].text, kEmptySource);
    QCOMPARE(rig.messages.shown[0].title, QStringLiteral("系统提示"));
    QCOMPARE(rig.messages.shown[0].icon, MessageIcon::None);
    QCOMPARE(ui->txtHaveDone->toPlainText(), QString());
    QVERIFY(ui->PicCounter->isHidden());
    // No text at all counts as -1, while text without a marker counts as 0, as noMarker shows.
    QCOMPARE(ui->Label4_3->text(), QStringLiteral("共-1条"));
    // Holds for the export row as well: the empty source is found before any folder is made.
    QVERIFY(!QFileInfo::exists(rig.file(QStringLiteral("data"))));
}

void TstDataExport::noMarker()
{
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    // Ten bytes and no marker. The eight from 15 to E2 are counted in the message, the two FF are
    // not.
    ui->txtReceive->setPlainText(QStringLiteral(" 15 07 30 08 44 24 09 E2 FF FF"));
    click(ui->Command3);
    QCOMPARE(ui->Label4_3->text(), QStringLiteral("共0条"));
    QCOMPARE(ui->txtHaveDone->toPlainText(), QString());
    QVERIFY(ui->PicCounter->isHidden());
    // Bytes that belong to no record are not silently dropped; unwritten
    // memory (FF) is nothing.
    QCOMPARE(rig.messages.shown.size(), 1);
    QVERIFY2(
        rig.messages.lastText().contains(QStringLiteral("有 8 个字节或字段不属于任何完整的记录")),
        qPrintable(rig.messages.lastText()));
}

void TstDataExport::toldWhatIsNotARecord_data()
{
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QList<int>>("places"); // the lines' @j, the workbook's rows j + 2
    QTest::addColumn<QStringList>("told");  // in the one message

    // The hour is 25, so the record is whole but its time is not valid.
    const QString badTime = record(QStringLiteral("15 07 30 25 00 00"), kTen);
    // In order: a good record, one with a bad time, a gap with two stray bytes after it, a good
    // record and a partial one. The good ones stand at places 1 and 3, and they keep those numbers
    // although place 2 is left out.
    const QString leftOut = record(kTime1, kTen) + badTime +
                            QStringLiteral(" [GAP:200+200] 11 22") + record(kTime3, kThree) +
                            fixture::partialRecord(kTime3, {QStringLiteral("0102")});
    // Fragments, each looked for on its own, so the wording between them may change without
    // breaking the test.
    const QStringList leftOutTold = {
        QStringLiteral("1 处没有读到的数据"), QStringLiteral("有 1 条记录不完整"),
        QStringLiteral("有 1 条记录的日期时间无效"), QStringLiteral("可用“单页”补读")};
    // Two loggers' records of the same second: both kept, and said.
    const QString twoLoggers = record(kTime1, kTen) + record(kTime1, kThree);
    const QStringList twoLoggersTold = {QStringLiteral("有 1 条记录与前面另一条不同的记录时间相同"),
                                        QStringLiteral("都已保留")};
    // Both commands must leave out and report the same things, so each source is run through both.
    for (bool exporting : {false, true}) {
        const char *what = exporting ? "处理并导出EXCEL" : "处理数据";
        QTest::addRow("%s: records left out", what)
            << exporting << leftOut << QList<int>{1, 3} << leftOutTold;
        QTest::addRow("%s: two records of one time", what)
            << exporting << twoLoggers << QList<int>{1, 2} << twoLoggersTold;
    }
}

void TstDataExport::toldWhatIsNotARecord()
{
    QFETCH(bool, exporting);
    QFETCH(QString, raw);
    QFETCH(QList<int>, places);
    QFETCH(QStringList, told);
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    rig.ctx().state.valuesPerRecord = 10;
    ui->txtReceive->setPlainText(raw);
    click(exporting ? ui->cmdDoWithData : ui->Command3);

    QList<int> lines;
    // Each line ends in a line break, so the empty last part is skipped. What follows the @ is the
    // record's place.
    for (const QString &line : ui->txtHaveDone->toPlainText().split(u'\n', Qt::SkipEmptyParts))
        lines.append(line.section(u'@', 1).toInt());
    QCOMPARE(lines, places);
    // An export also gives a single message: the saved path and the report on what was left out
    // come together.
    QCOMPARE(rig.messages.shown.size(), 1);
    const auto &m = rig.messages.shown[0];
    QCOMPARE(m.title, QStringLiteral("系统提示"));
    // Without an export the message is purely a warning; with one it starts as the success message
    // and has no icon.
    QCOMPARE(m.icon, exporting ? MessageIcon::None : MessageIcon::Warning);
    for (const QString &part : told)
        QVERIFY2(m.text.contains(part), qPrintable(m.text));
    if (!exporting)
        return;
    QVERIFY2(m.text.startsWith(kExported), qPrintable(m.text));
    const XlsContent read = readXls(rig.file(QStringLiteral("data/7-30-8-44.xls")));
    QVERIFY2(read.ok, qPrintable(read.error));
    // Place j is written to row j + 2. For places 1 and 3 the loop covers rows 3 to 6: rows 3 and
    // 5 must have a time, row 4 stays blank for the record left out, and row 6 shows that nothing
    // follows the last one.
    for (int row = 3; row <= places.last() + 3; ++row)
        QCOMPARE(read.cells.contains({row, 1}), places.contains(row - 2));
}

void TstDataExport::recordLimit_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("counter"); // lblCountIC at the end
    // When the limit ends the run, the counter has already moved on to the next record: 3 lines,
    // counter 4. When the records run out first, it stops at their number, 10.
    QTest::newRow("3 of 10") << QStringLiteral("3") << 3 << QStringLiteral("4");
    QTest::newRow("0: all") << QStringLiteral("0") << 10 << QStringLiteral("10");
    QTest::newRow("below 0: all") << QStringLiteral("-5") << 10 << QStringLiteral("10");
    // The fraction is cut off, not rounded: 2.9 gives 2 lines.
    QTest::newRow("integer part") << QStringLiteral("2.9") << 2 << QStringLiteral("3");
    QTest::newRow("more than there are") << QStringLiteral("1638") << 10 << QStringLiteral("10");
    // Text that is no number differs from 0: it gives no lines at all, where 0 gives all ten.
    QTest::newRow("not a number: ends at once")
        << QStringLiteral("abc") << 0 << QStringLiteral("1");
    QTest::newRow("empty: ends at once") << QString() << 0 << QStringLiteral("1");
}

void TstDataExport::recordLimit()
{
    QFETCH(QString, limit);
    QFETCH(int, lines);
    QFETCH(QString, counter);
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    ui->txtReceive->setPlainText(tenRecords());
    ui->txtRecord->setText(limit);
    click(ui->Command3);

    const QStringList out = ui->txtHaveDone->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(out.size(), lines);
    // Places count from 1, the list from 0.
    for (int j = 1; j <= lines; ++j)
        QVERIFY(out.at(j - 1).endsWith(QStringLiteral(" @%1").arg(j)));
    QCOMPARE(ui->lblCountIC->text(), counter);
    QVERIFY(ui->PicCounter->isHidden());
    // Even a limit of "abc" passes without a message here; the export does report it, see
    // badRecordLimitWritesNothing.
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstDataExport::clearShow()
{
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    ui->txtReceive->setPlainText(kFixture);
    ui->txtHaveDone->setPlainText(QStringLiteral("lines"));
    // The limit is a setting rather than shown data, so clearing must leave it alone.
    ui->txtRecord->setText(QStringLiteral("7"));
    click(ui->cmdClearShow);
    QCOMPARE(ui->txtReceive->toPlainText(), QString());
    QCOMPARE(ui->txtHaveDone->toPlainText(), QString());
    QCOMPARE(ui->txtRecord->text(), QStringLiteral("7"));
    QVERIFY(rig.messages.shown.isEmpty());

    // Shows that the source is really gone for the next command, not just out of sight.
    click(ui->Command3);
    QCOMPARE(rig.messages.lastText(), kEmptySource);
}

void TstDataExport::exportLayout_data()
{
    QTest::addColumn<int>("V");
    QTest::addColumn<Cells>("cells"); // besides the title and "日期"

    // A missing reading leaves its cell empty.
    const auto row = [](int r, const QString &time, const QStringList &values) {
        // Builds the cells of one record in row r: the time in column 1 with a space after it,
        // value i in column i + 2.
        Cells c{{{r, 1}, time + u' '}};
        for (int i = 0; i < values.size(); ++i) {
            if (values.at(i) != QStringLiteral("--"))
                c.insert({r, i + 2}, values.at(i));
        }
        return c;
    };
    // The first map is taken by value and can be added to freely. The parts joined here lie in
    // different rows, so no cell replaces another.
    auto join = [](Cells a, const Cells &b) {
        a.insert(b);
        return a;
    };
    // Stands in the first data column only when no values are asked for; otherwise the channel
    // names take that row.
    const QString tempHeading = QStringLiteral("数据(单位：℃)");

    // Each record gives the values V asks for, at most its ten.
    Cells headings10;
    const QStringList names = {"1#温度", "1#湿度", "2#温度", "2#湿度", "3#温度",
                               "3#湿度", "4#温度", "4#湿度", "5#温度", "5#湿度"};
    // Headings are in row 2, from column 2 to column 11, since column 1 holds the date.
    for (int i = 0; i < 10; ++i)
        headings10.insert({2, i + 2}, names.at(i));
    QTest::newRow("V 10") << 10
                          << join(join(headings10, row(3, kTimeText1, kTenTexts)),
                                  row(4, kTimeText3, kThreeTexts));
    QTest::newRow("V 12: no column beyond the record's ten")
        << 12
        << join(join(headings10, row(3, kTimeText1, kTenTexts)), row(4, kTimeText3, kThreeTexts));
    QTest::newRow("V 2: two values") << 2
                                     << join(join(Cells{{{2, 2}, names[0]}, {{2, 3}, names[1]}},
                                                  row(3, kTimeText1, kTenTexts.mid(0, 2))),
                                             row(4, kTimeText3, kThreeTexts.mid(0, 2)));
    QTest::newRow("V 0: the data heading stays, no values")
        << 0
        << join(join(Cells{{{2, 2}, tempHeading}}, row(3, kTimeText1, {})), row(4, kTimeText3, {}));
    QTest::newRow("V below 0 counts as 0")
        << -3
        << join(join(Cells{{{2, 2}, tempHeading}}, row(3, kTimeText1, {})), row(4, kTimeText3, {}));
}

void TstDataExport::exportLayout()
{
    QFETCH(int, V);
    QFETCH(Cells, cells);
    // The title and the date heading are the same in each row of the table, so they are added here
    // once.
    cells.insert({1, 1}, kTitle);
    cells.insert({2, 1}, QStringLiteral("日期"));

    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    // Set before the click, since the run takes its number of columns from here.
    rig.ctx().state.valuesPerRecord = qint16(V);
    ui->txtReceive->setPlainText(kFixture);
    click(ui->cmdDoWithData);

    const QString path = rig.file(QStringLiteral("data/7-30-8-44.xls"));
    QCOMPARE(rig.messages.shown.size(), 1);
    // Compared in full: with both records good, nothing may be added after the path.
    QCOMPARE(rig.messages.shown[0].text, kExported + QDir::toNativeSeparators(path));
    QCOMPARE(rig.messages.shown[0].title, QStringLiteral("系统提示"));
    QCOMPARE(workbooks(rig), QStringList{QStringLiteral("7-30-8-44.xls")});
    QVERIFY(ui->PicCounter->isHidden());
    // An export fills the text box as well, one line for each record.
    QCOMPARE(ui->txtHaveDone->toPlainText().count(u'@'), 2);

    const XlsContent read = readXls(path);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.sheets, 1);
    QVERIFY(read.allText);
    // The whole map is compared, so an extra cell fails the test just as a missing or wrong one
    // does.
    QCOMPARE(read.cells, cells);
}

void TstDataExport::takenNameGetsNumber()
{
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    ui->txtReceive->setPlainText(kFixture);
    // The folder has to be there before a file can be put into it; the export must then accept a
    // folder that already exists.
    QDir(rig.dir.path()).mkdir(QStringLiteral("data"));
    rig.writeFile(QStringLiteral("data/7-30-8-44.xls"), "last year's workbook");

    // Two runs with the same name: the first finds the plain name taken and uses (2), the second
    // finds (2) taken as well and uses (3).
    click(ui->cmdDoWithData);
    click(ui->cmdDoWithData);

    const QString dir = rig.file(QStringLiteral("data/"));
    QCOMPARE(rig.messages.shown.size(), 2);
    QCOMPARE(rig.messages.shown[0].text,
             kExported + QDir::toNativeSeparators(dir + QStringLiteral("7-30-8-44 (2).xls")));
    QCOMPARE(rig.messages.shown[1].text,
             kExported + QDir::toNativeSeparators(dir + QStringLiteral("7-30-8-44 (3).xls")));
    // The older workbook must keep its contents; a taken name is never overwritten.
    QCOMPARE(rig.readFile(QStringLiteral("data/7-30-8-44.xls")),
             QByteArray("last year's workbook"));
    // The list is sorted by name, and a space comes before a dot, so the numbered files stand
    // before the plain one.
    QCOMPARE(workbooks(rig),
             (QStringList{QStringLiteral("7-30-8-44 (2).xls"), QStringLiteral("7-30-8-44 (3).xls"),
                          QStringLiteral("7-30-8-44.xls")}));
    const XlsContent read = readXls(dir + QStringLiteral("7-30-8-44 (3).xls"));
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.cells.value({3, 1}), kTimeText1 + u' ');
}

void TstDataExport::markerFileStopsExport()
{
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    ui->txtReceive->setPlainText(kFixture);
    // The mere presence of this file in the program folder stops the export; it is empty.
    rig.writeFile(QStringLiteral("excel.bz"), "");
    click(ui->cmdDoWithData);

    QCOMPARE(rig.messages.shown.size(), 1);
    QCOMPARE(rig.messages.shown[0].text, QStringLiteral("EXCEL已打开"));
    QCOMPARE(rig.messages.shown[0].title, QStringLiteral("系统提示"));
    QVERIFY(workbooks(rig).isEmpty());
    // The check comes before processing, so not even the lines are shown.
    QCOMPARE(ui->txtHaveDone->toPlainText(), QString());
    QVERIFY(ui->PicCounter->isHidden());
    // The export does not remove the file, so a further try would be stopped too.
    QVERIFY(QFileInfo::exists(rig.file(QStringLiteral("excel.bz"))));
}

// A file named "data" where the folder should be: the folder cannot be
// made, whoever runs the test.
void TstDataExport::folderCannotBeMade()
{
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    ui->txtReceive->setPlainText(kFixture);
    // Takes the name the folder needs. Unlike missing permissions, this stops root too.
    rig.writeFile(QStringLiteral("data"), "a file");
    click(ui->cmdDoWithData);

    QCOMPARE(rig.messages.shown.size(), 1);
    const auto &m = rig.messages.shown[0];
    QCOMPARE(m.title, QStringLiteral("系统出错提示"));
    QVERIFY2(
        m.text.contains(QDir::toNativeSeparators(rig.file(QStringLiteral("data/7-30-8-44.xls")))),
        qPrintable(m.text));
    // The system's own reason for a path that leads through a plain file.
    QVERIFY2(m.text.contains(QStringLiteral("Not a directory")), qPrintable(m.text));
    QVERIFY(!m.text.startsWith(kExported));
    QCOMPARE(rig.readFile(QStringLiteral("data")), QByteArray("a file"));
    QVERIFY(ui->PicCounter->isHidden());
    // No workbook may be put in the program folder instead.
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("data")});
}

void TstDataExport::readOnlyFolder_data()
{
    QTest::addColumn<bool>("dataExists"); // else the read-only folder is the program folder
    QTest::newRow("data folder read-only") << true;
    // The folder "data" cannot be made, and the file in it then "does not
    // exist": the message must give the first cause, not that one.
    QTest::newRow("program folder read-only, no data folder") << false;
}

void TstDataExport::readOnlyFolder()
{
    QFETCH(bool, dataExists);
    // Root may write to a read-only folder, so the export would succeed and the checks below would
    // fail for no good reason.
    if (::geteuid() == 0)
        QSKIP("permissions do not stop root; folderCannotBeMade and writeFailureLeavesNothing "
              "cover the failure");
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    ui->txtReceive->setPlainText(kFixture);
    const QString data = rig.file(QStringLiteral("data"));
    if (dataExists)
        QVERIFY(QDir().mkdir(data));
    const QString readOnly = dataExists ? data : rig.dir.path();
    // Without write permission no entry can be made in the folder, but it can still be listed and
    // entered.
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    click(ui->cmdDoWithData);
    // Given back before the first check, because a failed check leaves the function at once and
    // the folder would stay read-only.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(rig.messages.shown.size(), 1);
    const auto &m = rig.messages.shown[0];
    QCOMPARE(m.title, QStringLiteral("系统出错提示"));
    QVERIFY2(m.text.contains(QStringLiteral("Permission denied")), qPrintable(m.text));
    QVERIFY2(!m.text.contains(QStringLiteral("No such file")), qPrintable(m.text));
    // Compared with the folder's path, which is part of the message whether the folder or the file
    // in it could not be made.
    QVERIFY2(m.text.contains(QDir::toNativeSeparators(data)), qPrintable(m.text));
    QVERIFY(workbooks(rig).isEmpty());
}

// The disk fills while the workbook is written (a file size limit stands in
// for it): an error naming the file and the reason, and no file at all.
void TstDataExport::writeFailureLeavesNothing()
{
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    ui->txtReceive->setPlainText(kFixture);

    {
        // The block keeps the limit to the click alone: it is lifted at the closing brace, before
        // the test reads or reports anything.
        const FileSizeLimit full(1024);
        // If the limit were not in force, the export would succeed and the test would say nothing
        // about failures.
        QVERIFY(full.ok());
        click(ui->cmdDoWithData);
    }

    QCOMPARE(rig.messages.shown.size(), 1);
    const auto &m = rig.messages.shown[0];
    QCOMPARE(m.title, QStringLiteral("系统出错提示"));
    QCOMPARE(m.icon, MessageIcon::Critical);
    QVERIFY2(
        m.text.contains(QDir::toNativeSeparators(rig.file(QStringLiteral("data/7-30-8-44.xls")))),
        qPrintable(m.text));
    // The system's text for a write beyond the size limit, which shows that the real cause reaches
    // the operator.
    QVERIFY2(m.text.contains(QStringLiteral("File too large")), qPrintable(m.text));
    // Hidden files count as well, so a half-written temporary file would be found here.
    QVERIFY(workbooks(rig).isEmpty());
    QVERIFY(ui->PicCounter->isHidden());
}

void TstDataExport::badRecordLimitWritesNothing()
{
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    ui->txtReceive->setPlainText(kFixture);
    // Plain processing ends quietly on this limit with no lines. An export would have nothing to
    // save, so it must say that the record count is at fault.
    ui->txtRecord->setText(QStringLiteral("abc"));
    click(ui->cmdDoWithData);

    QCOMPARE(rig.messages.shown.size(), 1);
    QCOMPARE(rig.messages.shown[0].title, QStringLiteral("系统出错提示"));
    QVERIFY(rig.messages.shown[0].text.contains(QStringLiteral("条数")));
    QVERIFY(workbooks(rig).isEmpty());
    QVERIFY(ui->PicCounter->isHidden());
}

void TstDataExport::closingDuringRun_data()
{
    emptySource_data();
}

// The window closes while the run lets events in: the run ends at once,
// nothing is saved and nothing is shown.
void TstDataExport::closingDuringRun()
{
    QFETCH(bool, exporting);
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    ui->txtReceive->setPlainText(kFixture);
    // Called when the run pauses to let events in, which is after a record has been taken, so the
    // window closes with the first line already shown.
    rig.waiter.onWait = [&rig](qint64, qint32) { rig.window->close(); };
    click(exporting ? ui->cmdDoWithData : ui->Command3);

    QVERIFY(rig.waiter.stopped());
    // The first record's line was written before the close; the second record is never taken.
    QCOMPARE(ui->txtHaveDone->toPlainText().count(u'@'), 1);
    // Also rules out the success message: no box may appear once the window has closed.
    QVERIFY(rig.messages.shown.isEmpty());
    QVERIFY(workbooks(rig).isEmpty());
}

void TstDataExport::secondClickDuringRunIsIgnored()
{
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    ui->txtReceive->setPlainText(kFixture);
    int clicks = 0;
    rig.waiter.onWait = [&](qint64, qint32) {
        // Only the first pause makes the extra clicks. If one of them did start a run, its own
        // pauses would otherwise click again without end.
        if (clicks++ == 0) {
            // Inside the lambda a failed check returns only from the lambda; the failure is still
            // recorded for the test.
            QVERIFY(rig.window->dataExport().running());
            click(ui->Command3);
            click(ui->cmdDoWithData);
        }
    };
    click(ui->cmdDoWithData);

    // A second run would have added lines or started the box afresh, and would have shown its own
    // message.
    QCOMPARE(ui->txtHaveDone->toPlainText().count(u'@'), 2);
    QCOMPARE(rig.messages.shown.size(), 1);
    QVERIFY(rig.messages.shown[0].text.startsWith(kExported));
    QCOMPARE(workbooks(rig).size(), 1);
    // The mark is cleared at the end; otherwise every later click would be ignored.
    QVERIFY(!rig.window->dataExport().running());
}

// From the logger's memory to the workbook: "读取所有记录" fills txtReceive
// with 327 pages, the export takes the 1638 records the download reports.
void TstDataExport::downloadThenExport()
{
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    rig.ctx().state.valuesPerRecord = 10;
    // The download asks the station in this box, so it has to match the simulated logger.
    ui->txtStationID->setText(QString::number(rig.logger.address));
    // Packs two decimal digits into one byte: 45 becomes 0x45. Good for 0 to 99.
    const auto bcd = [](int n) { return char((n / 10) << 4 | (n % 10)); };
    // More records than the download takes, so the limit of 1638 is put to the test.
    for (int n = 1; n <= 2000; ++n) {
        QByteArray time;
        // Record n is stamped n minutes after midnight: 1638 gives 03:18. The hours start again at
        // 1440, so record 1441 has the time of record 1. Their values differ, and both must be
        // kept.
        for (int f : {15, 7, 30, n / 60 % 24, n % 60, 0})
            time.append(bcd(f));
        QList<quint16> values;
        for (int i = 0; i < 10; ++i)
            values.append(quint16(n * 10 + i));
        rig.logger.storeRecord(n, FakeLogger::makeRecord(time, values));
    }

    click(ui->cmdReadAllpage);
    // Each byte is written as a space and two hex digits, so the 600 characters of a page are 200
    // bytes.
    QCOMPARE(ui->txtReceive->toPlainText().size(), 327 * 600);
    QCOMPARE(ui->txtRecord->text(), QStringLiteral("1638"));
    // Drops what the download reported, so that the count below covers the export alone.
    rig.messages.shown.clear();

    click(ui->cmdDoWithData);
    QCOMPARE(rig.messages.shown.size(), 1);
    QVERIFY(rig.messages.shown[0].text.startsWith(kExported));
    QCOMPARE(ui->txtHaveDone->toPlainText().count(u'@'), 1638);

    // The first record is from 00:01, yet the name says 8-44: it comes from the program's clock,
    // not from the data.
    const XlsContent read = readXls(rig.file(QStringLiteral("data/7-30-8-44.xls")));
    QVERIFY2(read.ok, qPrintable(read.error));
    // 12 cells for the title, the date heading and ten channel names, then 11 for each record, its
    // time and ten values: 18030 in all.
    QCOMPARE(read.cells.size(), 12 + 1638 * 11);
    QCOMPARE(read.cells.value({3, 1}), QStringLiteral("2015年07月30日00时01分00秒 "));
    QCOMPARE(read.cells.value({3, 2}), QStringLiteral("00.10"));
    // Row 1640 is record 1638, two rows down for the title and headings.
    QCOMPARE(read.cells.value({1640, 1}), QStringLiteral("2015年07月30日03时18分00秒 "));
    // 16389 = 0x4005: a high byte above 0x30 reads as negative.
    QCOMPARE(read.cells.value({1640, 11}), QStringLiteral("-491.47"));
    // The row after the last record is empty, so none of the further records in the logger got in.
    QCOMPARE(read.cells.value({1641, 1}), QString());
}

void TstDataExport::createNewDirectory()
{
    QTemporaryDir dir;
    // Neither "app" nor "data" exists yet: missing parents are made too, and the slash at the end
    // does no harm.
    CreateNewDirectory(dir.filePath(QStringLiteral("app/data/")));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("app/data"))).isDir());
    CreateNewDirectory(dir.filePath(QStringLiteral("app/data"))); // there already: nothing
    // Without a slash at the end the last part is still taken as a folder, not as a file name.
    CreateNewDirectory(dir.filePath(QStringLiteral("x/y/z")));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("x/y/z"))).isDir());
}

void TstDataExport::workbookName_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("name");
    // Month, day, hour and minute only. Year and seconds are left out, so two exports in one
    // minute, or a year apart, get the same name; the numbering in takenNameGetsNumber keeps them
    // apart.
    QTest::newRow("no leading zeros")
        << QDateTime(QDate(2015, 7, 30), QTime(8, 5, 59)) << QStringLiteral("7-30-8-5.xls");
    QTest::newRow("two digits") << QDateTime(QDate(2024, 12, 11), QTime(23, 59))
                                << QStringLiteral("12-11-23-59.xls");
    QTest::newRow("midnight") << QDateTime(QDate(2025, 1, 1), QTime(0, 0))
                              << QStringLiteral("1-1-0-0.xls");
}

void TstDataExport::workbookName()
{
    QFETCH(QDateTime, at);
    QFETCH(QString, name);
    // The tq:: is needed: inside this class the plain name would mean the test method itself.
    QCOMPARE(tq::workbookName(at), name);
}

void TstDataExport::officeSuite_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("suite");
    QTest::newRow("8.0") << QStringLiteral("8.0") << QStringLiteral("Microsoft Office 97");
    QTest::newRow("9.0") << QStringLiteral("9.0") << QStringLiteral("Microsoft Office 2000");
    QTest::newRow("10.0") << QStringLiteral("10.0") << QStringLiteral("Microsoft Office XP 2002");
    QTest::newRow("11.0") << QStringLiteral("11.0") << QStringLiteral("Microsoft Office 2003");
    QTest::newRow("12.0") << QStringLiteral("12.0") << QStringLiteral("Microsoft Office 2007");
    QTest::newRow("13.0") << QStringLiteral("13.0") << QStringLiteral("Microsoft Office 2010");
    QTest::newRow("14.0") << QStringLiteral("14.0") << QStringLiteral("Microsoft Office 2012");
    // A version that matches no entry gives an empty string, and so does the "0" below.
    QTest::newRow("15.0") << QStringLiteral("15.0") << QString();
    QTest::newRow("16.0") << QStringLiteral("16.0") << QString();
    QTest::newRow("0: nothing reported") << QStringLiteral("0") << QString();
    // Tested in the table's order: "8" comes before "18" could mean anything.
    QTest::newRow("18.0") << QStringLiteral("18.0") << QStringLiteral("Microsoft Office 97");
    // Finding the digit anywhere in the version is enough: "19.0" contains a 9 and takes that
    // entry.
    QTest::newRow("9 before 19") << QStringLiteral("19.0")
                                 << QStringLiteral("Microsoft Office 2000");
}

void TstDataExport::officeSuite()
{
    QFETCH(QString, version);
    QFETCH(QString, suite);
    QCOMPARE(officeSuiteForVersion(version), suite);
}

void TstDataExport::officeProbe()
{
    // On the system these tests run on the probe finds no suite and returns this fixed text.
    QCOMPARE(GetInstalledOfficeVersion(),
             QStringLiteral("Not Install Microsoft Office or Over 2007"));
    TestRig rig;
    Ui::frmMain *ui = rig.form().ui;
    ui->Command4->click(); // hidden from the operator; its handler still runs
    QVERIFY(rig.messages.shown.isEmpty());
    // The probe concerns the computer only, so nothing may go out to the logger.
    QVERIFY(rig.logger.sent.isEmpty());
}

QTEST_MAIN(TstDataExport)
#include "tst_dataexport.moc"
