#pragma once

#include "report/ReportData.h"

#include "core/analysis/RecordCurves.h"
#include "core/analysis/RecordStatistics.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a report says about its records, computed from the model alone, with
// no painting: the figures per value, the violation events, the verdict.
namespace tq::report {

// The figures of one value. statistics are those of the window's table and
// `stats`, but for its mean kinetic temperature, computed with the report's
// ΔH (meanKinetic below).
struct ValueFacts {
    QString heading;
    bool temperature = false;
    ValueLimits limits;
    SeriesStatistics statistics;
    std::optional<double> meanKinetic;
    // Violation events: runs of readings below the lower limit, and above the
    // upper one.
    int eventsBelow = 0;
    int eventsAbove = 0;
    QDateTime firstCrossing; // the first reading outside; invalid when none

    int events() const { return eventsBelow + eventsAbove; }
    bool hasLimits() const { return limits.lower.has_value() || limits.upper.has_value(); }
};

enum class Verdict {
    Passed,   // 合格: every value with limits stayed within them
    Exceeded, // 超限: some value left its limits
    NoLimits, // no value has a limit: nothing to judge
};

struct ReportFacts {
    int records = 0;
    QDateTime first;
    QDateTime last;
    qint64 usualInterval = 0; // seconds; 0 when no two records follow each other
    QList<ValueFacts> values;
    Verdict verdict = Verdict::NoLimits;
    QStringList exceeded;   // the headings of the values that left their limits
    QStringList noReadings; // the headings of the values without a single reading
    QString fingerprint;    // SHA-256 of the records' canonical text, lowercase hex
};

// Where two records do not follow each other, one flag per record (the
// first is false): the caller said so (breakBefore), the time goes back, or
// the step is longer than one and a half usual intervals (a pause in
// recording, a record missing). The curves break there and a violation
// event ends there; a missing reading alone ends neither.
QList<bool> recordGaps(const ReportData &data, qint64 usualInterval);

// The records as the core's curves, so that its statistics apply unchanged:
// the caller's breaks, one series per value.
RecordCurves curvesOf(const ReportData &data);

// The mean kinetic temperature of ℃ readings for an activation energy in
// kJ/mol, with R = 8.3144 J/(mol·K) as the usual ΔH of 83.144 kJ/mol takes it
// (ΔH/R = 10000 K); nothing where the core's function gives nothing.
std::optional<double> meanKineticTemperature(const QList<double> &celsius, double activationEnergy);

// Everything above for the whole report.
ReportFacts reportFacts(const ReportData &data);

} // namespace tq::report
