#pragma once

#include "report/ReportData.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

// Reports made of known records, for the tests and the benchmark.
namespace fixture {

inline QDateTime at(int minutes)
{
    return QDateTime(QDate(2015, 7, 30), QTime(8, 0), Qt::UTC).addSecs(minutes * 60);
}

inline tq::report::ReportData header()
{
    tq::report::ReportData d;
    d.loggerName = QStringLiteral("冷库 1 号");
    d.address = 1;
    d.port = QStringLiteral("COM3");
    d.program = QStringLiteral("tq8860m");
    d.version = QStringLiteral("1.0");
    d.generatedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone(8 * 3600));
    d.generatedBy = QStringLiteral("demo");
    d.source.description = QStringLiteral("page.txt");
    return d;
}

// Twelve records five minutes apart: a temperature within 2 … 8 ℃ but for a
// run above and a reading below, one missing reading; a humidity above its
// upper limit of 80 %RH once.
inline tq::report::ReportData twelveRecords()
{
    tq::report::ReportData d = header();
    for (int r = 0; r < 12; ++r)
        d.times.append(at(5 * r));
    d.series = {{QStringLiteral("1#温度"),
                 true,
                 {4.0, 5.5, 8.6, 9.2, 7.9, tq::report::kNoReading, 6.0, 2.5, 1.8, 3.0, 5.0, 6.5},
                 {2.0, 8.0}},
                {QStringLiteral("1#湿度"),
                 false,
                 {55, 60, 65, 70, 75, 80, 85, 70, 60, 50, 45, 40},
                 {std::nullopt, 80.0}}};
    return d;
}

// n records of ten values (or as many as given) every `step` seconds on
// slow waves, the fifth channel without a sensor, as a full logger memory
// holds them.
inline tq::report::ReportData waves(int n, int step, int values = 10)
{
    tq::report::ReportData d = header();
    d.times.reserve(n);
    for (int r = 0; r < n; ++r)
        d.times.append(at(0).addSecs(qint64(r) * step));
    for (int i = 0; i < values; ++i) {
        const bool temperature = i % 2 == 0;
        tq::report::ReportSeries s;
        s.heading = QStringLiteral("%1#%2").arg(i / 2 + 1).arg(temperature ? u"温度" : u"湿度");
        s.temperature = temperature;
        s.limits = temperature ? tq::ValueLimits{2.0, 8.0} : tq::ValueLimits{30.0, 75.0};
        s.readings.reserve(n);
        for (int r = 0; r < n; ++r) {
            const double wave = std::sin(r / 40.0 + i);
            s.readings.append(i / 2 == 4    ? tq::report::kNoReading
                              : temperature ? std::round((5 + i / 2.0 + 3.5 * wave) * 100) / 100
                                            : std::round((55 + 15 * wave) * 100) / 100);
        }
        d.series.append(std::move(s));
    }
    return d;
}

} // namespace fixture
