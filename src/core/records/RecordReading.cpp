/*
 * Turns raw download text into decoded records plus an account of what could not be used. fieldsOf
 * cuts the text into bytes, gap marks and other fields; readRecords walks them once, gathers 28
 * bytes from each marker it meets, and leaves a place for it unless the record is a repeat. Stray
 * fields and gaps met on the way wait in two counters until the next place takes them. tally adds
 * the places up afterwards, so a limit can be applied without reading the text again.
 */
#include "core/records/RecordReading.h"

#include "core/records/RecordText.h"

#include <QSet>
#include <vector>

namespace tq::records {

namespace {

constexpr quint8 kMarkerFirst = 0x5B;
constexpr quint8 kMarkerSecond = 0x5D;
constexpr quint8 kUnwritten = 0xFF;

struct Field {
    enum Kind : quint8 { Byte, Gap, Other };
    Kind kind;
    quint8 byte;
};

bool separates(QChar c)
{
    return c == u'"' || c.isSpace();
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Only exactly two hex digits make a byte: 5B gives 5 << 4 | 11 = 0x5B, while 5B5D without a
// separator is one field of kind Other.
Field fieldOf(QStringView text)
{
    if (text.size() == 2) {
        const int high = hexDigit(text.at(0));
        const int low = hexDigit(text.at(1));
        if (high >= 0 && low >= 0)
            return {Field::Byte, quint8(high << 4 | low)};
    }
    return {isGapField(text) ? Field::Gap : Field::Other, 0};
}

std::vector<Field> fieldsOf(QStringView raw)
{
    std::vector<Field> fields;
    fields.reserve(size_t(raw.size() / 3 + 1));
    qsizetype start = -1;
    // Runs one step past the end, so that a last field with no separator behind it is still
    // closed.
    for (qsizetype i = 0; i <= raw.size(); ++i) {
        const bool end = i == raw.size() || separates(raw.at(i));
        if (!end) {
            if (start < 0)
                start = i;
            continue;
        }
        if (start >= 0)
            fields.push_back(fieldOf(raw.mid(start, i - start)));
        start = -1;
    }
    return fields;
}

bool isByte(const std::vector<Field> &f, size_t k, quint8 value)
{
    return k < f.size() && f[k].kind == Field::Byte && f[k].byte == value;
}

bool markerAt(const std::vector<Field> &f, size_t k)
{
    return isByte(f, k, kMarkerFirst) && isByte(f, k + 1, kMarkerSecond);
}

} // namespace

// The limit counts places, so broken records use it up as well as taken ones, while repeated
// records do not.
ReadingTally RecordReading::tally(qint64 limit) const
{
    ReadingTally t;
    const bool beyond = limit <= 0 || limit > places.size();
    const qsizetype n = beyond ? places.size() : qsizetype(limit);
    for (qsizetype j = 0; j < n; ++j) {
        const Place &p = places.at(j);
        t.strayFields += p.strayBefore;
        t.gapMarks += p.gapsBefore;
        switch (p.outcome) {
        case Outcome::Taken:
            break;
        case Outcome::Cut:
            ++t.cut;
            break;
        case Outcome::Incomplete:
            ++t.incomplete;
            break;
        case Outcome::BadTime:
            ++t.badTime;
            break;
        }
        t.sameTime += p.sameTime ? 1 : 0;
        t.timeBack += p.timeBack ? 1 : 0;
    }
    if (beyond) {
        t.strayFields += strayAfter;
        t.gapMarks += gapsAfter;
    }
    return t;
}

RecordReading readRecords(QStringView raw)
{
    const std::vector<Field> f = fieldsOf(raw);
    RecordReading reading;
    QSet<QByteArray> seen;
    QSet<QDateTime> times; // of the records taken
    int stray = 0;
    int gaps = 0;
    // After a broken record (or a gap), the bytes up to the next marker are
    // the rest of what could not be read, not fields of their own.
    bool swallowing = false;

    const auto addPlace = [&](RecordReading::Outcome outcome) -> RecordReading::Place & {
        RecordReading::Place p;
        p.outcome = outcome;
        p.strayBefore = stray;
        p.gapsBefore = gaps;
        stray = 0;
        gaps = 0;
        reading.places.append(p);
        return reading.places.last();
    };

    size_t k = 0;
    while (k < f.size()) {
        if (!markerAt(f, k)) {
            if (f[k].kind == Field::Gap) {
                ++gaps;
                swallowing = true;
            } else if (!swallowing && (f[k].kind == Field::Other || f[k].byte != kUnwritten)) {
                ++stray;
            }
            ++k;
            continue;
        }

        swallowing = false;
        QByteArray bytes;
        bytes.reserve(kRecordBytes);
        bytes.append(char(kMarkerFirst)).append(char(kMarkerSecond));
        size_t at = k + 2;
        std::optional<RecordReading::Outcome> broken;
        for (; bytes.size() < kRecordBytes; ++at) {
            if (at >= f.size()) {
                broken = RecordReading::Outcome::Incomplete;
                break;
            }
            // at stays on the gap, so the outer loop meets it next and counts it for the following
            // place or for gapsAfter.
            if (f[at].kind == Field::Gap) {
                broken = RecordReading::Outcome::Cut;
                swallowing = true;
                break;
            }
            if (f[at].kind == Field::Other) {
                broken = RecordReading::Outcome::Incomplete;
                swallowing = true;
                break;
            }
            // Another record starts among this one's bytes: a reading of
            // about -420 would be needed to give these two bytes.
            if (at + 1 < k + kRecordBytes && markerAt(f, at)) {
                // at stays on the new marker, which the outer loop then reads as the start of a
                // record of its own.
                broken = RecordReading::Outcome::Incomplete;
                break;
            }
            bytes.append(char(f[at].byte));
        }
        if (broken) {
            addPlace(*broken);
            k = at;
            continue;
        }
        k = at;
        if (seen.contains(bytes)) {
            // k is already past the record, and stray and gaps are not reset, so what lay before
            // the repeat is booked on the next place.
            ++reading.duplicates;
            continue;
        }
        // Entered before decoding, so a repeat of a record with a bad time counts as a duplicate
        // and not as a second BadTime.
        seen.insert(bytes);
        auto record = MemoryRecord::decode(bytes);
        if (!record) {
            addPlace(RecordReading::Outcome::BadTime);
            continue;
        }
        RecordReading::Place &place = addPlace(RecordReading::Outcome::Taken);
        place.record = int(reading.records.size());
        // Both flags are set before this record joins times and records, or it would be compared
        // with itself. timeBack looks only at the record taken last: 10:00, 09:00, 09:30 gives one
        // step back.
        place.sameTime = times.contains(record->stamped);
        place.timeBack =
            !reading.records.isEmpty() && record->stamped < reading.records.constLast().stamped;
        times.insert(record->stamped);
        reading.records.append(std::move(*record));
    }
    reading.strayAfter = stray;
    reading.gapsAfter = gaps;
    return reading;
}

// A text of blanks or quotes alone is not empty here and gives a reading without records.
std::optional<RecordReading> readDataText(QStringView raw)
{
    if (raw.isEmpty())
        return std::nullopt;
    return readRecords(raw);
}

} // namespace tq::records
