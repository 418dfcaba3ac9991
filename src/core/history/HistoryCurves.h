#pragma once

#include "core/analysis/RecordCurves.h"
#include "core/history/HistoryTypes.h"

#include <QList>

namespace tq::history {

// Readings of the history as the window 温湿度曲线 draws and sums them up:
// one record per reading in the order given, with the values a record gives
// for V (the module settings). A reading without a value (FFFF, no reply)
// is a gap in its curve, and a time that goes back breaks every curve.
RecordCurves historyCurves(const QList<Reading> &readings, int valuesPerRecord);

// What the readings cover: those with a reply, the live reads that got
// none, and the calendar days with at least one reading.
struct RangeCount {
    qint64 readings = 0;
    qint64 noReply = 0;
    qint64 days = 0;
};
RangeCount countReadings(const QList<Reading> &readings);

} // namespace tq::history
