// The history on the real window, against the fake logger on a virtual
// clock: downloads and live readings landing in the current logger's
// history, a history that fails, the logger's name, and the window
// "历史数据" reading it back as counts, curves and files.
#include "Clicks.h"
#include "HexBytes.h"
#include "TestRig.h"

#include "PdfText.h"
#include "XlsReadBack.h"
#include "core/history/HistoryStore.h"
#include "core/history/RecordBytes.h"
#include "gui/charts/CurveWindow.h"
#include "gui/history/HistoryKeeper.h"
#include "gui/history/HistoryWindow.h"
#include "gui/live/LiveReading.h"
#include "gui/records/RecordDownloads.h"
#include "ui_frmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

using namespace tq;
using namespace tq::history;
using Fault = FakeLogger::Fault;

Q_DECLARE_METATYPE(tq::history::Source)

namespace {

const QDateTime kFirst(QDate(2015, 7, 30), QTime(8, 0), Qt::UTC);

QByteArray bcd(const QDateTime &t)
{
    QByteArray b;
    for (int v : {t.date().year() - 2000, t.date().month(), t.date().day(), t.time().hour(),
                  t.time().minute(), t.time().second()})
        b.append(char((v / 10) << 4 | (v % 10)));
    return b;
}

// Record n, ten minutes after record n - 1; its first value is n.00 ℃.
QByteArray record(int n, quint16 humidity = 0x1784)
{
    return FakeLogger::makeRecord(bcd(kFirst.addSecs(600LL * (n - 1))),
                                  {quint16(n * 100), humidity, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                   0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
}

// The window with the start-up tick of the step timer past and a logger holding
// `records` records (2 pages and a bit for 20).
struct Rig : TestRig {
    explicit Rig(int records = 20)
    {
        setRecords(records);
        window->records().timerTick();
    }
    void setRecords(int records, quint16 humidity = 0x1784)
    {
        for (int n = 1; n <= records; ++n)
            logger.storeRecord(n, record(n, humidity));
        logger.holding[0x26] = quint16(records);
        logger.holding[0x27] = quint16(records * 28);
        ui()->txtRecord->setText(QString::number(records));
        ui()->txtRecPages->setText(QString::number(records * 28 / 200 + 1));
    }
    Ui::frmMain *ui() { return form().ui; }
    HistoryKeeper &keeper() { return window->history(); }
    QString loggerName() const { return defaultLoggerName(window->ui->Combo1->currentText(), 2); }
    void tick()
    {
        QMetaObject::invokeMethod(&window->records().stepTimer(), "timeout", Qt::DirectConnection);
    }

    // The history as another program sees it.
    QList<Reading> stored(Source source, const QString &name = {})
    {
        HistoryStore store;
        QString why;
        if (!store.open(HistoryUrl::defaultIn(dir.path()), &why))
            return {};
        const auto l = store.findLogger(name.isEmpty() ? loggerName() : name, &why);
        if (!l)
            return {};
        return store
            .query(l->id, QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC),
                   QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC), source, &why)
            .value_or(QList<Reading>{});
    }
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto &m : messages.shown)
            out << m.text;
        return out;
    }
};

void download(Rig &rig, const QString &how)
{
    if (how == u"records") {
        rig.ui()->txtRecCount->setText(QStringLiteral("1"));
        click(rig.ui()->cmdRedall);
        for (int k = 0; k < 40 && rig.window->records().stepTimer().isActive(); ++k)
            rig.tick();
        QVERIFY(!rig.window->records().stepTimer().isActive());
        return;
    }
    click(rig.form().findChild<QPushButton *>(how));
}

} // namespace

class TstHistoryGui : public QObject
{
    Q_OBJECT
private slots:
    void downloadLandsOnce_data();
    void downloadLandsOnce();
    void stoppedDownloadKeepsWhatWasRead();
    void conflictNamedInTheEndMessage();
    void reportAndHistoryInOneMessage();
    void filledGapGoesIn();
    void recordsCutByAGapStayOut();
    void liveReadingsAndNoReplyMarks();
    void failingHistory_data();
    void failingHistory();
    void liveFailureToldOnce();
    void renameLogger();
    void renameRefused();
    void windowCounts_data();
    void windowCounts();
    void windowExports();
    void workbookTooLongForOneSheet();
    void curvesThinnedStatisticsWhole();
    void windowReport_data();
    void windowReport();
    void curvesReportTheirHistory();
    void closingWithHistoryWindowsOpen();
};

void TstHistoryGui::downloadLandsOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("快速读取") << "cmdFastRead";
    QTest::newRow("按页读取所有记录") << "CmdReadByPage";
    QTest::newRow("读取所有记录") << "cmdReadAllpage";
    QTest::newRow("按条读取所有记录") << "records";
}

// Every download puts what processing takes into the current logger's
// history; the same memory again adds nothing.
void TstHistoryGui::downloadLandsOnce()
{
    QFETCH(QString, how);
    Rig rig;
    download(rig, how);
    QVERIFY2(rig.messages.shown.isEmpty(), qPrintable(rig.messageTexts().join(u'|')));
    QList<Reading> kept = rig.stored(Source::Memory);
    QCOMPARE(kept.size(), 20);
    QCOMPARE(kept.first().time, kFirst);
    QCOMPARE(kept.last().raw(), record(20));
    QCOMPARE(kept.at(4).value(0), std::optional<double>(5.0));
    QCOMPARE(rig.keeper().statusText(),
             QStringLiteral("已存入记录仪“%1”的历史数据：新增 20 条，重复 0 条。")
                 .arg(rig.loggerName()));
    QCOMPARE(rig.ui()->txtLoggerName->text(), rig.loggerName());

    download(rig, how);
    QVERIFY(rig.messages.shown.isEmpty());
    QCOMPARE(rig.stored(Source::Memory).size(), 20);
    QVERIFY2(rig.keeper().statusText().contains(QStringLiteral("新增 0 条，重复 20 条")),
             qPrintable(rig.keeper().statusText()));
}

// "停止" ends the timed record download: what it read so far goes in.
void TstHistoryGui::stoppedDownloadKeepsWhatWasRead()
{
    Rig rig;
    rig.ui()->txtRecCount->setText(QStringLiteral("1"));
    click(rig.ui()->cmdRedall);
    for (int k = 0; k < 5; ++k)
        rig.tick();
    QVERIFY(rig.stored(Source::Memory).isEmpty()); // not while it runs
    click(rig.ui()->cmdStopGet);
    QVERIFY(!rig.window->records().stepTimer().isActive());
    QCOMPARE(rig.stored(Source::Memory).size(), 5);
    QVERIFY(rig.keeper().statusText().contains(QStringLiteral("新增 5 条")));
    QVERIFY(rig.messages.shown.isEmpty());
}

// The logger's memory was cleared and its clock set back: a record at a time
// already stored with other values is kept beside it and named.
void TstHistoryGui::conflictNamedInTheEndMessage()
{
    Rig rig(3);
    download(rig, QStringLiteral("cmdFastRead"));
    rig.setRecords(3, 0x1800);
    rig.logger.storeRecord(2, record(2)); // the same as before
    download(rig, QStringLiteral("cmdFastRead"));

    QCOMPARE(rig.messages.shown.size(), 1);
    const QString text = rig.messages.lastText();
    QVERIFY2(text.contains(QStringLiteral("新增 0 条，重复 1 条")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("冲突 2 条")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2015-07-30 08:00:00、2015-07-30 08:20:00")),
             qPrintable(text));
    const QList<Reading> kept = rig.stored(Source::Memory);
    QCOMPARE(kept.size(), 5);
    QCOMPARE(kept.at(0).conflict, 0);
    QCOMPARE(kept.at(1).conflict, 1);
    QCOMPARE(kept.at(1).raw(), record(1, 0x1800));
}

// A download that has something to say says it with the history's outcome
// in the same message.
void TstHistoryGui::reportAndHistoryInOneMessage()
{
    Rig rig;
    // Page 2 stays damaged: its records are named, the others go in.
    rig.logger.script = {Fault::None,       Fault::None,       Fault::None,
                         Fault::CorruptCrc, Fault::CorruptCrc, Fault::CorruptCrc};
    download(rig, QStringLiteral("cmdFastRead"));
    QCOMPARE(rig.messages.shown.size(), 1);
    const QStringList lines = rig.messages.lastText().split(u'\n');
    QVERIFY2(lines.first().contains(QStringLiteral("第 2 页")), qPrintable(lines.first()));
    QVERIFY2(lines.last().contains(QStringLiteral("新增 12 条")), qPrintable(lines.last()));
    QCOMPARE(rig.stored(Source::Memory).size(), 12); // records 8-15 touch page 2
}

// "单页" that fills the gap mark of a page brings its records in; one that
// fills none leaves the history alone.
void TstHistoryGui::filledGapGoesIn()
{
    Rig rig;
    rig.logger.script = {Fault::None, Fault::CorruptCrc, Fault::CorruptCrc, Fault::CorruptCrc};
    download(rig, QStringLiteral("CmdReadByPage"));
    QCOMPARE(rig.stored(Source::Memory).size(), 12);
    rig.messages.shown.clear();

    rig.ui()->txtRecCount->setText(QStringLiteral("2"));
    click(rig.ui()->Command2);
    QVERIFY(rig.messages.shown.isEmpty());
    QCOMPARE(rig.stored(Source::Memory).size(), 20);
    QVERIFY2(rig.keeper().statusText().contains(QStringLiteral("新增 8 条，重复 12 条")),
             qPrintable(rig.keeper().statusText()));

    const QString before = rig.keeper().statusText();
    rig.ui()->txtRecCount->setText(QStringLiteral("1"));
    click(rig.ui()->Command2); // page 1 was there: no gap to fill
    QCOMPARE(rig.keeper().statusText(), before);
}

// Records processing refuses never reach the history: cut by a gap mark, a
// time that does not exist, past the record count (which bounds the
// records found in the text, as processing counts them).
void TstHistoryGui::recordsCutByAGapStayOut()
{
    Rig rig;
    QByteArray bad = record(3);
    bad[3] = char(0x13); // month 13
    rig.logger.storeRecord(3, bad);
    // Page 2 stays damaged: records 8 and 15 are cut, 9-14 missing.
    rig.logger.script = {Fault::None, Fault::CorruptCrc, Fault::CorruptCrc, Fault::CorruptCrc};
    Rig bounded;
    bounded.logger.script = rig.logger.script;
    download(rig, QStringLiteral("CmdReadByPage"));
    QCOMPARE(rig.stored(Source::Memory).size(), 11);

    bounded.logger.storeRecord(3, bad);
    bounded.ui()->txtRecord->setText(QStringLiteral("10")); // records 1-8, 16, 17
    download(bounded, QStringLiteral("CmdReadByPage"));
    QList<QDateTime> times;
    for (const Reading &r : bounded.stored(Source::Memory))
        times.append(r.time);
    QList<QDateTime> expected;
    for (int n : {1, 2, 4, 5, 6, 7, 16, 17})
        expected.append(kFirst.addSecs(600LL * (n - 1)));
    QCOMPARE(times, expected);
}

// Each live read goes in with the computer's time; one without a reply as a
// mark, so that the gap shows.
void TstHistoryGui::liveReadingsAndNoReplyMarks()
{
    Rig rig;
    rig.logger.holding[0] = 2345;
    rig.logger.holding[1] = 6020;
    rig.logger.holding[2] = 0xFFFF;
    rig.ui()->txtDataLength->setText(QStringLiteral("4"));
    rig.ctx().state.portReady = true;
    const QDateTime t0 = rig.now;
    click(rig.ui()->comDoOnce);
    rig.now = t0.addSecs(1);
    rig.logger.fault = Fault::Silent;
    rig.form().txtTimerSet0->setText(QStringLiteral("1000"));
    click(rig.ui()->cmdOneM);
    QMetaObject::invokeMethod(&rig.window->live().cycleTimer(), "timeout", Qt::DirectConnection);
    rig.logger.fault = Fault::None;
    rig.now = t0.addSecs(2);
    QMetaObject::invokeMethod(&rig.window->live().cycleTimer(), "timeout", Qt::DirectConnection);
    rig.logger.close();
    rig.now = t0.addSecs(3);
    QMetaObject::invokeMethod(&rig.window->live().cycleTimer(), "timeout", Qt::DirectConnection);
    click(rig.ui()->cmdStopOnce);

    QString why;
    QVERIFY2(rig.keeper().store(&why)->flushLive(&why), qPrintable(why));
    const QList<Reading> live = rig.stored(Source::Live);
    QCOMPARE(live.size(), 4);
    const QList<bool> replied{true, false, true, false}; // the last: the port closed
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(live.at(k).replied, replied.at(k));
        QCOMPARE(live.at(k).time, QDateTime(t0.addSecs(k).date(), t0.addSecs(k).time(), Qt::UTC));
    }
    QCOMPARE(live.at(0).value(0), std::optional<double>(23.45));
    QCOMPARE(live.at(0).value(1), std::optional<double>(60.20));
    QCOMPARE(live.at(0).value(2), std::nullopt); // FFFF
    QCOMPARE(live.at(0).value(4), std::nullopt); // not asked for
    QCOMPARE(live.at(1).value(0), std::nullopt);
    QVERIFY(rig.messages.shown.isEmpty());
}

void TstHistoryGui::failingHistory_data()
{
    QTest::addColumn<QByteArray>("historySet"); // empty: none
    QTest::addColumn<QByteArray>("database");   // written as history.sqlite
    QTest::addColumn<QString>("cause");
    QTest::newRow("not a database")
        << QByteArray() << QByteArray(4096, 'x') << QStringLiteral("不是数据库");
    QTest::newRow("a folder in its place") << QByteArray("sqlite:sub/dir/history.sqlite\n")
                                           << QByteArray() << QStringLiteral("无法打开或创建");
    QTest::newRow("history.set without a URL")
        << QByteArray("mysql://x\n") << QByteArray() << QStringLiteral("history.set");
}

// The download is shown and written to page.txt as ever; the message names
// the database and the cause and says that nothing went into the history.
void TstHistoryGui::failingHistory()
{
    QFETCH(QByteArray, historySet);
    QFETCH(QByteArray, database);
    QFETCH(QString, cause);
    Rig rig;
    if (!historySet.isEmpty())
        rig.writeFile(QStringLiteral("history.set"), historySet);
    if (!database.isEmpty())
        rig.writeFile(QStringLiteral("history.sqlite"), database);

    download(rig, QStringLiteral("cmdFastRead"));
    QCOMPARE(rig.messages.shown.size(), 1);
    const QString text = rig.messages.lastText();
    QVERIFY2(text.contains(cause), qPrintable(text));
    if (historySet.isEmpty())
        QVERIFY2(text.contains(rig.file(QStringLiteral("history.sqlite"))), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("没有存入历史数据")), qPrintable(text));
    // Shown and in page.txt as by a window whose history works.
    Rig working;
    download(working, QStringLiteral("cmdFastRead"));
    QCOMPARE(rig.ui()->txtReceive->toPlainText(), working.ui()->txtReceive->toPlainText());
    QCOMPARE(rig.readFile(QStringLiteral("page.txt")),
             working.readFile(QStringLiteral("page.txt")));
    QVERIFY(!rig.readFile(QStringLiteral("page.txt")).isEmpty());
    QCOMPARE(rig.readFile(QStringLiteral("history.sqlite")), database);
    QCOMPARE(rig.ui()->lblHistoryState->text(), text);
    QVERIFY(!rig.ui()->lblHistoryState->isHidden());
}

// A history that cannot take the live readings is told once, not at every
// read; the status line keeps saying so until it works again.
void TstHistoryGui::liveFailureToldOnce()
{
    Rig rig;
    rig.writeFile(QStringLiteral("history.sqlite"), QByteArray(4096, 'x'));
    rig.ctx().state.portReady = true;
    rig.form().txtTimerSet0->setText(QStringLiteral("1000"));
    click(rig.ui()->cmdOneM);
    for (int k = 0; k < 5; ++k)
        QMetaObject::invokeMethod(&rig.window->live().cycleTimer(), "timeout",
                                  Qt::DirectConnection);
    QCOMPARE(rig.ui()->lblCounter->text(), QStringLiteral("5")); // the cycle goes on
    QCOMPARE(rig.messages.shown.size(), 1);
    QVERIFY2(rig.messages.lastText().contains(QStringLiteral("实时采集的读数没有存入历史数据")),
             qPrintable(rig.messages.lastText()));
    QVERIFY(rig.keeper().statusText().contains(rig.file(QStringLiteral("history.sqlite"))));

    QFile::remove(rig.file(QStringLiteral("history.sqlite")));
    QMetaObject::invokeMethod(&rig.window->live().cycleTimer(), "timeout", Qt::DirectConnection);
    QCOMPARE(rig.keeper().statusText(), QStringLiteral("实时采集的读数又能存入历史数据了。"));
    QString why;
    QVERIFY(rig.keeper().store(&why)->flushLive(&why));
    QCOMPARE(rig.stored(Source::Live).size(), 1);
    QCOMPARE(rig.messages.shown.size(), 1);
}

// The operator's name for the logger of this port and address: kept in the
// history with who gave it, shown, and used by the next download.
void TstHistoryGui::renameLogger()
{
    Rig rig;
    rig.ctx().state.loggedInName = QStringLiteral("admin");
    QCOMPARE(rig.ui()->txtLoggerName->text(), rig.loggerName());
    QVERIFY(!QFileInfo::exists(rig.file(QStringLiteral("history.sqlite")))); // not for a name
    download(rig, QStringLiteral("cmdFastRead"));

    rig.ui()->txtLoggerName->setText(QStringLiteral("冷库1号"));
    QTest::keyClick(rig.ui()->txtLoggerName, Qt::Key_Return);
    QVERIFY(rig.messages.shown.isEmpty());
    QCOMPARE(rig.stored(Source::Memory, QStringLiteral("冷库1号")).size(), 20);
    QVERIFY(rig.stored(Source::Memory).isEmpty());

    // Another address is another logger; back at 2 the name is there again.
    rig.ui()->txtStationID->setText(QStringLiteral("3"));
    QCOMPARE(rig.ui()->txtLoggerName->text(),
             defaultLoggerName(rig.ui()->Combo1->currentText(), 3));
    rig.ui()->txtStationID->setText(QStringLiteral("2"));
    QCOMPARE(rig.ui()->txtLoggerName->text(), QStringLiteral("冷库1号"));

    rig.setRecords(21);
    download(rig, QStringLiteral("cmdFastRead"));
    QCOMPARE(rig.stored(Source::Memory, QStringLiteral("冷库1号")).size(), 21);

    // The rename is an event of the user logged in.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
    db.setDatabaseName(rig.file(QStringLiteral("history.sqlite")));
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec(
        QStringLiteral("SELECT user_name, payload FROM event WHERE kind = 'logger.rename'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("admin"));
    QVERIFY(q.value(1).toString().contains(QStringLiteral("冷库1号")));
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
}

void TstHistoryGui::renameRefused()
{
    Rig rig;
    download(rig, QStringLiteral("cmdFastRead"));
    rig.ui()->txtStationID->setText(QStringLiteral("3"));
    rig.logger.address = 3;
    download(rig, QStringLiteral("cmdFastRead"));

    // The name of another logger, an empty one, an address that is none.
    rig.ui()->txtLoggerName->setText(rig.loggerName());
    click(rig.ui()->cmdRenameLogger);
    QVERIFY2(rig.messages.lastText().contains(QStringLiteral("已属于另一台记录仪")),
             qPrintable(rig.messages.lastText()));
    QCOMPARE(rig.ui()->txtLoggerName->text(),
             defaultLoggerName(rig.ui()->Combo1->currentText(), 3));
    rig.ui()->txtLoggerName->setText(QStringLiteral("  "));
    click(rig.ui()->cmdRenameLogger);
    QVERIFY(rig.messages.lastText().contains(QStringLiteral("名称不能为空")));
    rig.ui()->txtStationID->setText(QStringLiteral("x"));
    rig.ui()->txtLoggerName->setText(QStringLiteral("a"));
    click(rig.ui()->cmdRenameLogger);
    QVERIFY(rig.messages.lastText().contains(QStringLiteral("设备地址")));
    QCOMPARE(rig.messages.shown.size(), 3);
}

namespace {

// A history of one logger: a record every ten minutes from 2015-07-28 00:00
// to 07-30 23:50 (432), and live readings on 07-30 every minute from 08:00
// to 08:59, every tenth without a reply (54 + 6).
struct HistoryRig : Rig {
    HistoryRig() : Rig(0)
    {
        now = QDateTime(QDate(2015, 7, 30), QTime(12, 0));
        QString why;
        HistoryStore *store = keeper().store(&why);
        const auto current = keeper().currentLogger(true, &why);
        QList<MemoryRecord> memory;
        const QDateTime start(QDate(2015, 7, 28), QTime(0, 0), Qt::UTC);
        for (int k = 0; k < 432; ++k) {
            const QDateTime t = start.addSecs(600LL * k);
            Words w = noReadings();
            w[0] = quint16(2000 + k % 100);
            w[1] = 5000;
            memory.append(
                {t, history::recordbytes::compose(history::recordbytes::stampedSeconds(t), w)});
        }
        store->addDownload(current->id, memory, &why);
        for (int k = 0; k < 60; ++k) {
            history::LiveReading r;
            r.time = QDateTime(QDate(2015, 7, 30), QTime(8, k));
            r.replied = k % 10 != 9;
            if (r.replied) {
                r.words[0] = 2500;
                r.words[1] = 6000;
            }
            store->addLive(current->id, r);
        }
        store->flushLive(&why);
        click(ui()->cmdHistory);
        history = keeper().window();
    }
    HistoryWindow *history = nullptr;
};

} // namespace

void TstHistoryGui::windowCounts_data()
{
    QTest::addColumn<int>("span"); // HistoryWindow::Span, or -1: 07-29 12:00 .. 07-30 08:30
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("count");
    const int all = int(HistoryWindow::Span::All);
    const int today = int(HistoryWindow::Span::Today);
    const int week = int(HistoryWindow::Span::Last7Days);
    QTest::newRow("all, all sources")
        << all << int(Source::All) << "共 486 条读数，覆盖 3 天；另有 6 次采集没有应答。";
    QTest::newRow("all, memory") << all << int(Source::Memory) << "共 432 条读数，覆盖 3 天。";
    QTest::newRow("all, live") << all << int(Source::Live)
                               << "共 54 条读数，覆盖 1 天；另有 6 次采集没有应答。";
    QTest::newRow("today, memory") << today << int(Source::Memory) << "共 144 条读数，覆盖 1 天。";
    QTest::newRow("last 7 days, all")
        << week << int(Source::All) << "共 486 条读数，覆盖 3 天；另有 6 次采集没有应答。";
    // Both ends included: 07-29 12:00 .. 07-30 08:30 holds 72 + 52 records
    // and 31 live reads, three of them without a reply.
    QTest::newRow("typed range") << -1 << int(Source::All)
                                 << "共 152 条读数，覆盖 2 天；另有 3 次采集没有应答。";
}

// The window counts the readings of the logger, range and source chosen,
// and the days they cover.
void TstHistoryGui::windowCounts()
{
    QFETCH(int, span);
    QFETCH(int, source);
    QFETCH(QString, count);
    HistoryRig rig;
    QVERIFY(rig.history && rig.history->isVisible());
    QCOMPARE(rig.history->windowTitle(), QStringLiteral("历史数据"));
    QCOMPARE(rig.history->findChild<QComboBox *>(QStringLiteral("cboLogger"))->currentText(),
             rig.loggerName());
    if (span >= 0) {
        const char *buttons[] = {"cmdToday", "cmdLast7Days", "cmdLast30Days", "cmdAllTime"};
        click(rig.history->findChild<QPushButton *>(QLatin1String(buttons[span])));
    } else {
        rig.history->setRange(QDateTime(QDate(2015, 7, 29), QTime(12, 0), Qt::UTC),
                              QDateTime(QDate(2015, 7, 30), QTime(8, 30), Qt::UTC));
    }
    const char *options[] = {"optMemory", "optLive", "optAllSources"};
    rig.history->findChild<QRadioButton *>(QLatin1String(options[source]))->click();
    rig.history->refreshCount();
    QCOMPARE(rig.history->countText(), count);
}

// 导出EXCEL and 导出CSV: the chosen readings into a new file in data/ named as
// the export names its workbooks; an existing file is never replaced.
void TstHistoryGui::windowExports()
{
    HistoryRig rig;
    rig.history->setRange(QDateTime(QDate(2015, 7, 30), QTime(8, 7), Qt::UTC),
                          QDateTime(QDate(2015, 7, 30), QTime(8, 10), Qt::UTC));
    rig.history->setSource(Source::All);
    rig.ctx().state.valuesPerRecord = 2;

    click(rig.history->findChild<QPushButton *>(QStringLiteral("cmdExportCsv")));
    const QString csv =
        QDir(rig.file(QStringLiteral("data"))).filePath(QStringLiteral("7-30-12-0.csv"));
    QCOMPARE(rig.messages.lastText(),
             QStringLiteral("CSV文件已成功生成，文件所在位置为") + QDir::toNativeSeparators(csv));
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("time,1#温度,1#湿度\n"
                                                            "2015-07-30 08:07:00,25.00,60.00\n"
                                                            "2015-07-30 08:08:00,25.00,60.00\n"
                                                            "2015-07-30 08:09:00,,\n"
                                                            "2015-07-30 08:10:00,20.37,50.00\n"
                                                            "2015-07-30 08:10:00,25.00,60.00\n"));

    const std::optional<QString> first = rig.history->exportExcel();
    QCOMPARE(first,
             QDir(rig.file(QStringLiteral("data"))).filePath(QStringLiteral("7-30-12-0.xls")));
    const QByteArray firstBytes = rig.readFile(QStringLiteral("data/7-30-12-0.xls"));
    rig.history->setRange(QDateTime(QDate(2015, 7, 30), QTime(8, 0), Qt::UTC),
                          QDateTime(QDate(2015, 7, 30), QTime(8, 0), Qt::UTC));
    const std::optional<QString> second = rig.history->exportExcel();
    QCOMPARE(second,
             QDir(rig.file(QStringLiteral("data"))).filePath(QStringLiteral("7-30-12-0 (2).xls")));
    QCOMPARE(rig.readFile(QStringLiteral("data/7-30-12-0.xls")), firstBytes);

    const auto sheet = readXls(*first);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.cells.value({1, 1}), QStringLiteral("温湿度数据在线记录系统表"));
    QCOMPARE(sheet.cells.value({2, 2}), QStringLiteral("1#温度"));
    QCOMPARE(sheet.cells.value({3, 1}), QStringLiteral("2015年07月30日08时07分00秒 "));
    QCOMPARE(sheet.cells.value({3, 2}), QStringLiteral("25.00"));
    QCOMPARE(sheet.cells.value({5, 1}), QStringLiteral("2015年07月30日08时09分00秒 "));
    QCOMPARE(sheet.cells.value({5, 2}), QString());
    QCOMPARE(sheet.cells.value({6, 2}), QStringLiteral("20.37"));
    QCOMPARE(sheet.cells.value({7, 3}), QStringLiteral("60.00"));
    QVERIFY(!sheet.cells.contains({8, 1}));

    // A range without readings writes nothing.
    rig.history->setRange(QDateTime(QDate(2016, 1, 1), QTime(0, 0), Qt::UTC),
                          QDateTime(QDate(2016, 1, 2), QTime(0, 0), Qt::UTC));
    QCOMPARE(rig.history->exportCsv(), std::nullopt);
    QVERIFY(rig.messages.lastText().contains(QStringLiteral("这段时间没有读数")));
    QCOMPARE(QDir(rig.file(QStringLiteral("data"))).entryList(QDir::Files).size(), 3);
}

// More readings than a sheet holds: the workbook is refused with the cause,
// and nothing is written.
void TstHistoryGui::workbookTooLongForOneSheet()
{
    Rig rig(0);
    QString why;
    HistoryStore *store = rig.keeper().store(&why);
    const auto logger = rig.keeper().currentLogger(true, &why);
    QList<MemoryRecord> memory;
    for (int k = 0; k < 65535; ++k) {
        const QDateTime t = kFirst.addSecs(60LL * k);
        memory.append({t, history::recordbytes::compose(history::recordbytes::stampedSeconds(t),
                                                        noReadings())});
    }
    QVERIFY(store->addDownload(logger->id, memory, &why));
    click(rig.ui()->cmdHistory);
    HistoryWindow *w = rig.keeper().window();
    QCOMPARE(w->exportExcel(), std::nullopt);
    QVERIFY2(rig.messages.lastText().contains(QStringLiteral("最多放 65534 条读数")),
             qPrintable(rig.messages.lastText()));
    QVERIFY(!QFileInfo::exists(rig.file(QStringLiteral("data/7-30-8-44.xls"))));
}

// The curves of a long range are drawn thinned, while the statistics take
// every reading.
void TstHistoryGui::curvesThinnedStatisticsWhole()
{
    Rig rig(0);
    rig.ctx().state.valuesPerRecord = 2;
    QString why;
    HistoryStore *store = rig.keeper().store(&why);
    const auto logger = rig.keeper().currentLogger(true, &why);
    QList<MemoryRecord> memory;
    constexpr int kRecords = 20000;
    for (int k = 0; k < kRecords; ++k) {
        const QDateTime t = kFirst.addSecs(60LL * k);
        Words w = noReadings();
        w[0] = quint16(k == 12345 ? 9000 : 2000 + k % 50); // one spike, 90.00 ℃
        w[1] = 5000;
        memory.append(
            {t, history::recordbytes::compose(history::recordbytes::stampedSeconds(t), w)});
    }
    QVERIFY(store->addDownload(logger->id, memory, &why));
    click(rig.ui()->cmdHistory);
    click(rig.keeper().window()->findChild<QPushButton *>(QStringLiteral("cmdHistoryCurves")));
    CurveWindow *curves = rig.keeper().window()->curveWindow();
    QVERIFY(curves);
    QVERIFY(rig.messages.shown.isEmpty());

    qsizetype points = 0;
    double highest = 0;
    for (QLineSeries *piece : curves->pieces(0)) {
        points += piece->count();
        for (const QPointF &p : piece->points())
            highest = qMax(highest, p.y());
    }
    QVERIFY2(points <= 2 * HistoryWindow::kCurveColumns, qPrintable(QString::number(points)));
    QCOMPARE(highest, 90.0); // no extreme hidden
    QTableWidget *table = curves->statisticsTable();
    QCOMPARE(table->item(0, 1)->text(), QString::number(kRecords));
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("90.00℃"));
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("2015-08-07 21:45:00"));
}

void TstHistoryGui::windowReport_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<bool>("records");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("what");
    // 08:00 … 08:09 of 07-30: one memory record (20.36 ℃) and ten live
    // reads (25.00 ℃), the last without a reply.
    QTest::newRow("memory") << Source::Memory << false << "结论：合格" << 1 << "的记录仪记录";
    QTest::newRow("live, with the records")
        << Source::Live << true << "结论：超限（1#温度）" << 10 << "的实时采集的读数";
    QTest::newRow("all") << Source::All << false << "结论：超限（1#温度）" << 11
                         << "的记录仪记录和实时采集的读数";
}

// 生成报告 in 历史数据: the readings of the logger, range and source chosen as a
// PDF in data/, with the limits of alarm.set, the logger of the history and
// where the readings stand in its chain.
void TstHistoryGui::windowReport()
{
    QFETCH(Source, source);
    QFETCH(bool, records);
    QFETCH(QString, verdict);
    QFETCH(int, count);
    QFETCH(QString, what);
    HistoryRig rig;
    rig.ctx().state.valuesPerRecord = 2;
    rig.ctx().state.loggedInName = QStringLiteral("质检员甲");
    rig.writeFile(QStringLiteral("alarm.set"), "1#温度 high=24\n");
    rig.history->setRange(QDateTime(QDate(2015, 7, 30), QTime(8, 0), Qt::UTC),
                          QDateTime(QDate(2015, 7, 30), QTime(8, 9), Qt::UTC));
    rig.history->setSource(source);
    auto *report = rig.history->findChild<QPushButton *>(QStringLiteral("cmdHistoryReport"));
    auto *withRecords =
        rig.history->findChild<QCheckBox *>(QStringLiteral("chkHistoryReportRecords"));
    QVERIFY(report && withRecords);
    QCOMPARE(report->text(), QStringLiteral("生成报告"));
    QVERIFY(report->isEnabled());
    withRecords->setChecked(records);

    click(report);
    const QString pdf = rig.file(QStringLiteral("data/7-30-12-0.pdf"));
    QCOMPARE(rig.messages.shown.size(), 1);
    QCOMPARE(rig.messages.lastText(),
             QStringLiteral("报告已生成（%1 页），文件所在位置为").arg(pdftext::pdfPages(pdf)) +
                 QDir::toNativeSeparators(pdf));
    const QString text = pdftext::squeezed(pdftext::pageTexts(pdf).join(u'\n'));
    QVERIFY2(text.contains(verdict), qPrintable(text));
    QVERIFY(text.contains(pdftext::squeezed(rig.loggerName())));
    QVERIFY(text.contains(QStringLiteral("质检员甲")));
    QVERIFY(text.contains(QStringLiteral("%1条").arg(count)));
    // The label of a cell that wraps stands beside its middle line.
    const QString described = QString(text).remove(QStringLiteral("数据来源"));
    QVERIFY2(described.contains(QStringLiteral("2015-07-3008:00:00到2015-07-3008:09:00") + what),
             qPrintable(text));
    QString why;
    const auto position = rig.keeper().store(&why)->chainPosition(
        *rig.history->logger(), rig.history->from(), rig.history->to(), &why, source);
    QVERIFY2(position && position->batch > 0, qPrintable(why));
    QVERIFY2(text.contains(QStringLiteral("批次%1，哈希%2")
                               .arg(position->batch)
                               .arg(QString::fromLatin1(position->hash.toHex()))),
             qPrintable(text));
    // The records table holds the live read at 08:05, which the summary
    // does not name.
    QCOMPARE(text.contains(QStringLiteral("2015-07-3008:05:00")), records);

    // A range without readings makes no report.
    rig.history->setRange(QDateTime(QDate(2016, 1, 1), QTime(0, 0), Qt::UTC),
                          QDateTime(QDate(2016, 1, 2), QTime(0, 0), Qt::UTC));
    QCOMPARE(rig.history->makeReport(), std::nullopt);
    QVERIFY(rig.messages.lastText().contains(QStringLiteral("这段时间没有读数")));
    QCOMPARE(QDir(rig.file(QStringLiteral("data"))).entryList(QDir::Files).size(), 1);
}

// 温湿度曲线 opened from 历史数据 reports the history's logger and readings,
// not the main window's port and data source.
void TstHistoryGui::curvesReportTheirHistory()
{
    HistoryRig rig;
    rig.ctx().state.valuesPerRecord = 2;
    rig.ctx().state.portNumber = 7;
    rig.history->setRange(QDateTime(QDate(2015, 7, 30), QTime(0, 0), Qt::UTC),
                          QDateTime(QDate(2015, 7, 30), QTime(12, 0), Qt::UTC));
    rig.history->setSource(Source::Memory);
    rig.history->showCurves();
    CurveWindow *curves = rig.history->curveWindow();
    QVERIFY(curves);
    const auto made = curves->makeReport();
    QVERIFY2(made, qPrintable(rig.messages.lastText()));
    const QString text = pdftext::squeezed(pdftext::pageTexts(*made).join(u'\n'));
    QVERIFY2(text.contains(pdftext::squeezed(rig.loggerName())), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2015-07-3000:00:00到2015-07-3012:00:00的记录仪记录")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("主窗口")));
    QVERIFY(!text.contains(QStringLiteral("COM7")));
}

// Closing the main window with the history's windows open ends cleanly and
// commits the live readings still held.
void TstHistoryGui::closingWithHistoryWindowsOpen()
{
    auto rig = std::make_unique<Rig>(3);
    download(*rig, QStringLiteral("cmdFastRead"));
    click(rig->ui()->comDoOnce);
    click(rig->ui()->cmdHistory);
    click(rig->keeper().window()->findChild<QPushButton *>(QStringLiteral("cmdHistoryCurves")));
    QVERIFY(rig->keeper().window()->curveWindow());
    click(rig->ui()->comDoOnce);
    QVERIFY(rig->window->close());
    const QString folder = rig->dir.path();
    rig->window.reset();

    HistoryStore store;
    QString why;
    QVERIFY(store.open(HistoryUrl::defaultIn(folder), &why));
    const auto summaries = store.list(&why);
    QVERIFY(summaries);
    QCOMPARE(summaries->size(), 1);
    QCOMPARE(summaries->first().memoryCount, 3);
    QCOMPARE(summaries->first().liveCount, 2);
    QVERIFY(store.verify(&why)->ok);
}

QTEST_MAIN(TstHistoryGui)
#include "tst_historygui.moc"
