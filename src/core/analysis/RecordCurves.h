#pragma once

#include "core/records/RecordReading.h"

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
    // has no reading (the logger stored FFFF).
    QList<double> values;
};

// The records of a downloaded data text, read as "处理数据" reads them (the
// same places, the same values, the same record limit), with the time the
// logger stamped on each, ready to be drawn and summed up.
struct RecordCurves {
    // The records drawn, in the order of their pieces.
    QList<QDateTime> times; // the record's own date and time, as UTC (no daylight saving)
    QList<int> pieces;      // the place j, as "@j" in the processed lines
    // Whether every curve breaks before this record: something that was not
    // drawn lies between it and the record before (a record left out, a block
    // of the memory not read), or its time goes back (the clock was set back).
    QList<bool> breakBefore;
    QList<CurveSeries> series; // the values a record gives for V

    // What lay in the text and is not drawn, over the places read.
    records::ReadingTally tally;

    int records() const { return int(times.size()); }
};

// Reads raw as processing does: places 1..N, but not beyond the record limit
// when it is above 0; every record taken is drawn.
RecordCurves readCurves(const QString &raw, int valuesPerRecord, double recordLimit = 0);

} // namespace tq
