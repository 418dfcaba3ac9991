// The history's small parts without a database: where history.set points,
// the record's bytes, the values as the program shows them, and curves
// thinned without losing an extreme or a gap.
#include "core/history/CurveThinning.h"
#include "core/history/HistorySettings.h"
#include "core/history/HistoryUrl.h"
#include "core/history/RecordBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace tq::history;

namespace {
// Checks the pieces of the history that need no database: addresses and the settings file that
// holds one, the bytes of a record, the value a word stands for, and the thinning of curves. A
// test with a _data method runs once for each row added there, and an empty column picks the
// outcome: no display means the text must be refused, no refusal means the record must be taken.
// wall() and memoryReading() build their times in UTC, so that every test counts seconds on one
// scale.
const QString kFolder = QStringLiteral("/srv/tq");

// fromString() gives a local time. Only its date and clock digits are taken over into UTC, which
// drops the machine's zone.
QDateTime wall(const char *text)
{
    const QDateTime t =
        QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

// Puts the words given into the first channels and leaves the rest as a new Reading has them. The
// thinning tests count on that: one word must give one series, two words two. The list must not be
// longer than Reading::words, as the index is not checked. With an empty list the result serves
// for its time alone.
Reading memoryReading(qint64 secondsFromStart, std::initializer_list<quint16> words)
{
    static const QDateTime start = wall("2024-03-01 00:00:00");
    Reading r;
    r.time = start.addSecs(secondsFromStart);
    int i = 0;
    for (quint16 w : words)
        r.words[i++] = w;
    return r;
}
} // namespace

class TstHistoryParts : public QObject
{
    Q_OBJECT
private slots:
    void urls_data();
    void urls();
    void settingsFile_data();
    void settingsFile();
    void settingsFileMissingOrUnreadable();
    void recordBytes_data();
    void recordBytes();
    void valuesAsShown_data();
    void valuesAsShown();
    void thinningKeepsExtremes();
    void thinningBreaksAtMissingReadings_data();
    void thinningBreaksAtMissingReadings();
};

void TstHistoryParts::urls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display"); // empty: refused
    QTest::addColumn<QString>("refusal"); // a part of the reason

    QTest::newRow("bare file") << "h.sqlite"
                               << "/srv/tq/h.sqlite"
                               << "";
    QTest::newRow("sqlite: relative") << "sqlite:data/h.db"
                                      << "/srv/tq/data/h.db"
                                      << "";
    QTest::newRow("sqlite: absolute") << "sqlite:/var/h.db"
                                      << "/var/h.db"
                                      << "";
    // The blanks around the text, two before and one after, must not become part of the path.
    QTest::newRow("absolute path") << "  /var/lib/h.db "
                                   << "/var/lib/h.db"
                                   << "";
    QTest::newRow("postgresql") << "postgresql://tq@db.example:5433/history"
                                << "postgresql://tq@db.example:5433/history"
                                << "";
    // The display is a normal form and no echo: the short scheme comes back as postgresql, and the
    // port left out as 5432.
    QTest::newRow("postgres, no user or port") << "postgres://db.example/history"
                                               << "postgresql://db.example:5432/history"
                                               << "";
    QTest::newRow("password") << "postgresql://tq:s3cret@db/history"
                              << ""
                              << "密码";
    // The colon after the user is enough for a refusal, even with nothing behind it.
    QTest::newRow("empty password") << "postgresql://tq:@db/history"
                                    << ""
                                    << "密码";
    QTest::newRow("no database") << "postgresql://tq@db:5432/"
                                 << ""
                                 << "数据库名";
    QTest::newRow("no host") << "postgresql:///history"
                             << ""
                             << "服务器";
    QTest::newRow("options") << "postgresql://tq@db/history?sslmode=disable"
                             << ""
                             << "?";
    QTest::newRow("other engine") << "mysql://db/history"
                                  << ""
                                  << "不支持";
    QTest::newRow("sqlite without file") << "sqlite:"
                                         << ""
                                         << "文件名";
    QTest::newRow("nothing") << "   "
                             << ""
                             << "为空";
    // A carriage return left inside a line is a mistake, not part of a name.
    QTest::newRow("control character") << "data\r/h.sqlite"
                                       << ""
                                       << "控制字符";
}

void TstHistoryParts::urls()
{
    QFETCH(QString, text);
    QFETCH(QString, display);
    QFETCH(QString, refusal);
    QString why;
    const auto url = HistoryUrl::parse(text, kFolder, &why);
    if (display.isEmpty()) {
        QVERIFY(!url);
        QVERIFY2(why.contains(refusal), qPrintable(why));
        QVERIFY2(!why.contains(u"s3cret"), qPrintable(why)); // never shown back
        return;
    }
    QVERIFY2(url, qPrintable(why));
    QCOMPARE(url->display(), display);
    // The table has no column for the engine; the display stands in for it. "h.sqlite" is shown as
    // "/srv/tq/h.sqlite", which does not start with the server's scheme, so its engine must not be
    // PostgreSQL.
    QCOMPARE(url->engine() == HistoryUrl::Engine::Postgresql, display.startsWith(u"postgresql"));
}

void TstHistoryParts::settingsFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("display"); // empty: refused
    QTest::addColumn<QString>("refusal");

    // A file without an address is no error: history.sqlite in the folder given is used, here and
    // in the row with nothing but comments and blanks.
    QTest::newRow("empty: the default") << QByteArray() << "/srv/tq/history.sqlite"
                                        << "";
    QTest::newRow("comments and blanks only")
        << QByteArray("# the site's server\n\n   \n") << "/srv/tq/history.sqlite"
        << "";
    QTest::newRow("a server") << QByteArray("# shared\n\npostgresql://tq@db:5432/site\n")
                              << "postgresql://tq@db:5432/site"
                              << "";
    // The mark before the name and the CR after it must both go, or they would end up in the file
    // name and the display would differ.
    QTest::newRow("CR LF, byte order mark")
        << QByteArray("\xEF\xBB\xBFother.sqlite\r\n") << "/srv/tq/other.sqlite"
        << "";
    // Comments and blank lines are counted in the reason: after one address and one comment, the
    // second address stands in 第 3 行. In the next row the blank line makes it 第 2 行.
    QTest::newRow("second address") << QByteArray("a.sqlite\n# b\nb.sqlite\n") << ""
                                    << "history.set 第 3 行：只能有一行";
    QTest::newRow("password") << QByteArray("\npostgresql://tq:pw@db/site\n") << ""
                              << "history.set 第 2 行：地址中不得含有密码";
    QTest::newRow("unknown engine") << QByteArray("odbc://x/y") << ""
                                    << "history.set 第 1 行：不支持";
}

void TstHistoryParts::settingsFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, display);
    QFETCH(QString, refusal);
    QString why;
    const auto url = historyUrlFromBytes(bytes, QStringLiteral("history.set"), kFolder, &why);
    if (display.isEmpty()) {
        QVERIFY(!url);
        QVERIFY2(why.startsWith(refusal), qPrintable(why));
        return;
    }
    QVERIFY2(url, qPrintable(why));
    QCOMPARE(url->display(), display);
}

void TstHistoryParts::settingsFileMissingOrUnreadable()
{
    QTemporaryDir dir;
    QString why;
    // The new folder holds no history.set yet, which gives the default file in that same folder
    // and not a failure.
    auto url = historyUrlOf(dir.path(), &why);
    QVERIFY(url);
    QCOMPARE(url->filePath(), dir.filePath(QStringLiteral("history.sqlite")));

    // A folder where the file should be cannot be read as one.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("history.set")));
    url = historyUrlOf(dir.path(), &why);
    QVERIFY(!url);
    // The reason must name the whole path, not just the file's name.
    QVERIFY2(why.contains(dir.filePath(QStringLiteral("history.set"))), qPrintable(why));
}

void TstHistoryParts::recordBytes_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QDateTime>("stamped");
    QTest::addColumn<QString>("refusal"); // empty: taken

    // Ten words of two bytes, high byte first, so 0960 is word 0 and 2710 is word 9. The two
    // marker bytes and six time bytes in front bring a record to 28 bytes.
    const QByteArray words =
        QByteArray::fromHex("0960 1770 FFFF 0000 3100 30FF 8000 0001 FFFF 2710");
    const QByteArray good = QByteArray::fromHex("5B5D 240301 085907") + words;
    QTest::newRow("a record") << good << wall("2024-03-01 08:59:07") << "";
    // The year has two digits and counts from 2000, so 99 is 2099.
    QTest::newRow("last second of the century")
        << QByteArray::fromHex("5B5D 991231 235959") + words << wall("2099-12-31 23:59:59") << "";
    QTest::newRow("short") << good.left(27) << wall("2024-03-01 08:59:07") << "27 字节";
    QTest::newRow("no marker") << QByteArray::fromHex("5B5E 240301 085907") + words
                               << wall("2024-03-01 08:59:07") << "5B 5D";
    QTest::newRow("time bytes differ") << good << wall("2024-03-01 08:59:08") << "不符";
    QTest::newRow("no time") << good << QDateTime() << "无效";
    // This time differs from the bytes as well, but a year the bytes cannot express is refused as
    // invalid, not as a mismatch.
    QTest::newRow("before 2000") << good << wall("1999-03-01 08:59:07") << "无效";
}

void TstHistoryParts::recordBytes()
{
    QFETCH(QByteArray, raw);
    QFETCH(QDateTime, stamped);
    QFETCH(QString, refusal);
    QString why;
    // The rows that are taken count their seconds up from 2000, so -1 can match none of them; the
    // comparison below shows that wordsOf() has set the value.
    qint64 seconds = -1;
    const auto words = recordbytes::wordsOf(raw, stamped, &seconds, &why);
    if (!refusal.isEmpty()) {
        QVERIFY(!words);
        QVERIFY2(why.contains(refusal), qPrintable(why));
        return;
    }
    QVERIFY2(words, qPrintable(why));
    QCOMPARE((*words)[0], quint16(0x0960));
    QCOMPARE((*words)[9], quint16(0x2710));
    // The bytes come back whole from what the history keeps.
    QCOMPARE(seconds, recordbytes::stampedSeconds(stamped));
    QCOMPARE(recordbytes::compose(seconds, *words), raw);
    // Seconds and time turn into each other without loss, for the last second of 2099 too.
    QCOMPARE(recordbytes::stampedTime(recordbytes::stampedSeconds(stamped)), stamped);
}

void TstHistoryParts::valuesAsShown_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<bool>("live");
    QTest::addColumn<double>("value"); // NaN: none

    const double none = std::nan("");
    // A record's word as processing reads it: high byte above 0x30 negative.
    QTest::newRow("memory 0") << 0x0000 << false << 0.0;
    QTest::newRow("memory 25.3") << 2530 << false << 25.3;
    // The last word read as positive: 0x30FF is 12543, in hundredths 125.43.
    QTest::newRow("memory 0x30FF") << 0x30FF << false << 125.43;
    // One more and the high byte is 0x31: 12544 - 65536 = -52992, so -529.92.
    QTest::newRow("memory 0x3100") << 0x3100 << false << -529.92;
    // 0xFFCE is 65486, and 65486 - 65536 = -50, so -0.50. Only 0xFFFF itself means no reading.
    QTest::newRow("memory -0.5") << 0xFFCE << false << -0.5;
    QTest::newRow("memory none") << 0xFFFF << false << none;
    // A live word as the live panel reads it: above 40000 negative.
    QTest::newRow("live 0x3100") << 0x3100 << true << 125.44;
    QTest::newRow("live 40000") << 40000 << true << 400.0;
    // 40001 - 65536 = -25535, so -255.35. The same rule leaves 0x3100 positive in a live reading,
    // 125.44.
    QTest::newRow("live 40001") << 40001 << true << -255.35;
    QTest::newRow("live none") << 0xFFFF << true << none;
}

void TstHistoryParts::valuesAsShown()
{
    QFETCH(int, word);
    QFETCH(bool, live);
    QFETCH(double, value);
    Reading r;
    r.source = live ? Source::Live : Source::Memory;
    r.words[3] = quint16(word);
    const auto v = r.value(3);
    if (std::isnan(value)) {
        QVERIFY(!v);
    } else {
        QVERIFY(v);
        QCOMPARE(*v, value);
    }
    // A reading that got no reply has no value at all.
    r.replied = false;
    QVERIFY(!r.value(3));
}

void TstHistoryParts::thinningKeepsExtremes()
{
    // A year of minutes, flat but for one peak and one dip a minute long.
    constexpr int kReadings = 525600;
    constexpr int kBuckets = 800;
    // The range ends at the time of the last reading, which is one minute short of the full year
    // because the first reading stands at minute 0.
    CurveThinning thinning(memoryReading(0, {}).time,
                           memoryReading(60LL * (kReadings - 1), {}).time, kBuckets);
    for (int i = 0; i < kReadings; ++i) {
        // 0xFC18 is 64536, and 64536 - 65536 = -1000, which makes the dip -10.00. The second
        // channel runs from 40.00 to 40.06.
        const quint16 t = i == 300001 ? 5000 : i == 77777 ? quint16(0xFC18) : 2000; // 50, -10
        thinning.add(memoryReading(60LL * i, {t, quint16(4000 + i % 7)}));
    }
    const ThinnedCurves curves = thinning.result();
    QCOMPARE(curves.readings, qint64(kReadings));
    QCOMPARE(curves.series.size(), 2);
    const ThinnedSeries &t = curves.series.at(0);
    // Each bucket covers 657 readings and may keep two values, its minimum and its maximum. Taking
    // one reading out of every few hundred would also be short enough, but could step over a peak
    // that lasts one minute.
    QVERIFY(t.values.size() <= 2 * kBuckets);
    QCOMPARE(*std::max_element(t.values.begin(), t.values.end()), 50.0);
    QCOMPARE(*std::min_element(t.values.begin(), t.values.end()), -10.0);
    // The peak must keep the time it was read at, not that of its bucket.
    const qsizetype peak = t.values.indexOf(50.0);
    QCOMPARE(t.times.at(peak), memoryReading(60LL * 300001, {}).time);
    QVERIFY(std::is_sorted(t.times.begin(), t.times.end()));
    const ThinnedSeries &h = curves.series.at(1);
    QCOMPARE(*std::min_element(h.values.begin(), h.values.end()), 40.0);
    QCOMPARE(*std::max_element(h.values.begin(), h.values.end()), 40.06);
}

void TstHistoryParts::thinningBreaksAtMissingReadings_data()
{
    QTest::addColumn<QList<int>>("words"); // value 0 of each reading, one a minute; -1: no reply
    QTest::addColumn<int>("buckets");
    QTest::addColumn<QList<double>>("drawn"); // NaN: a break

    const double gap = std::nan("");
    QTest::newRow("few readings pass as they are")
        << QList<int>{100, 200, 300} << 1000 << QList<double>{1, 2, 3};
    QTest::newRow("a missing reading breaks")
        << QList<int>{100, 200, 0xFFFF, 300} << 1000 << QList<double>{1, 2, gap, 3};
    // The test stores word 0 for -1, so a thinning that ignored the missing reply would draw 0.00
    // here instead of a break.
    QTest::newRow("no reply breaks")
        << QList<int>{100, -1, 300} << 1000 << QList<double>{1, gap, 3};
    // A break stands only between two values that are drawn, so nothing comes before the first or
    // after the last.
    QTest::newRow("missing at the ends draws nothing")
        << QList<int>{0xFFFF, 100, 200, 0xFFFF} << 1000 << QList<double>{1, 2};
    QTest::newRow("a run of missing readings is one break")
        << QList<int>{100, 0xFFFF, 0xFFFF, -1, 300} << 1000 << QList<double>{1, gap, 3};
    // Two buckets of three readings: each keeps its minimum and maximum in
    // time order, and the break inside the second stays.
    QTest::newRow("thinned with a break")
        << QList<int>{500, 100, 300, 200, 0xFFFF, 400} << 2 << QList<double>{5, 1, 2, gap, 4};
}

void TstHistoryParts::thinningBreaksAtMissingReadings()
{
    QFETCH(QList<int>, words);
    QFETCH(int, buckets);
    QFETCH(QList<double>, drawn);
    // The last row has six readings, minutes 0 to 5, which two buckets split into three each. The
    // first bucket holds 5, 1, 3 and keeps 5 and 1; the second holds 2, none, 4 and keeps both
    // values with the break between them.
    CurveThinning thinning(memoryReading(0, {}).time,
                           memoryReading(60LL * (words.size() - 1), {}).time, buckets);
    for (int i = 0; i < words.size(); ++i) {
        Reading r = memoryReading(60LL * i, {quint16(words.at(i) < 0 ? 0 : words.at(i))});
        r.replied = words.at(i) >= 0;
        thinning.add(r);
    }
    const ThinnedCurves curves = thinning.result();
    QCOMPARE(curves.series.size(), 1);
    const QList<double> values = curves.series.at(0).values;
    // A wrong size ends the test here, so the index in the loop stays inside both lists.
    QCOMPARE(values.size(), drawn.size());
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        if (std::isnan(drawn.at(i)))
            QVERIFY2(std::isnan(values.at(i)), qPrintable(QString::number(i)));
        else
            QCOMPARE(values.at(i), drawn.at(i));
    }
}

QTEST_GUILESS_MAIN(TstHistoryParts)
#include "tst_historyparts.moc"
