// Raw texts read as records: which bytes form a record whatever the quotes,
// blanks and line breaks, what is left out and why, records read more than
// once, and each record's own values with FFFF as no reading.
#include "core/records/MemoryRecord.h"
#include "core/records/RecordReading.h"

#include <QtTest>

using namespace tq::records;

namespace {

// A record as the logger would store it, and what reading it must give.
struct Stored {
    // The year goes into the record as two digits, so only 2000 to 2099 can come back as the same
    // time.
    QDateTime at;
    // bytesOf() writes as many words as stand here; ten give the full length, 2 + 6 + 20 = 28
    // bytes.
    QList<quint16> words; // ten
};

QDateTime minute(int m, int day = 30)
{
    // QTime::addSecs wraps at midnight while the date stays, so m must stay below 960 for times to
    // keep rising.
    return QDateTime(QDate(2015, 7, day), QTime(8, 0).addSecs(m * 60), Qt::UTC);
}

char bcd(int n)
{
    // Tens go in the high half, units in the low: 44 gives 0x44. It takes 0 to 99 without asking
    // whether the value suits a month or day, which lets the tests write month 13 or day 32.
    return char((n / 10) << 4 | (n % 10));
}

QByteArray bytesOf(const Stored &s)
{
    QByteArray b("\x5B\x5D");
    for (int f : {s.at.date().year() % 100, s.at.date().month(), s.at.date().day(),
                  s.at.time().hour(), s.at.time().minute(), s.at.time().second()})
        b.append(bcd(f));
    // High byte first: 0x09E2 is stored as 09 E2.
    for (quint16 w : s.words)
        b.append(char(w >> 8)).append(char(w & 0xFF));
    return b;
}

// Record n of a run: channel values that differ from record to record.
Stored nth(int n, int base = 0)
{
    // Record 3 holds 300 to 309, or 7300 to 7309 with base 7000. High bytes stay at 1C or below
    // for the runs used here, so no value can form the marker 5B 5D by accident. Keep that in mind
    // when choosing a larger base.
    QList<quint16> words;
    for (int i = 0; i < 10; ++i)
        words.append(quint16(base + 100 * n + i));
    return {minute(5 * n), words};
}

QList<Stored> run(int count, int base = 0)
{
    QList<Stored> out;
    for (int n = 0; n < count; ++n)
        out.append(nth(n, base));
    return out;
}

// The record memory holding the records from address 0, unwritten (FF) to
// the end of its last page.
QByteArray memoryOf(const QList<Stored> &records, int pages)
{
    QByteArray m;
    for (const Stored &s : records)
        m += bytesOf(s);
    // Ten records are 280 bytes, so two pages end in 120 bytes of FF. The pages asked for must
    // have room for the records.
    return m + QByteArray(pages * 200 - m.size(), char(0xFF));
}

// A data text: each byte a blank and two upper-case digits.
QString dataText(const QByteArray &bytes)
{
    // Each byte takes exactly three characters, so the blank before byte n (from 0) stands at 3 *
    // n. The rows that damage a text rely on this. The quint8 cast keeps bytes from 80 up from
    // being sign-extended into longer numbers.
    QString t;
    for (char c : bytes)
        t += QStringLiteral(" %1").arg(quint8(c), 2, 16, QChar(u'0')).toUpper();
    return t;
}

// page.txt: one quoted data text a page, CR LF.
QString pageFile(const QByteArray &memory)
{
    // Pages are cut every 200 bytes wherever records lie: the eighth record starts at 196 and
    // leaves its last 24 bytes to the next line.
    QString t;
    for (qsizetype at = 0; at < memory.size(); at += 200)
        t += u'"' + dataText(memory.mid(at, 200)) + QStringLiteral("\"\r\n");
    return t;
}

// Both the expected and the read records pass through this one text form, so a missing word shows
// as -- and cannot be mistaken for a value.
QString summary(const QDateTime &at, const std::array<std::optional<quint16>, 10> &words)
{
    QString s = at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const auto &w : words)
        s += w ? QStringLiteral(" %1").arg(*w, 4, 16, QChar(u'0')) : QStringLiteral(" --");
    return s;
}

// What reading the stored records must give, worked out apart from the
// reader: FFFF is none, every other word stays as it is.
QStringList expected(const QList<Stored> &records)
{
    QStringList out;
    for (const Stored &s : records) {
        std::array<std::optional<quint16>, 10> words;
        for (int i = 0; i < 10; ++i)
            if (s.words.at(i) != 0xFFFF)
                words[size_t(i)] = s.words.at(i);
        out.append(summary(s.at, words));
    }
    return out;
}

QStringList summaries(const RecordReading &r)
{
    QStringList out;
    for (const MemoryRecord &m : r.records)
        out.append(summary(m.stamped, m.words));
    return out;
}

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which runs once per
// row. The helpers above build the input from Stored values, so what is expected never comes from
// the reader's own output.
class TstRecordReading : public QObject
{
    Q_OBJECT
private slots:
    void rawTexts_data();
    void rawTexts();
    void placesAndBreaks();
    void tallyUpToALimit();
    void words_data();
    void words();
    void times_data();
    void times();
    void hundredthsText_data();
    void hundredthsText();
};

// A row gives the raw text, the records it must yield in order, and two lists of counts.
// rawTexts() compares the lists by position, so their order must match the one it builds.
void TstRecordReading::rawTexts_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QStringList>("records");
    // gap marks, cut, incomplete, bad time, stray fields
    QTest::addColumn<QList<int>>("leftOut");
    QTest::addColumn<QList<int>>("kept"); // duplicates, same time, time back

    const QList<int> none = {0, 0, 0, 0, 0};
    const QList<int> plain = {0, 0, 0};
    const QList<Stored> ten = run(10);
    const QByteArray memory = memoryOf(ten, 2); // record 8 crosses the page boundary
    const QString pages = pageFile(memory);
    const QString text = dataText(memory);

    QTest::newRow("page.txt as written") << pages << expected(ten) << none << plain;
    QTest::newRow("the data source box") << text << expected(ten) << none << plain;
    QString moved = pages;
    // Only the second page's opening quote matches, as the first has no line end before it; that
    // quote now touches the first digit.
    moved.replace(QStringLiteral("\r\n\" "), QStringLiteral("\r\n\"")); // sed '2s/^" /"/'
    // Only page 2 ends in FF. Page 1 ends inside the eighth record, with its month 07, and keeps
    // its closing quote as it was.
    moved.replace(QStringLiteral(" FF\"\r\n"), QStringLiteral(" FF \"\r\n"));
    QTest::newRow("a quote moved") << moved << expected(ten) << none << plain;
    QString lineFeeds = pages;
    lineFeeds.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTest::newRow("page.txt with LF only") << lineFeeds << expected(ten) << none << plain;
    QString broken = text; // the blanks before bytes 70 and 30, inside records
    // The later byte is changed first: each replacement lengthens the text, and would shift every
    // position after it. Byte 70 lies in the third record, byte 30 in the second.
    broken.replace(3 * 70, 1, QStringLiteral("\n  \t"));
    broken.replace(3 * 30, 1, QStringLiteral("\r\n"));
    QTest::newRow("line breaks inside records") << broken << expected(ten) << none << plain;
    QString dump;
    // mid(1) drops the leading blank, leaving the line end as the only thing between the last byte
    // of one line and the first of the next.
    for (qsizetype at = 0; at < memory.size(); at += 16)
        dump += dataText(memory.mid(at, 16)).mid(1) + QStringLiteral("\r\n");
    QTest::newRow("CRLF every 16 bytes, no leading blank")
        << dump << expected(ten) << none << plain;
    QTest::newRow("lower-case digits") << text.toLower() << expected(ten) << none << plain;

    // The fourth record has its marker, its time and 7 of its 20 value bytes. The text simply
    // ends, so it counts as incomplete; cut is for records that run into a gap mark.
    QTest::newRow("ending mid-record")
        << dataText(memoryOf(run(3), 1).left(3 * 28) + bytesOf(nth(3)).left(15)) << expected(run(3))
        << QList<int>{0, 0, 1, 0, 0} << plain;
    QTest::newRow("ending after the time of a record")
        << dataText(bytesOf(nth(0)) + bytesOf(nth(1)).left(8)) << expected(run(1))
        << QList<int>{0, 0, 1, 0, 0} << plain;
    // 140 bytes of records leave 60 of FF, which count neither as stray fields nor as a record.
    QTest::newRow("the last record of a page, unwritten memory after it")
        << pageFile(memoryOf(run(5), 1)) << expected(run(5)) << none << plain;

    // The second copy starts earlier than the first one ends, yet time back stays 0: a duplicate
    // is dropped before times are compared.
    QTest::newRow("the same download twice")
        << pages + pages << expected(ten) << none << QList<int>{10, 0, 0};
    QTest::newRow("the same memory read again after five more records")
        << pageFile(memoryOf(run(5), 1)) + pages << expected(ten) << none << QList<int>{5, 0, 0};
    // Logger B stamps the same minutes with other readings.
    const QList<Stored> a = run(4);
    const QList<Stored> b = run(4, 7000);
    // Four of B's records share a minute with A's but differ in values, so they are kept and
    // counted as same time. Time goes back once, from A's 08:15 to B's 08:00; the repeated A
    // records are duplicates and add no second step.
    QTest::newRow("two loggers' downloads mixed")
        << pageFile(memoryOf(a, 1)) + pageFile(memoryOf(b, 1)) + pageFile(memoryOf(a, 1))
        << expected(a) + expected(b) << none << QList<int>{4, 4, 1};

    QList<Stored> missing;
    for (int i = 0; i < 10; ++i) {
        Stored s = nth(i);
        s.words[i] = 0xFFFF;
        missing.append(s);
    }
    // A record with no reading at all is still a record: its time is valid, so it must appear with
    // ten empty words.
    Stored empty = nth(10);
    empty.words = QList<quint16>(10, 0xFFFF);
    missing.append(empty);
    QTest::newRow("FFFF in each value position")
        << pageFile(memoryOf(missing, 2)) << expected(missing) << none << plain;

    // Page 2 was not read: record 8 has 4 bytes on page 1, record 15 its
    // last 20 on page 3.
    const QList<Stored> twenty = run(20);
    const QByteArray full = memoryOf(twenty, 3);
    // Records 1 to 7 end at byte 196 and records 16 to 20 start at 420, so twelve survive. Record
    // 8 counts as cut. The 20 bytes left of record 15 follow the gap without a marker and are put
    // down to the gap, not to stray fields.
    QTest::newRow("a page not read")
        << dataText(full.left(200)) + QStringLiteral(" [GAP:200+200]") + dataText(full.mid(400))
        << expected(twenty.mid(0, 7) + twenty.mid(15)) << QList<int>{1, 1, 0, 0, 0} << plain;
    // The gap covers exactly the second record, so no record is begun before it and nothing is
    // cut.
    QTest::newRow("a gap mark in page.txt, between two records")
        << dataText(bytesOf(nth(0))) + QStringLiteral("\r\n\" [GAP:28+28]\"\r\n") +
               dataText(bytesOf(nth(2)))
        << expected({nth(0), nth(2)}) << QList<int>{1, 0, 0, 0, 0} << plain;

    QByteArray badMonth = bytesOf(nth(1));
    // In a record, bytes 0 and 1 are the marker, then come year, month, day, hour, minute and
    // second at 2 to 7.
    badMonth[3] = bcd(13);
    QByteArray february = bytesOf(nth(2));
    february[3] = bcd(2);
    february[4] = bcd(30);
    QByteArray notBcd = bytesOf(nth(3));
    // Worked out as tens and units, 1A would pass for second 20; the digit itself has to be
    // refused.
    notBcd[7] = char(0x1A);
    QTest::newRow("times that are none")
        << dataText(bytesOf(nth(0)) + badMonth + february + notBcd + bytesOf(nth(4)))
        << expected({nth(0), nth(4)}) << QList<int>{0, 0, 0, 3, 0} << plain;
    // The marker and 26 of the FF bytes make a full 28, so the fault is the time, not the length.
    // The other 14 count as unwritten memory.
    QTest::newRow("a marker in unwritten memory")
        << dataText(bytesOf(nth(0)) + QByteArray("\x5B\x5D") + QByteArray(40, char(0xFF)))
        << expected({nth(0)}) << QList<int>{0, 0, 0, 1, 0} << plain;

    // Of the three bytes only 44 and 24 are stray; FF is taken as unwritten memory.
    QTest::newRow("bytes before the first marker")
        << QStringLiteral(" 44 24 FF") + dataText(bytesOf(nth(0))) << expected({nth(0)})
        << QList<int>{0, 0, 0, 0, 2} << plain;
    // Without 5B there is no marker, so all 27 remaining bytes are stray, and the next marker
    // starts a good record again.
    QTest::newRow("a record without its first marker byte")
        << dataText(bytesOf(nth(0)) + bytesOf(nth(1)).mid(1) + bytesOf(nth(2)))
        << expected({nth(0), nth(2)}) << QList<int>{0, 0, 0, 0, 27} << plain;
    QString glued = dataText(bytesOf(nth(0)) + bytesOf(nth(1)) + bytesOf(nth(2)));
    // A four-digit field is not split into two bytes. It ends the record it stands in, whose
    // remaining bytes are not counted again as stray fields.
    glued.replace(3 * 40, 1, QString()); // two bytes of record 2 in one field
    QTest::newRow("a field that is two bytes")
        << glued << expected({nth(0), nth(2)}) << QList<int>{0, 0, 1, 0, 0} << plain;
    QString crlf = dataText(bytesOf(nth(0)) + bytesOf(nth(1)) + bytesOf(nth(2)));
    // The extra field goes before byte 45, the eighteenth of the second record, and spoils that
    // record alone.
    crlf.insert(3 * 45, QStringLiteral(" 0D0A"));
    QTest::newRow("0D0A typed into a record")
        << crlf << expected({nth(0), nth(2)}) << QList<int>{0, 0, 1, 0, 0} << plain;
    // A new marker wins over an unfinished record: the 20 bytes before it are given up and the
    // second record is read whole.
    QTest::newRow("a record that another one's marker cuts short")
        << dataText(bytesOf(nth(0)).left(20) + bytesOf(nth(1))) << expected({nth(1)})
        << QList<int>{0, 0, 1, 0, 0} << plain;
    QTest::newRow("a marker split by a line end")
        << QStringLiteral(" 5B\r\n5D") + dataText(bytesOf(nth(0)).mid(2)) << expected({nth(0)})
        << none << plain;

    QTest::newRow("empty text") << QString() << QStringList() << none << plain;
    QTest::newRow("unwritten memory only")
        << pageFile(QByteArray(400, char(0xFF))) << QStringList() << none << plain;
}

void TstRecordReading::rawTexts()
{
    QFETCH(QString, raw);
    QFETCH(QStringList, records);
    QFETCH(QList<int>, leftOut);
    QFETCH(QList<int>, kept);

    const RecordReading r = readRecords(raw);
    QCOMPARE(summaries(r), records);
    const ReadingTally t = r.tally();
    QCOMPARE((QList<int>{t.gapMarks, t.cut, t.incomplete, t.badTime, t.strayFields}), leftOut);
    // Duplicates are counted by the reading itself, the other two by its tally.
    QCOMPARE((QList<int>{r.duplicates, t.sameTime, t.timeBack}), kept);
    // Only the five counts of leftOut matter here: a text with ten duplicates and nothing else has
    // left nothing out.
    QCOMPARE(t.anyLeftOut(), leftOut != QList<int>(5, 0));
    for (const MemoryRecord &m : r.records) {
        QCOMPARE(m.raw.size(), 28);
        // Decoding the kept bytes again must give the same time, so raw really is the record's own
        // 28 bytes.
        QCOMPARE(MemoryRecord::decode(m.raw)->stamped, m.stamped);
    }
}

// Each marker is a place, in the order of the text; a record read again has
// none. Something that is no record between two places breaks the run.
void TstRecordReading::placesAndBreaks()
{
    using O = RecordReading::Outcome;
    // In order: a record, ten bytes of a second up to a gap at 28 + 10 = 38, a third, the first
    // again, a stray 00, a fourth, three FF and a fifth. Six markers, but the repeated record
    // takes no place, which leaves five.
    const QString raw = dataText(bytesOf(nth(0)) + bytesOf(nth(1)).left(10)) +
                        QStringLiteral(" [GAP:38+200]") + dataText(bytesOf(nth(2))) +
                        dataText(bytesOf(nth(0))) + QStringLiteral(" 00") +
                        dataText(bytesOf(nth(3)) + QByteArray(3, char(0xFF)) + bytesOf(nth(4)));
    const RecordReading r = readRecords(raw);
    QCOMPARE(r.places.size(), 5);
    const QList<O> outcomes = {O::Taken, O::Cut, O::Taken, O::Taken, O::Taken};
    // The index into the records read, -1 where the place gave none; the numbers therefore run on
    // past the cut record.
    const QList<int> records = {0, -1, 1, 2, 3};
    // The gap and the stray 00 break the run before the third and fourth places. The three FF
    // before the last do not.
    const QList<bool> breaks = {false, false, true, true, false};
    for (int j = 0; j < 5; ++j) {
        QCOMPARE(r.places.at(j).outcome, outcomes.at(j));
        QCOMPARE(r.places.at(j).record, records.at(j));
        QCOMPARE(r.places.at(j).breakBefore(), breaks.at(j));
    }
    QCOMPARE(r.duplicates, 1);
}

// A record limit reads the first places only: what follows them does not
// count, nor what follows the last place unless the limit lies beyond it.
void TstRecordReading::tallyUpToALimit()
{
    QByteArray bad = bytesOf(nth(3));
    // Day 32 makes this no record, but its marker still takes the fourth place.
    bad[4] = bcd(32);
    const QString raw = dataText(bytesOf(nth(0)) + bytesOf(nth(1))) + QStringLiteral(" 44") +
                        dataText(bytesOf(nth(2)) + bad) + QStringLiteral(" [GAP:0+200] 17");
    const RecordReading r = readRecords(raw);
    QCOMPARE(r.places.size(), 4);
    // limit -> gap marks, stray fields, bad time; the 17 after the gap is the gap's
    const QList<std::pair<int, QList<int>>> byLimit = {
        {1, {0, 0, 0}}, {2, {0, 0, 0}}, {3, {0, 1, 0}}, {4, {0, 1, 1}},
        {5, {1, 1, 1}}, {0, {1, 1, 1}}, {-1, {1, 1, 1}}};
    // The stray 44 follows the second place, so it appears only from limit 3 on. The gap follows
    // the fourth and last place and needs limit 5; 0 and -1 mean no limit.
    for (const auto &[limit, counts] : byLimit) {
        const ReadingTally t = r.tally(limit);
        QCOMPARE((QList<int>{t.gapMarks, t.strayFields, t.badTime}), counts);
    }
}

void TstRecordReading::words_data()
{
    QTest::addColumn<quint16>("word");
    // INT_MIN can stand for none because the lowest reading is far above it, at -52992.
    QTest::addColumn<int>("hundredths"); // the reading; INT_MIN: none

    QTest::newRow("0000") << quint16(0x0000) << 0;
    QTest::newRow("09E2: 25.30") << quint16(0x09E2) << 2530;
    QTest::newRow("30FF: the highest reading") << quint16(0x30FF) << 12543;
    // The sign does not change at 8000 as in a plain 16-bit number: from 3100 up, 65536 is taken
    // off, so 12544 becomes -52992.
    QTest::newRow("3100: the lowest") << quint16(0x3100) << -52992;
    QTest::newRow("8000") << quint16(0x8000) << -32768;
    QTest::newRow("FF88: -1.20") << quint16(0xFF88) << -120;
    QTest::newRow("FFFE: -0.02") << quint16(0xFFFE) << -2;
    QTest::newRow("FFFF: no reading") << quint16(0xFFFF) << INT_MIN;
}

void TstRecordReading::words()
{
    QFETCH(quint16, word);
    QFETCH(int, hundredths);
    // The word is tried in all ten positions, so a reader that mixes up two channels or stops
    // early fails.
    for (int i = 0; i < 10; ++i) {
        Stored s = nth(1);
        s.words[i] = word;
        const auto m = MemoryRecord::decode(bytesOf(s));
        QVERIFY(m);
        for (int k = 0; k < 10; ++k) {
            const auto h = m->hundredths(k);
            if (k != i) {
                // This side uses the library's own conversion and so checks only that neighbours
                // keep their places; the conversion is pinned by the row's number below.
                QCOMPARE(h, std::optional<qint32>(signedHundredths(s.words.at(k))));
            } else if (hundredths == INT_MIN) {
                QVERIFY(!h);
                QVERIFY(!m->words[size_t(k)]);
            } else {
                QCOMPARE(h, std::optional<qint32>(hundredths));
            }
        }
        // Channels run from 0 to 9; an index past them gives no reading.
        QVERIFY(!m->hundredths(10));
    }
}

void TstRecordReading::times_data()
{
    QTest::addColumn<QByteArray>("bcd"); // six time bytes
    QTest::addColumn<QDateTime>("at");   // invalid: none

    // A default QDateTime is invalid, which is also what stampedTime() must return for bytes that
    // are no time.
    const QDateTime none;
    QTest::newRow("earliest") << QByteArray::fromHex("000101000000")
                              << QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    QTest::newRow("latest") << QByteArray::fromHex("991231235959")
                            << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59), Qt::UTC);
    QTest::newRow("29 February 2016") << QByteArray::fromHex("160229080500")
                                      << QDateTime(QDate(2016, 2, 29), QTime(8, 5), Qt::UTC);
    QTest::newRow("29 February 2015") << QByteArray::fromHex("150229080500") << none;
    QTest::newRow("30 February") << QByteArray::fromHex("150230080500") << none;
    QTest::newRow("31 April") << QByteArray::fromHex("150431080500") << none;
    QTest::newRow("month 00") << QByteArray::fromHex("150030084424") << none;
    QTest::newRow("month 13") << QByteArray::fromHex("151330084424") << none;
    QTest::newRow("day 00") << QByteArray::fromHex("150700084424") << none;
    QTest::newRow("hour 24") << QByteArray::fromHex("150730244424") << none;
    QTest::newRow("minute 60") << QByteArray::fromHex("150730086024") << none;
    QTest::newRow("second 60") << QByteArray::fromHex("150730084460") << none;
    // Tens and units alone would make 0A second 10, a valid time, so each digit has to be checked.
    QTest::newRow("0A is no BCD") << QByteArray::fromHex("15073008440A") << none;
    QTest::newRow("unwritten") << QByteArray::fromHex("FFFFFFFFFFFF") << none;
}

void TstRecordReading::times()
{
    QFETCH(QByteArray, bcd);
    QFETCH(QDateTime, at);
    QCOMPARE(stampedTime(bcd), at);
    // The fetched bcd hides the helper function of that name. Marker, time and 20 value bytes make
    // the full 28, so only the time decides whether this decodes.
    QByteArray record = QByteArray("\x5B\x5D") + bcd + QByteArray(20, char(0x11));
    QCOMPARE(MemoryRecord::decode(record).has_value(), at.isValid());
    QVERIFY(!MemoryRecord::decode(record.left(27)));
    // In the rows with a valid time, the wrong second marker byte alone must be enough to refuse
    // the record.
    record[1] = char(0x5C);
    QVERIFY(!MemoryRecord::decode(record));
}

void TstRecordReading::hundredthsText_data()
{
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<QString>("text");
    QTest::newRow("5.30") << 530 << QStringLiteral("05.30");
    QTest::newRow("-1.20") << -120 << QStringLiteral("-01.20");
    // The whole part of -2 / 100 is 0 and carries no sign, so the minus has to be written
    // separately.
    QTest::newRow("-0.02") << -2 << QStringLiteral("-00.02");
    QTest::newRow("0") << 0 << QStringLiteral("00.00");
    QTest::newRow("125.43") << 12543 << QStringLiteral("125.43");
    QTest::newRow("-529.92") << -52992 << QStringLiteral("-529.92");
    // The text form is not bound to the range of readings, whose highest is 125.43.
    QTest::newRow("655.34") << 65534 << QStringLiteral("655.34");
}

void TstRecordReading::hundredthsText()
{
    QFETCH(int, hundredths);
    QFETCH(QString, text);
    // The qualified name is needed: inside the class, the slot of the same name hides the function
    // under test.
    QCOMPARE(tq::records::hundredthsText(hundredths), text);
}

// No application object is created; these tests work on strings and values and need no event loop.
QTEST_APPLESS_MAIN(TstRecordReading)
#include "tst_recordreading.moc"
