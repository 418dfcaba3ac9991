#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace tq {

// One value of every record as a curve: value index i of each record, named
// as the export's column heading.
struct CurveSeries {
    int index = 0;            // the value index i
    QString heading;          // "1#温度", "1#湿度" …
    bool temperature = false; // even indices are temperatures (℃), odd ones humidities (%RH)
    // One per record of the curves, in the same order. NaN where the record
    // has no reading: the logger's mark for none (the word 0xFFFF, which
    // processing shows as -00.01), or a record that ends before index i.
    QList<double> values;
};

// The records of a downloaded data text, read as "处理数据" reads them (the
// same pieces, the same values, the same record limit), with a time of day
// for each, ready to be drawn and summed up.
struct RecordCurves {
    // The records drawn, in the order of their pieces.
    QList<QDateTime> times; // the record's own date and time, as UTC (no daylight saving)
    QList<int> pieces;      // the piece number j, as "@j" in the processed lines
    // Whether every curve breaks before this record: something that was not
    // drawn lies between it and the record before (a record left out, a block
    // of the memory not read), or its time goes back (the clock was set back).
    QList<bool> breakBefore;
    QList<CurveSeries> series; // indices 0 .. V-1 that some record gives

    // What lay in the text and is not drawn.
    int gapMarks = 0;   // blocks of the memory the download could not read
    int cut = 0;        // records such a block cuts
    int badTime = 0;    // records whose time bytes are no date and time
    int noSuchDate = 0; // records whose date does not exist (30 February)

    int records() const { return int(times.size()); }
};

// The word 0xFFFF: the logger stores it for a channel without a reading.
bool isMissingReading(float processedValue);

// Reads raw as processing does: pieces 1..N, but not beyond the record
// limit when it is above 0, each piece taken or refused by the same rules;
// every piece taken gives one record unless its date does not exist.
RecordCurves readCurves(const QString &raw, int valuesPerRecord, double recordLimit = 0);

} // namespace tq
