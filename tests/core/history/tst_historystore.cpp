// The history store on a real engine: SQLite in a temporary folder, or the
// PostgreSQL server of pg_virtualenv when TQ_HISTORY_ENGINE=postgresql (the
// same cases, one binary). Downloads merged without duplicates, conflicts
// kept, live readings with their gaps, the batch chain and what verify finds
// when it is tampered with, a live writer killed mid-batch, the backup, and
// the messages for databases that cannot be used.
#include "FileBytes.h"
#include "FileSizeLimit.h"
#include "HistoryEngine.h"

#include "core/analysis/RecordStatistics.h"
#include "core/history/CurveThinning.h"
#include "core/history/HistoryCurves.h"
#include "core/history/HistoryStore.h"
#include "core/history/RecordBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <arpa/inet.h>
#include <cmath>
#include <csignal>
#include <linux/capability.h>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tq;
using namespace tq::history;

// Drives the history store against a real database made new for the test. init() makes the folder,
// openedStore() opens a database with one logger and leaves its id in m_logger, and the test then
// stores records from minutes() or GappyHistory and compares what comes back with what went in.
// verify() tells whether the chain of batches still holds. SQL run through historyengine::shell()
// plays a program that reaches the database without the store. Declaring the metatypes lets lists
// of records and sources be columns of test data.
Q_DECLARE_METATYPE(QList<tq::history::MemoryRecord>)
Q_DECLARE_METATYPE(tq::history::Source)

namespace {
const QString kUser = QStringLiteral("demo");

// The history gives times back as the clock's own digits held in UTC, so the tests build theirs
// the same way: the digits are kept and the local zone of fromString() is dropped.
QDateTime wall(const QString &text)
{
    const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

// Minute 0 for minutes(), stamped() and the ranges of the tests.
const QDateTime kStart = wall(QStringLiteral("2024-03-01 08:00:00"));

// One record a minute from kStart + first minutes; value i of record k is
// base + k for the temperatures and base + 1000 + k for the humidities.
QList<MemoryRecord> minutes(int first, int count, int base = 2000)
{
    // The range is half open: minutes(10, 10) gives minutes 10 to 19, and can follow minutes(0,
    // 10) without an overlap.
    QList<MemoryRecord> out;
    for (int k = first; k < first + count; ++k) {
        Words w;
        for (int i = 0; i < kWords; ++i)
            w[i] = quint16(base + (i % 2) * 1000 + k);
        // The time goes into the record twice, as stamped and in the bytes. Both come from the
        // same value, because addDownload() refuses a record where they differ.
        const QDateTime t = kStart.addSecs(60LL * k);
        out.append({t, recordbytes::compose(recordbytes::stampedSeconds(t), w)});
    }
    return out;
}

// The number by which memory_record knows a minute, for SQL that goes past the store.
qint64 stamped(int minute)
{
    return recordbytes::stampedSeconds(kStart.addSecs(60LL * minute));
}

// Root opens any file; for a read-only file to be one, this thread gives
// that override up while it lives. Does nothing for other users.
class WithoutFileOverride
{
public:
    // Saves the thread's capabilities, then clears three of them in the effective set. The
    // permitted set keeps them, and that is what lets the destructor raise them again. For a user
    // other than root, or when they cannot be read, nothing is changed.
    WithoutFileOverride()
    {
        if (::geteuid() != 0 || syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        // Version 3 of the interface spreads the capabilities over two structs of 32 bits each, so
        // the kernel fills and reads an array of two.
        __user_cap_data_struct reduced[2];
        memcpy(reduced, m_saved, sizeof reduced);
        // The struct is found by cap / 32 and the bit by cap % 32: CAP_DAC_OVERRIDE is 1, so it is
        // bit 1 of the first struct.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        m_dropped = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    // capset works on the calling thread, so the object must be destroyed on the thread that made
    // it. Nothing is restored when nothing was dropped.
    ~WithoutFileOverride()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
    }
    // True when file permissions hold for this thread, either because it is not root or because
    // root's override is gone. A test of a read-only file means nothing otherwise.
    bool ok() const { return ::geteuid() != 0 || m_dropped; }

private:
    // The 0 is the process id and stands for the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};
} // namespace

// Qt calls init() before and cleanup() after every row of every test, so no row sees the files of
// another. The private slots are the tests, run in the order they are declared.
class TstHistoryStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void schemaAndReopen();
    void downloads_data();
    void downloads();
    void refusedRecords_data();
    void refusedRecords();
    void liveReadings();
    void loggersAndEvents();
    void canonicalFormAsDocumented();
    void chainPositionOfARange();
    void streamedAsListed_data();
    void streamedAsListed();
    void rowsAreNeverChanged_data();
    void rowsAreNeverChanged();
    void verifyNamesTheTamperedBatch_data();
    void verifyNamesTheTamperedBatch();
    void killedLiveWriterLosesAtMostASecond();
    void backup();
    void badDatabases_data();
    void badDatabases();
    void fullDiskLeavesNothingHalfWritten();
    void passwordFromPgpass();

private:
    // On SQLite the file name is fixed, so a second call in one test gives the same file again. On
    // PostgreSQL each call creates another database.
    HistoryUrl freshUrl() { return historyengine::fresh(*m_dir); }
    // A store open on a new database with one logger, "COM1-2".
    std::unique_ptr<HistoryStore> openedStore(HistoryUrl *url = nullptr,
                                              HistoryStore::Options options = {});
    // Set by openedStore() and valid only for the database it opened; a test that opens a store by
    // itself must not use it.
    qint64 m_logger = 0;
    // Holds the SQLite files. A test's stores are local to it and gone before cleanup() deletes
    // the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// When this fails Qt runs none of the tests, so a missing server setting is reported once and not
// by every test.
void TstHistoryStore::initTestCase()
{
    QString why;
    if (!historyengine::ready(&why))
        QFAIL(qPrintable(why));
    qInfo("engine: %s", qPrintable(historyengine::name()));
}

void TstHistoryStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TstHistoryStore::cleanup()
{
    m_dir.reset();
}

// Failures come back as null with a warning, since QVERIFY leaves by a plain return and cannot be
// used in a function with a result. Callers therefore check the pointer first. The address is
// handed out before the database is opened.
std::unique_ptr<HistoryStore> TstHistoryStore::openedStore(HistoryUrl *url,
                                                           HistoryStore::Options options)
{
    const HistoryUrl u = freshUrl();
    if (url)
        *url = u;
    auto store = std::make_unique<HistoryStore>(options);
    QString why;
    if (!store->open(u, &why)) {
        qWarning("%s", qPrintable(why));
        return nullptr;
    }
    // Making the logger writes a batch of its own. That is why the batches of a download start at
    // 2 in the tests below.
    const auto logger =
        store->findOrCreateLogger(QStringLiteral("COM1-2"), QStringLiteral("COM1"), 2, kUser, &why);
    if (!logger) {
        qWarning("%s", qPrintable(why));
        return nullptr;
    }
    m_logger = logger->id;
    return store;
}

void TstHistoryStore::schemaAndReopen()
{
    HistoryUrl url;
    auto store = openedStore(&url);
    QVERIFY(store);
    // PostgreSQL keeps the version of the schema in a table, SQLite in the database's own
    // user_version; both must say 1.
    if (historyengine::isPostgresql()) {
        QCOMPARE(
            historyengine::shell(url, QStringLiteral("SELECT max(version) FROM schema_version")),
            QStringLiteral("1"));
    } else {
        QCOMPARE(historyengine::shell(url, QStringLiteral("PRAGMA user_version")),
                 QStringLiteral("1"));
        QCOMPARE(historyengine::shell(url, QStringLiteral("PRAGMA journal_mode")),
                 QStringLiteral("wal"));
    }
    QVERIFY(store->close());

    // Opened again, nothing is made twice and the logger is there.
    QString why;
    // The same object is opened a second time, so close() has to leave the store ready for another
    // open().
    QVERIFY2(store->open(url, &why), qPrintable(why));
    const auto again = store->findLogger(QStringLiteral("COM1-2"), &why);
    QVERIFY2(again, qPrintable(why));
    QCOMPARE(again->id, m_logger);
    QVERIFY(store->close());

    // A database a newer program has changed is left alone.
    QVERIFY(historyengine::shell(
        url, historyengine::isPostgresql()
                 ? QStringLiteral("INSERT INTO schema_version VALUES (99, now())")
                 : QStringLiteral("PRAGMA user_version = 99")));
    // 99 is above the version 1 found before. The refusal must name the database and the version
    // it met.
    QVERIFY(!store->open(url, &why));
    QVERIFY2(why.contains(url.display()) && why.contains(u"更新版本") && why.contains(u"99"),
             qPrintable(why));
}

// The counts added, duplicates and conflicts speak of the second download alone; kept is what both
// leave behind.
void TstHistoryStore::downloads_data()
{
    QTest::addColumn<QList<MemoryRecord>>("first");
    QTest::addColumn<QList<MemoryRecord>>("second");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<int>("conflicts");
    QTest::addColumn<int>("kept"); // records in the history afterwards

    const QList<MemoryRecord> none;
    QTest::newRow("the same memory twice")
        << minutes(0, 20) << minutes(0, 20) << 0 << 20 << 0 << 20;
    // Twenty records are known and ten are new, which makes thirty.
    QTest::newRow("the memory grown")
        << minutes(0, 20) << minutes(0, 20) + minutes(20, 10) << 10 << 20 << 0 << 30;
    // Minutes 5 to 9 come a second time within the same call, so a record must also be compared
    // with those given earlier in its own download.
    QTest::newRow("records twice in one call")
        << none << minutes(0, 20) + minutes(5, 5) << 20 << 5 << 0 << 20;
    // The memory was cleared and the clock set back: the logger stamps the
    // same times on new readings.
    QTest::newRow("cleared memory, clock set back")
        << minutes(0, 20) << minutes(0, 10, 2500) << 10 << 0 << 10 << 30;
    // Both versions of minute 3 are new and are kept. Only the later one meets a record with its
    // time, so there are two added but one conflict.
    QTest::newRow("two versions in one call")
        << none << minutes(3, 1) + minutes(3, 1, 2500) << 2 << 0 << 1 << 2;
    QList<MemoryRecord> reversed = minutes(0, 20);
    // What counts is the time of a record, not its place in the download; the query below must
    // return the records sorted all the same.
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("a download in any order") << none << reversed << 20 << 0 << 0 << 20;
}

void TstHistoryStore::downloads()
{
    QFETCH(QList<MemoryRecord>, first);
    QFETCH(QList<MemoryRecord>, second);
    QFETCH(int, added);
    QFETCH(int, duplicates);
    QFETCH(int, conflicts);
    QFETCH(int, kept);
    auto store = openedStore();
    QVERIFY(store);
    QString why;
    // Rows without a first download give the second to a history that holds no records.
    if (!first.isEmpty())
        QVERIFY2(store->addDownload(m_logger, first, &why), qPrintable(why));
    const auto result = store->addDownload(m_logger, second, &why);
    QVERIFY2(result, qPrintable(why));
    QCOMPARE(result->added, added);
    QCOMPARE(result->duplicates, duplicates);
    QCOMPARE(result->conflicts.size(), conflicts);
    QCOMPARE(result->batch == 0, added == 0); // nothing new, no batch

    // A day on each side of kStart takes in every minute the rows use.
    const auto readings =
        store->query(m_logger, kStart.addDays(-1), kStart.addDays(1), Source::All, &why);
    QVERIFY2(readings, qPrintable(why));
    QCOMPARE(readings->size(), kept);
    // Every record given is there with its very bytes, none twice.
    QSet<QByteArray> stored;
    // Equal bytes fall together in the set, so its size is the number of distinct records. If one
    // were stored twice, the set would be smaller than the list.
    for (const Reading &r : *readings) {
        QCOMPARE(r.source, Source::Memory);
        stored.insert(r.raw());
    }
    QCOMPARE(stored.size(), kept);
    for (const MemoryRecord &m : first + second)
        QVERIFY2(stored.contains(m.raw), m.raw.toHex().constData());
    // Versions in conflict share one time. Comparing with a strict "less" lets equal times stand
    // side by side.
    QVERIFY(std::is_sorted(readings->begin(), readings->end(),
                           [](const Reading &a, const Reading &b) { return a.time < b.time; }));

    const auto listed = store->conflicts(m_logger, &why);
    QVERIFY2(listed, qPrintable(why));
    QCOMPARE(listed->size(), conflicts);
    // Version 0 is the record stored first and version 1 the one that came later with the same
    // time and other bytes. Each time listed here must also be among those the second download
    // reported.
    for (const Conflict &c : *listed) {
        QCOMPARE(c.versions.size(), 2);
        QCOMPARE(c.versions.at(0).conflict, 0);
        QCOMPARE(c.versions.at(1).conflict, 1);
        QVERIFY(c.versions.at(0).raw != c.versions.at(1).raw);
        QVERIFY(result->conflicts.contains(c.stamped));
    }
    // There are two ways to fail: without a result the reason is in why, and with a broken chain
    // it is in problem.
    const auto verified = store->verify(&why);
    QVERIFY2(verified && verified->ok, qPrintable(verified ? verified->problem : why));
}

void TstHistoryStore::refusedRecords_data()
{
    QTest::addColumn<QList<MemoryRecord>>("records");
    QTest::addColumn<QString>("refusal");

    QList<MemoryRecord> shortOne = minutes(0, 3);
    // One byte off leaves 27 of 28. The message counts records from 1, so index 1 is 第 2 条.
    shortOne[1].raw.chop(1);
    QTest::newRow("a record too short") << shortOne << "第 2 条记录不能存入历史：长度为 27 字节";
    QList<MemoryRecord> wrongTime = minutes(0, 3);
    // Only the time beside the bytes moves; the bytes still say the old second.
    wrongTime[2].stamped = wrongTime[2].stamped.addSecs(1);
    QTest::newRow("a time the bytes do not say")
        << wrongTime << "第 3 条记录不能存入历史：时间字节";
    QList<MemoryRecord> noTime = minutes(0, 1);
    noTime[0].stamped = QDateTime();
    QTest::newRow("no time") << noTime << "第 1 条记录不能存入历史：记录时间无效";
}

void TstHistoryStore::refusedRecords()
{
    QFETCH(QList<MemoryRecord>, records);
    QFETCH(QString, refusal);
    auto store = openedStore();
    QVERIFY(store);
    QString why;
    QVERIFY(!store->addDownload(m_logger, records, &why));
    QVERIFY2(why.startsWith(refusal), qPrintable(why));
    // Not even the good records of the call went in.
    const auto listed = store->list(&why);
    QVERIFY(listed);
    QCOMPARE(listed->at(0).count(), 0);
    // The database has one logger, so the next number belongs to none, and a good record for it
    // must be refused.
    QVERIFY(!store->addDownload(m_logger + 1, minutes(0, 1), &why));
    QVERIFY2(why.contains(u"没有编号为"), qPrintable(why));
    QCOMPARE(store->verify(&why)->batches, 1); // the logger's own
}

void TstHistoryStore::liveReadings()
{
    HistoryStore::Options options;
    // A short interval, so that the wait for the timer below stays short.
    options.liveFlushMs = 100;
    auto store = openedStore(nullptr, options);
    QVERIFY(store);
    const QTimeZone beijing = QTimeZone(8 * 3600);
    const QTimeZone elsewhere = QTimeZone(-5 * 3600);
    // Puts the same clock digits into a zone. 08:00 at +8 hours is 00:00 UTC and 08:03 at -5 hours
    // is 13:03 UTC, so the first and the last reading are 13 hours and 3 minutes apart although
    // their clocks differ by 3 minutes.
    const auto at = [](const QString &text, const QTimeZone &zone) {
        const QDateTime w = wall(text);
        return QDateTime(w.date(), w.time(), zone);
    };
    LiveReading replied{at(QStringLiteral("2024-03-01 08:00:00"), beijing), true, noReadings()};
    replied.words[0] = 2345;
    replied.words[1] = 5120;
    LiveReading noReply{at(QStringLiteral("2024-03-01 08:01:00"), beijing), false, noReadings()};
    LiveReading oneChannel{at(QStringLiteral("2024-03-01 08:02:00"), beijing), true, noReadings()};
    oneChannel.words[1] = 5100;
    // The computer moved: the local time of the reading is its own.
    LiveReading moved{at(QStringLiteral("2024-03-01 08:03:00"), elsewhere), true, noReadings()};
    moved.words[0] = 40001;
    for (const LiveReading &r : {replied, noReply, oneChannel, moved})
        store->addLive(m_logger, r);
    // No event loop has run since the readings were added, so the timer has had no chance to
    // commit them. The next check runs the loop.
    QCOMPARE(store->heldLive(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(store->heldLive(), 0, 3000); // committed by the timer

    QString why;
    const auto live = store->query(m_logger, kStart, kStart.addSecs(180), Source::Live, &why);
    QVERIFY2(live, qPrintable(why));
    QCOMPARE(live->size(), 4);
    for (int k = 0; k < 4; ++k) {
        // The readings come back by their clock digits one minute apart; the change of zone must
        // leave no jump.
        QCOMPARE(live->at(k).time, kStart.addSecs(60 * k));
        QCOMPARE(live->at(k).source, Source::Live);
    }
    QCOMPARE(live->at(0).value(0), 23.45);
    QCOMPARE(live->at(0).value(1), 51.2);
    QVERIFY(!live->at(1).replied);
    QVERIFY(!live->at(1).value(0) && !live->at(1).value(1));
    QVERIFY(!live->at(2).value(0)); // 0xFFFF: none, not 0
    QCOMPARE(live->at(2).value(1), 51.0);
    // A live word above 40000 is negative: 40001 - 65536 = -25535.
    QCOMPARE(live->at(3).value(0), -255.35);

    // A range without a beginning or an end is named, not guessed.
    QVERIFY(!store->query(m_logger, QDateTime(), kStart, Source::All, &why));
    QVERIFY2(why.contains(u"时间范围无效"), qPrintable(why));
    QVERIFY(!store->thinned(m_logger, kStart, QDateTime(), Source::All, 100, &why));
    QVERIFY2(why.contains(u"时间范围无效"), qPrintable(why));

    // Both ends of a range belong to it.
    QCOMPARE(
        store->query(m_logger, kStart.addSecs(60), kStart.addSecs(120), Source::Live, &why)->size(),
        2);
    // The last reading stands at 180 seconds, one second before this range begins. Finding nothing
    // is a result, not a failure.
    QCOMPARE(
        store->query(m_logger, kStart.addSecs(181), kStart.addDays(1), Source::Live, &why)->size(),
        0);

    // Memory records between them: each source apart, or both in time order.
    QVERIFY(store->addDownload(m_logger, {minutes(0, 3)[1], minutes(0, 3)[2]}, &why));
    QCOMPARE(store->query(m_logger, kStart, kStart.addSecs(180), Source::Memory, &why)->size(), 2);
    const auto all = store->query(m_logger, kStart, kStart.addSecs(180), Source::All, &why);
    QVERIFY(all);
    QList<Source> order;
    for (const Reading &r : *all)
        order.append(r.source);
    // At 08:01 and at 08:02 both sources have a reading, and the memory's record comes before the
    // live one.
    QCOMPARE(order, (QList<Source>{Source::Live, Source::Memory, Source::Live, Source::Memory,
                                   Source::Live, Source::Live}));

    // Drawn, the reading without a reply is a gap in every curve.
    const auto curves =
        store->thinned(m_logger, kStart, kStart.addSecs(180), Source::Live, 100, &why);
    QVERIFY2(curves, qPrintable(why));
    QCOMPARE(curves->readings, qint64(4));
    // Only channels 0 and 1 ever had a value here, so there are two series. In channel 0 the
    // reading at 08:02 is missing as well and belongs to the same break.
    QCOMPARE(curves->series.size(), 2);
    QVERIFY(std::isnan(curves->series.at(0).values.at(1)));
    QVERIFY(store->verify(&why)->ok);
}

void TstHistoryStore::loggersAndEvents()
{
    HistoryUrl url;
    auto store = openedStore(&url);
    QVERIFY(store);
    QString why;
    const auto same =
        store->findOrCreateLogger(QStringLiteral("COM1-2"), QStringLiteral("COM1"), 2, kUser, &why);
    // The name is known, so the logger found is returned and nothing is written; the count of
    // batches at the end relies on that.
    QVERIFY(same);
    QCOMPARE(same->id, m_logger);
    const auto other =
        store->findOrCreateLogger(QStringLiteral("COM3-1"), QStringLiteral("COM3"), 1, kUser, &why);
    QVERIFY(other);
    QVERIFY(other->id != m_logger);

    QVERIFY2(store->renameLogger(m_logger, QStringLiteral("冷库一号"), kUser, &why),
             qPrintable(why));
    // The id stays with the logger; only the name changes. The old name must then find nobody.
    QCOMPARE(store->findLogger(QStringLiteral("冷库一号"), &why)->id, m_logger);
    QVERIFY(!store->findLogger(QStringLiteral("COM1-2"), &why));
    QVERIFY(why.isEmpty()); // none, and no failure
    // Names are unique among loggers, so a name in use is refused for the other one.
    QVERIFY(!store->renameLogger(other->id, QStringLiteral("冷库一号"), kUser, &why));
    QVERIFY2(why.contains(u"已属于另一台记录仪"), qPrintable(why));
    QVERIFY(!store->renameLogger(999, QStringLiteral("x"), kUser, &why));
    QVERIFY2(why.contains(u"没有编号为 999"), qPrintable(why));

    const QString payload = QStringLiteral(R"({"value":"1#温度","limit":8})");
    QVERIFY2(store->addEvent(
                 {QDateTime::currentDateTime(), m_logger, kUser, kEventAlarmStart, payload}, &why),
             qPrintable(why));
    // An event may belong to no logger and may have an empty payload, while a payload that is
    // there has to be JSON.
    QVERIFY(store->addEvent(
        {QDateTime::currentDateTime(), std::nullopt, kUser, kEventLimitChanged, {}}, &why));
    QVERIFY(!store->addEvent({QDateTime::currentDateTime(), m_logger, kUser, kEventAlarmEnd,
                              QStringLiteral("{not json")},
                             &why));
    QVERIFY2(why.contains(u"JSON"), qPrintable(why));
    // A logger number that does not exist is refused for events too.
    QVERIFY(!store->addEvent({QDateTime::currentDateTime(), 999, kUser, kEventAlarmEnd, {}}, &why));

    // The loggers and the rename write events by themselves. The refused calls above must have
    // left none.
    QCOMPARE(historyengine::shell(url, QStringLiteral("SELECT kind FROM event ORDER BY batch")),
             QStringLiteral("logger.add\nlogger.add\nlogger.rename\nalarm.start\nlimit.change"));

    // Read back by logger, kind and time, with the zone they were written in.
    const QDateTime from = QDateTime::currentDateTime().addSecs(-60);
    const QDateTime to = QDateTime::currentDateTime().addSecs(60);
    // Only the kinds listed are returned. The limit change and the logger events lie in the same
    // minutes and must stay out.
    const auto alarms = store->events(m_logger, {kEventAlarmStart, kEventAlarmEnd}, from, to, &why);
    QVERIFY2(alarms, qPrintable(why));
    QCOMPARE(alarms->size(), 1);
    QCOMPARE(alarms->at(0).payload, payload);
    QCOMPARE(alarms->at(0).user, kUser);
    // The offset is read back with the time, so an event still shows the local clock of the moment
    // it was written.
    QCOMPARE(alarms->at(0).time.offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());
    // No logger and an empty list of kinds both mean no restriction.
    const auto all = store->events(std::nullopt, {}, from, to, &why);
    QVERIFY(all);
    QStringList kinds;
    // An event without a logger gets "/none" behind its kind, so that one string checks the order,
    // the kinds and the missing logger together.
    for (const Event &e : *all)
        kinds << e.kind + (e.logger ? QString() : QStringLiteral("/none"));
    QCOMPARE(kinds.join(u' '),
             QStringLiteral("logger.add logger.add logger.rename alarm.start limit.change/none"));
    const auto later = store->events(std::nullopt, {}, to, to.addSecs(60), &why);
    QVERIFY(later && later->isEmpty());
    // A range that ends before it begins is refused, unlike the empty but valid range just before.
    QVERIFY(!store->events(m_logger, {}, to, from, &why));
    const auto renamed = historyengine::shell(
        url, QStringLiteral("SELECT payload FROM event WHERE kind = 'logger.rename'"));
    // The event of a rename keeps the old name beside the new one.
    QVERIFY(renamed && renamed->contains(u"COM1-2") && renamed->contains(u"冷库一号"));

    const auto listed = store->list(&why);
    QVERIFY(listed);
    QCOMPARE(listed->size(), 2);
    const auto verified = store->verify(&why);
    QVERIFY(verified && verified->ok);
    // Two loggers, one rename and two events make five; each is a batch of its own.
    QCOMPARE(verified->batches, 5);
}

// The README's canonical text of a batch, written out here apart from the
// store, hashes to what the store wrote.
void TstHistoryStore::canonicalFormAsDocumented()
{
    HistoryUrl url;
    auto store = openedStore(&url);
    QVERIFY(store);
    QString why;
    // Three records: minute 0, minute 1, and minute 0 again with other values. The last one
    // becomes conflict 1 of minute 0.
    const QList<MemoryRecord> records = minutes(0, 2) + minutes(0, 1, 2500); // a conflict too
    QVERIFY(store->addDownload(m_logger, records, &why));
    const QDateTime t = QDateTime(QDate(2024, 3, 1), QTime(8, 0, 5, 250), QTimeZone(28800));
    LiveReading live{t, true, noReadings()};
    live.words[0] = 0x0102;
    store->addLive(m_logger, live);
    store->addLive(m_logger, {t.addSecs(60), false, noReadings()});
    // Commits both live readings as one batch before the event is added, which makes them batch 3
    // and the event batch 4, as the texts below say.
    QVERIFY(store->flushLive(&why));
    QVERIFY(store->addEvent({t, m_logger, QStringLiteral("张三"), kEventAlarmAcknowledged,
                             QStringLiteral(R"({"comment":"门已关"})")},
                            &why));
    QVERIFY(store->close());

    QSqlDatabase db = historyengine::connect(url, QStringLiteral("canonical"));
    {
        // The inner block ends the query before its connection is closed and removed; Qt warns
        // about a connection still in use otherwise.
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT id, created_ms, hash FROM batch ORDER BY id")));
        QList<QByteArray> created, hashes;
        while (q.next()) {
            // Only the store knows the millisecond at which it wrote a batch, so that one value is
            // taken from the database.
            created.append(q.value(1).toByteArray());
            hashes.append(q.value(2).toByteArray());
        }
        QCOMPARE(hashes.size(), 4); // the logger, the download, the live readings, the event
        // Names and payloads stand in the text as the hex of their UTF-8 bytes, so a blank or a
        // line break inside them cannot be taken for one of the form.
        const auto hex = [](const QString &s) { return s.toUtf8().toHex(); };
        // A record's time counts in seconds from 2000. For kStart that is 8826 days and 8 hours,
        // 762595200, and one minute later 762595260.
        const QByteArray since2000 =
            QByteArray::number(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).secsTo(kStart));
        const QByteArray next = QByteArray::number(since2000.toLongLong() + 60);
        const QByteArray utc = QByteArray::number(t.toMSecsSinceEpoch());
        // Each text holds the hash of the batch before it, and that links the chain. Rows go by
        // time and then by conflict, so records[2], minute 0 again, comes before records[1].
        // mid(8) cuts off the marker and the time, which leaves the 20 bytes of the words. A live
        // reading without a reply has "-" in place of its words.
        const QList<QByteArray> texts = {
            "tq8860m-history-batch 1\nid 2\nkind memory\ncreated " + created[1] +
                "\nlogger 1\nrange " + since2000 + " " + next + "\nrows 3\nprev " +
                hashes[0].toHex() + "\n" + since2000 + " 0 " + records[0].raw.mid(8).toHex() +
                "\n" + since2000 + " 1 " + records[2].raw.mid(8).toHex() + "\n" + next + " 0 " +
                records[1].raw.mid(8).toHex() + "\n",
            "tq8860m-history-batch 1\nid 3\nkind live\ncreated " + created[2] +
                "\nlogger -\nrange - -\nrows 2\nprev " + hashes[1].toHex() + "\n0 1 " + utc +
                " 28800 0102" + QByteArray("ffff").repeated(9) + "\n1 1 " +
                QByteArray::number(t.toMSecsSinceEpoch() + 60000) + " 28800 -\n",
            "tq8860m-history-batch 1\nid 4\nkind event\ncreated " + created[3] +
                "\nlogger -\nrange - -\nrows 1\nprev " + hashes[2].toHex() + "\n0 " + utc +
                " 28800 1 " + hex(QStringLiteral("张三")) + " " + hex(QStringLiteral("alarm.ack")) +
                " " + hex(QStringLiteral(R"({"comment":"门已关"})")) + "\n"};
        // hashes[0] belongs to the logger's batch and serves only as the "prev" of the first text,
        // so text b is compared with hash b + 1.
        for (int b = 0; b < 3; ++b)
            QCOMPARE(QCryptographicHash::hash(texts[b], QCryptographicHash::Sha256).toHex(),
                     hashes[b + 1].toHex());
    }
    db.close();
    // The handle shares the connection and has to be let go before removeDatabase().
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("canonical"));
}

// A range's place in the chain is the newest batch holding one of its
// records, with the hash verify() arrives at for it; a later batch outside
// the range does not move it.
void TstHistoryStore::chainPositionOfARange()
{
    auto store = openedStore();
    QVERIFY(store);
    QString why;
    const auto first = store->addDownload(m_logger, minutes(0, 10), &why);
    QVERIFY2(first, qPrintable(why));
    const auto second = store->addDownload(m_logger, minutes(10, 10), &why);
    QVERIFY2(second, qPrintable(why));
    // Taken while the second download is still the newest batch, so that headHash is the hash of
    // that batch for the comparison below.
    const auto verified = store->verify(&why);
    QVERIFY2(verified && verified->ok, qPrintable(why));
    const auto third = store->addDownload(m_logger, minutes(30, 10), &why);
    QVERIFY2(third, qPrintable(why));
    const auto other =
        store->findOrCreateLogger(QStringLiteral("COM1-3"), QStringLiteral("COM1"), 3, kUser, &why);
    QVERIFY2(other, qPrintable(why));

    // Takes minutes from kStart, both ends included. A failed call becomes batch -1, which no
    // check expects and which differs from 0, the answer for a range without records.
    const auto at = [&](qint64 logger, int from, int to) {
        QString error;
        const auto p = store->chainPosition(logger, kStart.addSecs(60LL * from),
                                            kStart.addSecs(60LL * to), &error);
        if (!p)
            qWarning("%s", qPrintable(error));
        return p.value_or(ChainPosition{-1, {}});
    };
    QCOMPARE(at(m_logger, 0, 9).batch, first->batch);
    // Minutes 5 to 9 lie in the first batch and 10 to 19 in the second, and none from 20 to 25 is
    // stored. The newer of the two batches counts.
    const ChainPosition both = at(m_logger, 5, 25);
    QCOMPARE(both.batch, second->batch);
    QCOMPARE(both.hash, verified->headHash);
    QCOMPARE(at(m_logger, 0, 100).batch, third->batch);
    QCOMPARE(at(m_logger, 20, 29).batch, 0); // no record there
    // This logger has a batch for its creation, but no record in any.
    QCOMPARE(at(other->id, 0, 100).batch, 0);
    QVERIFY(!store->chainPosition(m_logger, QDateTime(), kStart, &why));
}

namespace {

// Two days and a bit of one-minute records with what makes a history
// awkward: records missing, channels without a reading, a record at a time
// already stored that differs (a conflict), and live readings in between,
// some without a reply, across midnight. The readings as the store must give
// them back, built here from what went in.
struct GappyHistory {
    // first and second go to addDownload() one after the other, and the order matters: whichever
    // comes later is the conflict.
    QList<MemoryRecord> first, second;
    QList<LiveReading> live;
    // What the store must return for the whole history, each time as clock digits in UTC.
    QList<Reading> expected;

    GappyHistory()
    {
        const QTimeZone beijing(8 * 3600);
        // 3000 minutes are 50 hours, so the records pass midnight twice.
        for (int k = 0; k < 3000; ++k) {
            // Leaves out minutes 5, 102, 199 and so on, single records, and the whole hour from
            // 1200 to 1259.
            if (k % 97 == 5 || (k >= 1200 && k < 1260))
                continue; // not in the memory: a gap
            Words w = noReadings();
            // Channel 0 has no reading in every 13th minute, though its record exists. Otherwise
            // it runs from 15.00 to 21.99 and starts over.
            w[0] = quint16(k % 13 == 0 ? kNoReading : 1500 + k % 700);
            w[1] = quint16(4000 + k % 3000);
            // As a memory word 0x3100 is -529.92, far from the 20.00 around it.
            w[2] = quint16(k % 500 == 7 ? 0x3100 : 2000); // now and then below zero
            const QDateTime t = kStart.addSecs(60LL * k);
            first.append({t, recordbytes::compose(recordbytes::stampedSeconds(t), w)});
            expected.append({t, Source::Memory, 0, true, w});
        }
        // The clock set back: the same times again with other values.
        for (int k = 110; k < 120; ++k) {
            // None of the minutes 110 to 119 was left out above (the nearest are 102 and 199), so
            // all ten meet a stored record and become conflicts.
            Words w = noReadings();
            w[0] = quint16(9000 + k);
            const QDateTime t = kStart.addSecs(60LL * k);
            second.append({t, recordbytes::compose(recordbytes::stampedSeconds(t), w)});
            expected.append({t, Source::Memory, 1, true, w});
        }
        // The last of these falls 3513 and a half minutes after kStart. The ranges of the test end
        // at minute 3100 or 2000, or lie elsewhere, so they also cut through the live readings.
        for (int k = 0; k < 400; ++k) {
            // Every seven minutes from 20:00 on, half a minute after a record.
            const QDateTime wall = kStart.addSecs(12 * 3600 + 420LL * k + 30);
            // Every ninth reading has no reply, beginning with the fifth. The time given to the
            // store is in a zone eight hours ahead of UTC, while the expected one keeps the same
            // digits in UTC.
            LiveReading r{QDateTime(wall.date(), wall.time(), beijing), k % 9 != 4, noReadings()};
            if (r.replied) {
                r.words[0] = quint16(k % 11 == 0 ? kNoReading : 2400 + k);
                r.words[1] = 6000;
            }
            live.append(r);
            expected.append({wall, Source::Live, 0, r.replied, r.words});
        }
        // In time order; at one time the memory's records first, in the
        // order they were stored.
        std::stable_sort(expected.begin(), expected.end(), [](const Reading &a, const Reading &b) {
            if (a.time != b.time)
                return a.time < b.time;
            // Live readings stand on the half minute and records on the full one, so in this data
            // only the conflicts of minutes 110 to 119 share a time and are put in order by the
            // last comparison.
            if (a.source != b.source)
                return a.source == Source::Memory;
            return a.conflict < b.conflict;
        });
    }

    // Picks what a query must return: both ends belong to the range, as in the store.
    QList<Reading> within(const QDateTime &from, const QDateTime &to, Source source) const
    {
        QList<Reading> out;
        for (const Reading &r : expected)
            if (r.time >= from && r.time <= to && (source == Source::All || r.source == source))
                out.append(r);
        return out;
    }
};

// NaN marks a missing value and is not equal to itself, so two of them are matched by isnan().
// Everything else must be exactly equal, with no tolerance, since both sides are to come from the
// same arithmetic.
bool sameValues(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype k = 0; k < a.size(); ++k)
        if (!(a.at(k) == b.at(k) || (std::isnan(a.at(k)) && std::isnan(b.at(k)))))
            return false;
    return true;
}

} // namespace

void TstHistoryStore::streamedAsListed_data()
{
    QTest::addColumn<int>("fromMinute");
    QTest::addColumn<int>("toMinute");
    QTest::addColumn<Source>("source");
    for (auto [name, source] : {std::pair{"all", Source::All}, std::pair{"memory", Source::Memory},
                                std::pair{"live", Source::Live}}) {
        // Begins an hour before the first record and ends after the last one.
        QTest::addRow("everything, %s", name) << -60 << 3100 << source;
        // From inside the conflicts to just after midnight of the second day.
        QTest::addRow("part, %s", name) << 115 << 2000 << source;
    }
    // Lies within the hour without records. Live readings do fall there, at 1203 and a half for
    // one, so the result is empty only if the source is respected.
    QTest::newRow("a gap of the memory") << 1201 << 1258 << Source::Memory;
    QTest::newRow("nothing there") << 5000 << 6000 << Source::All;
}

// The readings handed on one at a time give the curves, the statistics, the
// thinned curves, the count and the span that the whole list of them gives.
void TstHistoryStore::streamedAsListed()
{
    QFETCH(int, fromMinute);
    QFETCH(int, toMinute);
    QFETCH(Source, source);
    auto store = openedStore();
    QVERIFY(store);
    const GappyHistory history;
    QString why;
    QVERIFY2(store->addDownload(m_logger, history.first, &why), qPrintable(why));
    const auto again = store->addDownload(m_logger, history.second, &why);
    QVERIFY2(again, qPrintable(why));
    // Every record of the second download must be a conflict, or the expected list would be wrong
    // from the start.
    QCOMPARE(again->conflicts.size(), history.second.size());
    for (const LiveReading &r : history.live)
        store->addLive(m_logger, r);
    QVERIFY2(store->flushLive(&why), qPrintable(why));

    const QDateTime from = kStart.addSecs(60LL * fromMinute);
    const QDateTime to = kStart.addSecs(60LL * toMinute);
    // The list comes from the test's own data and not from query(), so the stream is not checked
    // against the same store.
    const QList<Reading> listed = history.within(from, to, source);

    QList<Reading> streamed;
    // Fed within the same pass that fills streamed, one reading at a time, for the first six
    // channels.
    HistoryCurvesBuilder builder(6);
    QVERIFY2(store->eachReading(
                 m_logger, from, to, source,
                 [&](const Reading &r) {
                     streamed.append(r);
                     builder.add(r);
                 },
                 &why),
             qPrintable(why));
    // After this check the index of the loop fits both lists.
    QCOMPARE(streamed.size(), listed.size());
    for (qsizetype k = 0; k < listed.size(); ++k) {
        QCOMPARE(streamed.at(k).time, listed.at(k).time);
        QCOMPARE(streamed.at(k).source, listed.at(k).source);
        QCOMPARE(streamed.at(k).conflict, listed.at(k).conflict);
        QCOMPARE(streamed.at(k).replied, listed.at(k).replied);
        QCOMPARE(streamed.at(k).words, listed.at(k).words);
    }

    const RecordCurves whole = historyCurves(listed, 6);
    const RecordCurves built = builder.take();
    QCOMPARE(built.times, whole.times);
    QCOMPARE(built.breakBefore, whole.breakBefore);
    QCOMPARE(built.series.size(), whole.series.size());
    // One interval goes into both statistics. It is compared first, so a difference further down
    // cannot come from it.
    const qint64 interval = usualInterval(whole);
    QCOMPARE(usualInterval(built), interval);
    for (int s = 0; s < whole.series.size(); ++s) {
        QVERIFY2(sameValues(built.series.at(s).values, whole.series.at(s).values),
                 qPrintable(whole.series.at(s).heading));
        // The limits lie within channel 0: its records start at 15.00 and its live readings climb
        // past 25.00. Over the whole history there is time below and time above to count.
        const ValueLimits limits{18.0, 25.0};
        const SeriesStatistics a = seriesStatistics(built, s, limits, interval);
        const SeriesStatistics b = seriesStatistics(whole, s, limits, interval);
        QCOMPARE(a.count, b.count);
        QCOMPARE(a.minimum, b.minimum);
        QCOMPARE(a.minimumAt, b.minimumAt);
        QCOMPARE(a.maximum, b.maximum);
        QCOMPARE(a.maximumAt, b.maximumAt);
        QCOMPARE(a.mean, b.mean);
        QCOMPARE(a.meanKinetic, b.meanKinetic);
        QCOMPARE(a.secondsBelow, b.secondsBelow);
        QCOMPARE(a.secondsAbove, b.secondsAbove);
    }

    const auto counted = store->count(m_logger, from, to, source, &why);
    QVERIFY2(counted, qPrintable(why));
    // countReadings() goes through the list in memory, while count() has the store answer for the
    // same range.
    const RangeCount expected = countReadings(listed);
    QCOMPARE(counted->readings, expected.readings);
    QCOMPARE(counted->noReply, expected.noReply);
    QCOMPARE(counted->days, expected.days);

    const auto span = store->span(m_logger, from, to, source, &why);
    QVERIFY2(span, qPrintable(why));
    // A range without readings gives two invalid times and is not a failure.
    QCOMPARE(span->first, listed.isEmpty() ? QDateTime() : listed.constFirst().time);
    QCOMPARE(span->last, listed.isEmpty() ? QDateTime() : listed.constLast().time);

    const auto thinned = store->thinned(m_logger, from, to, source, 50, &why);
    QVERIFY2(thinned, qPrintable(why));
    QCOMPARE(thinned->readings, qint64(listed.size()));
    // An empty list has no first or last reading to build the thinning from. When there are some,
    // the buckets must divide the span from the first to the last reading found, not the range
    // asked for; otherwise the points kept would differ.
    if (!listed.isEmpty()) {
        CurveThinning thinning(listed.constFirst().time, listed.constLast().time, 50);
        for (const Reading &r : listed)
            thinning.add(r);
        const ThinnedCurves byList = thinning.result();
        QCOMPARE(thinned->series.size(), byList.series.size());
        for (qsizetype s = 0; s < byList.series.size(); ++s) {
            // The index tells which channel a series belongs to, and it must agree because
            // channels without values get no series.
            QCOMPARE(thinned->series.at(s).index, byList.series.at(s).index);
            QCOMPARE(thinned->series.at(s).times, byList.series.at(s).times);
            QVERIFY(sameValues(thinned->series.at(s).values, byList.series.at(s).values));
        }
    }
}

// Each statement must meet a stored row, because SQLite's triggers fire once per row and a
// statement that touches none would pass. Hence the test stores records and a live reading first;
// the event is there from making the logger.
void TstHistoryStore::rowsAreNeverChanged_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("change a record") << "UPDATE memory_record SET conflict = 5";
    QTest::newRow("delete a record") << "DELETE FROM memory_record";
    QTest::newRow("change a live reading") << "UPDATE live_reading SET offset_s = 0";
    QTest::newRow("delete a live reading") << "DELETE FROM live_reading";
    QTest::newRow("change an event") << "UPDATE event SET user_name = 'x'";
    // Batch 1 is the logger's, batch 2 the download.
    QTest::newRow("delete a batch") << "DELETE FROM batch WHERE id = 2";
    QTest::newRow("change a batch") << "UPDATE batch SET row_count = 0";
    if (historyengine::isPostgresql())
        QTest::newRow("truncate the records") << "TRUNCATE memory_record";
}

void TstHistoryStore::rowsAreNeverChanged()
{
    QFETCH(QString, statement);
    HistoryUrl url;
    auto store = openedStore(&url);
    QVERIFY(store);
    QString why;
    QVERIFY(store->addDownload(m_logger, minutes(0, 3), &why));
    store->addLive(m_logger, {QDateTime::currentDateTime(), true, noReadings()});
    QVERIFY(store->flushLive(&why));
    const VerifyResult before = *store->verify(&why);
    // The store stays open, so the statement comes from a second program beside it.
    QVERIFY(!historyengine::shell(url, statement, &why));
    // The failure must carry the trigger's own message. A statement that failed over its syntax or
    // a missing table would prove nothing.
    QVERIFY2(why.contains(u"never changed or deleted"), qPrintable(why));
    const VerifyResult after = *store->verify(&why);
    QVERIFY(after.ok);
    // The chain ends in the same hash, so the refused statement has changed nothing in it.
    QCOMPARE(after.headHash, before.headHash);
}

void TstHistoryStore::verifyNamesTheTamperedBatch_data()
{
    using historyengine::unguard;
    QTest::addColumn<QString>("tampering");
    QTest::addColumn<qint64>("batch");
    QTest::addColumn<QString>("problem");

    // Batches: 1 the logger, 2 records of minutes 0-9, 3 live readings,
    // 4 records of minutes 10-19, 5 an event.
    QTest::newRow("a value changed")
        << unguard(QStringLiteral("memory_record")) +
               QStringLiteral("UPDATE memory_record SET words = (SELECT words FROM memory_record "
                              "WHERE stamped = %1) WHERE stamped = %2")
                   .arg(stamped(15))
                   .arg(stamped(4))
        << qint64(2) << "读数被改动";
    // One of ten rows goes. The number of missing rows must appear in the reason.
    QTest::newRow("a reading deleted")
        << unguard(QStringLiteral("memory_record")) +
               QStringLiteral("DELETE FROM memory_record WHERE stamped = %1").arg(stamped(5))
        << qint64(2) << "少了 1 行（读数被删除）";
    // The rows of batch 3 stay; the gap in the batch numbers gives the removal away.
    QTest::newRow("a batch removed")
        << unguard(QStringLiteral("batch")) + QStringLiteral("DELETE FROM batch WHERE id = 3")
        << qint64(3) << "批次 3 不见了";
    // 3600000 ms are one hour. seq counts from 0, so this is the second of the three live
    // readings.
    QTest::newRow("a live reading moved")
        << unguard(QStringLiteral("live_reading")) +
               QStringLiteral("UPDATE live_reading SET utc_ms = utc_ms - 3600000 WHERE seq = 1")
        << qint64(3) << "改动";
    QTest::newRow("an event's user changed")
        << unguard(QStringLiteral("event")) +
               QStringLiteral("UPDATE event SET user_name = 'someone' WHERE batch = 5")
        << qint64(5) << "改动";
    // The rows of batch 4 are untouched, but its stored hash is now that of batch 1 and no longer
    // fits them.
    QTest::newRow("a hash replaced")
        << unguard(QStringLiteral("batch")) +
               QStringLiteral(
                   "UPDATE batch SET hash = (SELECT hash FROM batch WHERE id = 1) WHERE id = 4")
        << qint64(4) << "改动";
    // The guards stop changes and deletions only, so an insert needs no unguard(). The copy claims
    // to be conflict 1 of minute 3 and to belong to batch 2, which then has one row too many.
    QTest::newRow("a reading added to a batch")
        << QStringLiteral(
               "INSERT INTO memory_record (logger, stamped, conflict, batch, words) "
               "SELECT logger, stamped, 1, batch, words FROM memory_record WHERE stamped = %1")
               .arg(stamped(3))
        << qint64(2) << "多了 1 行";
    // The copy stands one second after minute 3 and names batch 99, for which no batch exists.
    // Checking batch by batch would never come to this row.
    QTest::newRow("a reading added outside the chain")
        << QStringLiteral(
               "INSERT INTO memory_record (logger, stamped, conflict, batch, words) "
               "SELECT logger, stamped + 1, 0, 99, words FROM memory_record WHERE stamped = %1")
               .arg(stamped(3))
        << qint64(99) << "不存在的批次";
}

void TstHistoryStore::verifyNamesTheTamperedBatch()
{
    QFETCH(QString, tampering);
    QFETCH(qint64, batch);
    QFETCH(QString, problem);
    HistoryUrl url;
    auto store = openedStore(&url);
    QVERIFY(store);
    QString why;
    QVERIFY(store->addDownload(m_logger, minutes(0, 10), &why));
    for (int k = 0; k < 3; ++k)
        store->addLive(m_logger, {QDateTime::currentDateTime().addSecs(k), true, noReadings()});
    // Closes the live readings into batch 3 before the next download. Left to the timer, they
    // would get a later number and the rows would name the wrong batches.
    QVERIFY(store->flushLive(&why));
    QVERIFY(store->addDownload(m_logger, minutes(10, 10), &why));
    QVERIFY(store->addEvent({QDateTime::currentDateTime(), m_logger, kUser, kEventAlarmStart, {}},
                            &why));
    // The chain must hold before the tampering, so that whatever is found later comes from it.
    const auto clean = store->verify(&why);
    QVERIFY(clean && clean->ok);
    QCOMPARE(clean->batches, 5);
    QVERIFY(store->close());

    const auto done = historyengine::shell(url, tampering, &why);
    QVERIFY2(done, qPrintable(why));
    // Opening a tampered database succeeds; the damage is found by verify().
    QVERIFY2(store->open(url, &why), qPrintable(why));
    const auto found = store->verify(&why);
    QVERIFY2(found, qPrintable(why));
    QVERIFY(!found->ok);
    QCOMPARE(found->badBatch, batch);
    QVERIFY2(found->problem.contains(problem), qPrintable(found->problem));
}

// A live cycle killed with SIGKILL at three moments of its one-second
// batches: what it had reported more than a second before its last report
// is in the history, and the chain still verifies.
void TstHistoryStore::killedLiveWriterLosesAtMostASecond()
{
    // The flush interval, and one reading period of the writer for the
    // reading that can come due together with the flush.
    constexpr qint64 kMostLostMs = 1000 + 50;
    // The writer is a program of its own and has to lie beside the test's binary.
    const QString writer =
        QCoreApplication::applicationDirPath() + QStringLiteral("/history_live_writer");
    QVERIFY2(QFileInfo(writer).isExecutable(), qPrintable(writer));
    const HistoryUrl url = freshUrl();
    const QString urlText = url.engine() == HistoryUrl::Engine::Sqlite
                                ? QStringLiteral("sqlite:") + url.filePath()
                                : url.display();
    int run = 0;
    // With a reading every 50 ms the kills come after about 1.2, 1.6 and 2.4 seconds, at different
    // points between two commits that are one second apart.
    for (int killAfter : {23, 31, 47}) {
        // Each run has its own logger but writes into the same database, so the next run has to
        // carry on the chain that a killed one left.
        const QString name = QStringLiteral("killed-%1").arg(++run);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(writer, {urlText, name});
        QVERIFY(child.waitForStarted());
        QMap<int, qint64> reported; // index -> UTC ms
        QByteArray pending;
        // Output arrives in pieces that may end inside a line. What follows the last line break
        // waits in pending for the next call.
        const auto take = [&] {
            pending += child.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                const QList<QByteArray> f = pending.left(nl).split(' ');
                pending.remove(0, nl + 1);
                if (f.size() == 2)
                    reported.insert(f[0].toInt(), f[1].toLongLong());
            }
        };
        QElapsedTimer waited;
        waited.start();
        // Ends when enough readings are reported, or after a minute if the writer hangs; the check
        // after the loop tells the two apart.
        while (reported.size() <= killAfter && waited.elapsed() < 60000) {
            child.waitForReadyRead(1000);
            take();
        }
        QVERIFY2(reported.size() > killAfter, "the writer did not report its readings");
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());
        // Reads what was still in the pipe when the writer died. Without it the last reports would
        // be missing and the loss would look smaller than it was.
        take();

        HistoryStore store;
        QString why;
        QVERIFY2(store.open(url, &why), qPrintable(why));
        const auto logger = store.findLogger(name, &why);
        QVERIFY2(logger, qPrintable(why));
        // The writer stamps its readings with the present time, not near kStart, so the range is
        // made wide.
        const auto stored =
            store.query(logger->id, kStart.addYears(-30), kStart.addYears(30), Source::Live, &why);
        QVERIFY2(stored, qPrintable(why));
        // The stored readings are the first ones, each once.
        for (qsizetype k = 0; k < stored->size(); ++k)
            QCOMPARE(int(stored->at(k).words[0]), int(k));
        // The stored readings are numbers 0 to kept - 1, so kept is also the index of the first
        // one lost.
        const int kept = int(stored->size());
        QVERIFY2(kept >= 1, "nothing was kept");
        // From the first lost reading to the last one reported. With 24 reported and 20 kept,
        // readings 20 to 23 are lost and span about 150 ms. It is 0 when nothing reported is lost;
        // a reading may even be stored without its report having come out.
        const qint64 lostSpan =
            reported.contains(kept) ? reported.last() - reported.value(kept) : 0;
        qInfo("run %d: %d readings reported, %d kept, the lost ones span %lld ms", run,
              int(reported.size()), kept, lostSpan);
        if (reported.contains(kept)) {
            QVERIFY2(lostSpan <= kMostLostMs,
                     qPrintable(QStringLiteral("run %1: readings of %2 ms lost (%3 kept of %4)")
                                    .arg(run)
                                    .arg(lostSpan)
                                    .arg(kept)
                                    .arg(reported.size())));
        }
        // Checks the chain over all runs so far, not just the batches of this one.
        const auto verified = store.verify(&why);
        QVERIFY2(verified && verified->ok, qPrintable(verified ? verified->problem : why));
    }
}

void TstHistoryStore::backup()
{
    HistoryUrl url;
    auto store = openedStore(&url);
    QVERIFY(store);
    QString why;
    QVERIFY(store->addDownload(m_logger, minutes(0, 100), &why));
    store->addLive(m_logger, {QDateTime::currentDateTime(), true, noReadings()}); // still held
    const QString copy = m_dir->filePath(QStringLiteral("copy.sqlite"));
    // Here the store makes no copy. It must point to pg_dump with the address and leave no file.
    if (historyengine::isPostgresql()) {
        QVERIFY(!store->backup(copy, &why));
        QVERIFY2(why.contains(u"pg_dump") && why.contains(url.display()), qPrintable(why));
        QVERIFY(!QFile::exists(copy));
        return;
    }
    QVERIFY2(store->backup(copy, &why), qPrintable(why));
    QFile made(copy);
    QVERIFY(made.open(QIODevice::ReadOnly));
    const QByteArray bytes = made.readAll();
    made.close();

    // The copy is a history of its own, with the same chain.
    HistoryStore restored;
    QVERIFY2(restored.open(HistoryUrl::sqliteFile(copy), &why), qPrintable(why));
    const auto copied = restored.verify(&why);
    const auto original = store->verify(&why);
    QVERIFY(copied && copied->ok && original && original->ok);
    // The same last hash means the same chain, batch for batch.
    QCOMPARE(copied->headHash, original->headHash);
    QCOMPARE(restored.list(&why)->at(0).memoryCount, 100);
    // The reading that was only held when the backup began must be in the copy, so backup() has to
    // commit first.
    QCOMPARE(restored.list(&why)->at(0).liveCount, 1);
    QVERIFY(restored.close());

    // An existing file is never replaced, and nothing is left behind.
    QVERIFY(!store->backup(copy, &why));
    QVERIFY2(why.contains(QDir::toNativeSeparators(copy)) && why.contains(u"已存在"),
             qPrintable(why));
    QVERIFY(made.open(QIODevice::ReadOnly));
    // The same size as before: the second backup has not touched the copy.
    QCOMPARE(made.readAll().size(), bytes.size());
    QVERIFY(!store->backup(m_dir->filePath(QStringLiteral("none/copy.sqlite")), &why));
    QVERIFY2(why.contains(u"none/copy.sqlite"), qPrintable(why));
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden),
             QStringList());
}

namespace {
// The ways in which a database can be unusable. The first four are tried on SQLite and the other
// three on PostgreSQL.
enum class Bad {
    NotADatabase,
    FolderMissing,
    ReadOnly,
    Locked,
    NoServer,
    NoSuchDatabase,
    NoPassword
};
} // namespace
Q_DECLARE_METATYPE(Bad)

void TstHistoryStore::badDatabases_data()
{
    QTest::addColumn<Bad>("bad");
    QTest::addColumn<QString>("cause");
    if (historyengine::isPostgresql()) {
        QTest::newRow("no server") << Bad::NoServer << "无法连接数据库服务器";
        QTest::newRow("no such database") << Bad::NoSuchDatabase << "服务器上没有这个数据库";
        QTest::newRow("no password") << Bad::NoPassword << "服务器拒绝登录";
    } else {
        QTest::newRow("not a database") << Bad::NotADatabase << "该文件不是数据库";
        QTest::newRow("folder missing") << Bad::FolderMissing << "无法打开或创建该文件";
        QTest::newRow("read-only file") << Bad::ReadOnly << "数据库文件是只读的";
        QTest::newRow("locked by another program") << Bad::Locked << "正被另一个程序锁定";
    }
}

void TstHistoryStore::badDatabases()
{
    QFETCH(Bad, bad);
    QFETCH(QString, cause);
    HistoryStore::Options quick;
    // The locked case lasts as long as the store waits for the lock, so the wait is cut to 200 ms.
    quick.busyTimeoutMs = 200;
    HistoryStore store(quick);
    HistoryUrl url = freshUrl();
    QString why;
    // A pointer, because only the read-only case gives the override up, and it has to come back at
    // a chosen moment, before the checks.
    std::unique_ptr<WithoutFileOverride> noOverride;
    QSqlDatabase other;
    bool failed = false;
    switch (bad) {
    case Bad::NotADatabase:
        // Eight bytes 200 times, 1600 in all, which is the size compared at the end.
        QVERIFY(writeFileBytes(url.filePath(), QByteArray("1,9600\r\n").repeated(200)));
        break;
    case Bad::FolderMissing:
        url = HistoryUrl::sqliteFile(m_dir->filePath(QStringLiteral("gone/history.sqlite")));
        break;
    case Bad::ReadOnly: {
        // The file has to be a complete history with a logger before it becomes read-only, or the
        // failure could have another cause.
        QVERIFY(store.open(url, &why));
        QVERIFY(store.findOrCreateLogger(QStringLiteral("COM1-2"), QStringLiteral("COM1"), 2, kUser,
                                         &why));
        QVERIFY(store.close());
        QVERIFY(QFile::setPermissions(url.filePath(),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        noOverride = std::make_unique<WithoutFileOverride>();
        if (!noOverride->ok())
            QSKIP("root could not give up its file override");
        break;
    }
    case Bad::Locked: {
        QVERIFY(store.open(url, &why));
        QVERIFY(store.close());
        // The locker keeps its connection in a variable outside the switch, so its transaction
        // stays open until the rollback below.
        other = historyengine::connect(url, QStringLiteral("locker"));
        QSqlQuery q(other);
        // IMMEDIATE takes SQLite's write lock at once, before the first change is made.
        QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO logger VALUES (7, 'x', 'COM7', 7)")));
        break;
    }
    case Bad::NoServer: {
        // A port that was free a moment ago: nothing listens there.
        const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port is 0 in the zeroed address, so the system picks a free one; getsockname() then
        // tells which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        QVERIFY(::bind(sock, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0);
        QVERIFY(::getsockname(sock, reinterpret_cast<sockaddr *>(&a), &len) == 0);
        ::close(sock);
        const quint16 port = ntohs(a.sin_port);
        url = *HistoryUrl::parse(QStringLiteral("postgresql://%1@localhost:%2/history")
                                     .arg(qEnvironmentVariable("PGUSER"))
                                     .arg(port),
                                 QString(), &why);
        break;
    }
    case Bad::NoSuchDatabase:
        url = historyengine::serverUrl(QStringLiteral("no_such_history"));
        break;
    case Bad::NoPassword:
        break;
    }
    // Both are kept for every case, as they have to be put back after the attempt.
    const QByteArray password = qgetenv("PGPASSWORD");
    const QByteArray passFile = qgetenv("PGPASSFILE");
    if (bad == Bad::NoPassword) {
        qunsetenv("PGPASSWORD");
        // A file that does not exist, so that libpq cannot find the password in a password file of
        // the user either.
        qputenv("PGPASSFILE", m_dir->filePath(QStringLiteral("none")).toLocal8Bit());
    }
    if (!store.open(url, &why)) {
        failed = true;
    } else {
        // Some causes show only when something is written.
        failed = !store.findOrCreateLogger(QStringLiteral("COM9-9"), QStringLiteral("COM9"), 9,
                                           kUser, &why);
    }
    // Put back before any check, since a failing QVERIFY leaves the method at once and the tests
    // after it would run without a password.
    if (bad == Bad::NoPassword) {
        qputenv("PGPASSWORD", password);
        // qgetenv() gives a null array for a variable that was not set. That one is removed again
        // instead of being set to nothing.
        passFile.isNull() ? qunsetenv("PGPASSFILE") : qputenv("PGPASSFILE", passFile);
    }
    noOverride.reset();
    // Ends the lock first, then lets go of the handle, and only then removes the connection, as Qt
    // asks for.
    if (other.isValid()) {
        QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    }
    // The checks come last, so that the environment, the override and the lock are back to normal
    // even when one of them fails.
    QVERIFY(failed);
    QVERIFY2(why.contains(url.display()), qPrintable(why));
    QVERIFY2(why.contains(cause), qPrintable(why));
    if (bad == Bad::NotADatabase) // the operator's file is left as it was
        QCOMPARE(QFileInfo(url.filePath()).size(), qint64(1600));
}

void TstHistoryStore::fullDiskLeavesNothingHalfWritten()
{
    if (historyengine::isPostgresql())
        QSKIP("the server's disk is the server's");
    HistoryUrl url;
    auto store = openedStore(&url);
    QVERIFY(store);
    QString why;
    QVERIFY(store->addDownload(m_logger, minutes(0, 100), &why));
    const VerifyResult before = *store->verify(&why);
    QSignalSpy failures(store.get(), &HistoryStore::liveWriteFailed);

    // SQLite writes to the database file and to the log beside it, and the limit holds for each.
    // The larger of the two is the mark, so neither is over the limit at the start.
    const qint64 written = qMax(QFileInfo(url.filePath()).size(),
                                QFileInfo(url.filePath() + QStringLiteral("-wal")).size());
    {
        // Leaves 4096 bytes of room. The download below brings 1638 records with 20 bytes of words
        // each, 32760 bytes, so it cannot fit. The limit ends with this block.
        FileSizeLimit full(rlim_t(written + 4096));
        QVERIFY(full.ok());
        QVERIFY(!store->addDownload(m_logger, minutes(100, 1638), &why));
        QVERIFY2(why.contains(url.display()) && why.contains(u"没有存入历史") &&
                     why.contains(u"文件超出大小限制"),
                 qPrintable(why));
        // Live readings wait for a later commit; the failure is signalled.
        for (int k = 0; k < 2000; ++k)
            store->addLive(m_logger, {QDateTime::currentDateTime(), true, noReadings()});
        // Runs the event loop until the timed commit has been tried and has failed.
        QVERIFY(failures.wait(5000));
        QVERIFY2(failures.at(0).at(0).toString().contains(u"文件超出大小限制"),
                 qPrintable(failures.at(0).at(0).toString()));
        // A failed commit must not drop what it could not write: all 2000 are still held.
        QCOMPARE(store->heldLive(), 2000);
    }
    // Nothing of the failed writes is in.
    const auto listed = store->list(&why);
    QVERIFY(listed);
    QCOMPARE(listed->at(0).memoryCount, 100);
    QCOMPARE(listed->at(0).liveCount, 0);
    const VerifyResult after = *store->verify(&why); // which commits the held readings first
    QVERIFY(after.ok);
    // One batch more for the 2000 readings, and none for the download that failed.
    QCOMPARE(after.batches, before.batches + 1);

    // With room again, the same download and the held readings go in whole.
    const auto result = store->addDownload(m_logger, minutes(100, 1638), &why);
    QVERIFY2(result, qPrintable(why));
    QCOMPARE(result->added, 1638);
    // verify() has committed the held readings already, so nothing is left to write, and that has
    // to count as success.
    QVERIFY2(store->flushLive(&why), qPrintable(why));
    // 3738 readings: both downloads and the live ones, none lost and none twice.
    QCOMPARE(store->list(&why)->at(0).count(), 100 + 1638 + 2000);
    QVERIFY(store->verify(&why)->ok);
}

// The store never takes a password: libpq finds it in the password file.
void TstHistoryStore::passwordFromPgpass()
{
    if (!historyengine::isPostgresql())
        QSKIP("SQLite has no password");
    // Comes before the password is taken away, because making the database needs a connection that
    // still uses it.
    const HistoryUrl url = freshUrl();
    const QString file = m_dir->filePath(QStringLiteral("pgpass"));
    QVERIFY(writeFileBytes(file,
                           QStringLiteral("%1:%2:*:%3:%4\n")
                               .arg(url.host())
                               .arg(url.port())
                               .arg(url.user(), qEnvironmentVariable("PGPASSWORD"))
                               .toUtf8(),
                           QFile::ReadOwner | QFile::WriteOwner)); // libpq ignores it otherwise
    const QByteArray password = qgetenv("PGPASSWORD");
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", file.toLocal8Bit());
    HistoryStore store;
    QString why;
    const bool opened = store.open(url, &why);
    // Put back before the check, which would leave the method on a failure.
    qputenv("PGPASSWORD", password);
    qunsetenv("PGPASSFILE");
    QVERIFY2(opened, qPrintable(why));
}

// Gives the tests an application object without a display; the timer that commits live readings
// needs its event loop.
QTEST_GUILESS_MAIN(TstHistoryStore)
#include "tst_historystore.moc"
