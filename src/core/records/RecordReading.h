#pragma once

#include "core/records/MemoryRecord.h"

#include <QList>
#include <QStringView>
#include <optional>

namespace tq::records {

// What a raw text held besides its records, over the places read.
struct ReadingTally {
    // Left out.
    int gapMarks = 0;    // blocks of the memory the download could not read
    int cut = 0;         // records a gap mark cuts
    int incomplete = 0;  // records without all their bytes: the text ends, or a field that is
                         // no byte or the marker of another record comes first
    int badTime = 0;     // records whose time bytes are no date and time that exists
    int strayFields = 0; // fields outside every record, other than unwritten memory (FF)
    // Kept, but worth a word: the text may hold more than one logger.
    int sameTime = 0; // records stamped with the time of an earlier, different record
    int timeBack = 0; // records stamped earlier than the record before them

    int recordsLeftOut() const { return cut + incomplete + badTime; }
    bool anyLeftOut() const { return gapMarks > 0 || recordsLeftOut() > 0 || strayFields > 0; }
    bool anyMixed() const { return sameTime > 0 || timeBack > 0; }
};

// A raw data text read as the records it holds: page.txt (quoted lines), a
// text as the 数据源 box holds it, CRLF or LF, with gap marks. The quotes, the
// blanks and the line breaks only separate bytes, so where they stand never
// changes which bytes form a record. A record is its marker 5B 5D and the 26
// bytes after it; it is taken only whole, with a time that exists, and never
// with bytes across a gap mark, a field that is no byte or another marker.
struct RecordReading {
    enum class Outcome { Taken, Cut, Incomplete, BadTime };

    // Each marker found, once: the record a place holds, or why it gives
    // none. A record read again (the same 28 bytes: page.txt keeps every
    // download) has no place of its own.
    struct Place {
        Outcome outcome = Outcome::Taken;
        int record = -1; // index in records when taken
        // Between the place before and this one.
        int strayBefore = 0;
        int gapsBefore = 0;
        bool sameTime = false;
        bool timeBack = false;
        // Something that is no record lies between this place and the one
        // before: the two were not next to each other in the memory.
        bool breakBefore() const { return strayBefore > 0 || gapsBefore > 0; }
    };

    QList<MemoryRecord> records; // in the order of their places
    QList<Place> places;
    int strayAfter = 0; // after the last place
    int gapsAfter = 0;
    int duplicates = 0; // records read more than once, kept once

    // The tally of places 1..limit, as a record limit (the logger's record
    // count) bounds them; all of them for a limit of 0 or less. What follows
    // the last place counts only when the limit lies beyond it: past the
    // logger's last record the memory holds no records.
    ReadingTally tally(qint64 limit = 0) const;
};

RecordReading readRecords(QStringView raw);
// The same, and nothing for an empty text: no data at all, which is not the
// same as a text that holds no record.
std::optional<RecordReading> readDataText(QStringView raw);

} // namespace tq::records
