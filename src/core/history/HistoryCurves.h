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

// The same curves gathered one reading at a time, as the store hands them
// on, so that the readings themselves are never held.
class HistoryCurvesBuilder
{
public:
    // expected: how many readings are likely to come (room is made for them).
    explicit HistoryCurvesBuilder(int valuesPerRecord, qsizetype expected = 0);
    void add(const Reading &reading);
    // The curves of the readings added; the builder is empty afterwards.
    RecordCurves take();

private:
    RecordCurves m_curves;
    QList<QList<double>> m_columns;
};

// What the readings cover (RangeCount), counted one by one.
RangeCount countReadings(const QList<Reading> &readings);

} // namespace tq::history
