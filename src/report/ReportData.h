#pragma once

#include "core/analysis/RecordStatistics.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

// What a report is painted from: plain values that the window, the history
// and the command line fill in alike. The report computes everything else
// (statistics, events, verdict, fingerprint) from them.
namespace tq::report {

// A reading the logger did not give: a gap, never a number.
inline constexpr double kNoReading = std::numeric_limits<double>::quiet_NaN();

// The activation energy of the mean kinetic temperature, in kJ/mol.
inline constexpr double kDefaultActivationEnergy = 83.144;

// One value of every record.
struct ReportSeries {
    QString heading;          // "1#温度", "1#湿度" …
    bool temperature = false; // ℃ when true, %RH otherwise
    QList<double> readings;   // one per record, kNoReading where there is none
    ValueLimits limits;       // either may be absent; a reading equal to one is inside
};

// An alarm as the history keeps it.
struct AlarmEvent {
    QString value; // the heading of the value it concerns
    QString what;  // "高于上限", "通讯中断" …
    QDateTime start;
    QDateTime end; // invalid while it lasts
    std::optional<double> extreme;
    QString acknowledgedBy; // empty when nobody acknowledged it
    QDateTime acknowledgedAt;
    QString comment;
};

// Where the records came from: the caller's words, and for the history the
// newest batch of its chain that holds one of the records, with its hash:
// the chain up to that batch covers them all.
struct ReportSource {
    QString description; // "page.txt", "历史数据 history.sqlite" …
    std::optional<qint64> batch;
    QString batchHash;
};

struct ReportData {
    QString title = QStringLiteral("温湿度记录报告");

    QString loggerName;
    std::optional<int> address;
    QString port;

    QString program; // "tq8860m"
    QString version;
    QDateTime generatedAt; // shown with its offset from UTC
    QString generatedBy;

    // The records in their order: the logger's own time of each (shown as it
    // is), and where the caller knows that something between two records is
    // missing (a record left out, a block not read, the clock set back).
    // breakBefore is empty or has one flag per record.
    QList<QDateTime> times;
    QList<bool> breakBefore;
    QList<ReportSeries> series;

    // The alarm events of the range; the section is left out when there are
    // none to tell (a report of a download knows of no alarms).
    std::optional<QList<AlarmEvent>> alarmEvents;

    bool includeRecords = false;
    double activationEnergy = kDefaultActivationEnergy; // ΔH for the MKT, kJ/mol

    ReportSource source;
    // What the caller wants said about the records, one line each (records
    // left out of a download, conflicts in the history).
    QStringList remarks;

    int records() const { return int(times.size()); }
};

} // namespace tq::report
