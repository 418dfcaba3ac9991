/*
 * Computes what a report states about its records, from the time range to the verdict. reportFacts
 * leads: the usual interval decides where recordGaps sees a gap, the gaps decide where countEvents
 * ends a run, and the event counts decide the verdict. Readings are reached with at(), so the data
 * must have passed whyNoReport first. The fingerprint is computed on a second thread that reads
 * the same data, which must not change until reportFacts returns.
 */
#include "report/ReportFacts.h"

#include "report/RecordFingerprint.h"

#include <cmath>
#include <future>

namespace tq::report {

namespace {

// A step up to this many usual intervals is the logger recording as usual.
constexpr double kLongestUsualStep = 1.5;

bool isReading(double v)
{
    return !std::isnan(v);
}

// Counts the runs of readings outside each limit and finds the first one.
// A missing reading leaves a run as it is; a gap in the records ends it.
void countEvents(const ReportData &data, const ReportSeries &series, const QList<bool> &gaps,
                 ValueFacts *facts)
{
    enum class Side { Inside, Below, Above };
    // The side of the last reading, so that an event is counted on entering a side and not for
    // each reading there. With an upper limit of 30, the readings 31, 32, missing, 33 are one
    // event, while 31, gap, 31 are two. A jump from below straight to above starts a new event.
    Side run = Side::Inside;
    for (int r = 0; r < data.records(); ++r) {
        if (gaps.at(r))
            run = Side::Inside;
        const double v = series.readings.at(r);
        if (!isReading(v))
            continue;
        Side side = Side::Inside;
        if (series.limits.lower && v < *series.limits.lower)
            side = Side::Below;
        else if (series.limits.upper && v > *series.limits.upper)
            side = Side::Above;
        if (side != Side::Inside && side != run) {
            (side == Side::Below ? facts->eventsBelow : facts->eventsAbove) += 1;
            // Shared by both limits: whichever is crossed first sets the time, and later events
            // leave it alone.
            if (!facts->firstCrossing.isValid())
                facts->firstCrossing = data.times.at(r);
        }
        run = side;
    }
}

} // namespace

QList<bool> recordGaps(const ReportData &data, qint64 usualInterval)
{
    QList<bool> gaps(data.records(), false);
    for (int r = 1; r < data.records(); ++r) {
        const qint64 step = data.times.at(r - 1).secsTo(data.times.at(r));
        // With a usual interval of 60 s, a step of 90 s still counts as usual and 91 s is a gap.
        // Two records with the same time are no gap, a clock going back is one. When the interval
        // is not above 0, only the caller's flags and backward steps count.
        gaps[r] = data.breakBefore.value(r, false) || step < 0 ||
                  (usualInterval > 0 && double(step) > kLongestUsualStep * double(usualInterval));
    }
    return gaps;
}

RecordCurves curvesOf(const ReportData &data)
{
    RecordCurves curves;
    curves.times = data.times;
    curves.breakBefore = data.breakBefore;
    // The caller may give no flags at all; this makes it one per record, filled up with false. The
    // first is then cleared, since no record comes before it.
    curves.breakBefore.resize(data.records(), false);
    if (!curves.breakBefore.isEmpty())
        curves.breakBefore[0] = false;
    curves.pieces.reserve(data.records());
    for (int r = 0; r < data.records(); ++r)
        curves.pieces.append(r + 1);
    for (int s = 0; s < data.series.size(); ++s) {
        const ReportSeries &from = data.series.at(s);
        CurveSeries series;
        // The series keep their order, so s means the same value here and in data.series;
        // reportFacts relies on this when it asks for statistics by position.
        series.index = s;
        series.heading = from.heading;
        series.temperature = from.temperature;
        series.values = from.readings;
        curves.series.append(std::move(series));
    }
    return curves;
}

std::optional<double> meanKineticTemperature(const QList<double> &celsius, double activationEnergy)
{
    // The core computes with ΔH/R = 10000 K. exp(-a/T) = exp(-10000/T') for
    // T' = T·10000/a, so the core's function on the scaled temperatures gives
    // the MKT for a in the scaled kelvin.
    const double scale = activationEnergy / kDefaultActivationEnergy;
    // The default divided by itself is exactly 1, and the direct call spares the readings the
    // rounding of scaling there and back.
    if (scale == 1.0)
        return tq::meanKineticTemperature(celsius);
    QList<double> scaled;
    scaled.reserve(celsius.size());
    // With ΔH at twice the default, 25 ℃ or 298.15 K is handed on as 149.075 K, that is -124.075
    // ℃; the result is doubled again in kelvin.
    for (double c : celsius)
        scaled.append((c + kZeroCelsiusKelvin) / scale - kZeroCelsiusKelvin);
    const auto mkt = tq::meanKineticTemperature(scaled);
    if (!mkt)
        return std::nullopt;
    return (*mkt + kZeroCelsiusKelvin) * scale - kZeroCelsiusKelvin;
}

ReportFacts reportFacts(const ReportData &data)
{
    // Hashing a year of records takes as long as everything else here: it
    // runs beside it.
    auto fingerprint = std::async(std::launch::async, [&data] { return recordFingerprint(data); });
    ReportFacts facts;
    facts.records = data.records();
    if (facts.records > 0) {
        facts.first = data.times.constFirst();
        facts.last = data.times.constLast();
    }
    const RecordCurves curves = curvesOf(data);
    facts.usualInterval = usualInterval(curves);
    const QList<bool> gaps = recordGaps(data, facts.usualInterval);

    bool anyLimits = false;
    for (int s = 0; s < data.series.size(); ++s) {
        const ReportSeries &series = data.series.at(s);
        ValueFacts v;
        v.heading = series.heading;
        v.temperature = series.temperature;
        v.limits = series.limits;
        v.statistics = seriesStatistics(curves, s, series.limits);
        if (series.temperature) {
            QList<double> readings;
            readings.reserve(v.statistics.count);
            // Missing readings are NaN and are dropped, so the mean is taken over actual
            // temperatures only.
            for (double r : series.readings)
                if (isReading(r))
                    readings.append(r);
            v.meanKinetic = meanKineticTemperature(readings, data.activationEnergy);
        }
        // Must come before events() is asked below, which depends on the counts made here.
        countEvents(data, series, gaps, &v);

        anyLimits = anyLimits || v.hasLimits();
        if (v.events() > 0)
            facts.exceeded.append(v.heading);
        if (v.statistics.count == 0)
            facts.noReadings.append(v.heading);
        facts.values.append(std::move(v));
    }
    // One event in any value decides the verdict. Without events, a pass needs at least one limit
    // to have been set; otherwise there was nothing to judge against.
    if (!facts.exceeded.isEmpty())
        facts.verdict = Verdict::Exceeded;
    else
        facts.verdict = anyLimits ? Verdict::Passed : Verdict::NoLimits;
    // Waits for the hash to finish; an exception thrown on that thread comes out here.
    facts.fingerprint = fingerprint.get();
    return facts;
}

} // namespace tq::report
