// The downloaded raw text read into curves and summed up, as "显示曲线"
// does: V from the first byte, limits from the next two (none for 0x80).
#include "FuzzInput.h"

#include "core/analysis/RecordCurves.h"
#include "core/analysis/RecordStatistics.h"

#include <algorithm>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int v = int(int8_t(data[0]));
    const auto limit = [](uint8_t b) {
        return b == 0x80 ? std::nullopt : std::optional<double>(int8_t(b));
    };
    tq::ValueLimits limits{limit(data[1]), limit(data[2])};
    if (limits.lower && limits.upper && *limits.lower > *limits.upper)
        std::swap(limits.lower, limits.upper);
    const tq::RecordCurves curves = tq::readCurves(fuzzText(data + 3, size - 3), v);
    const int records = curves.records();
    FUZZ_CHECK(curves.pieces.size() == records && curves.breakBefore.size() == records);
    FUZZ_CHECK(records == 0 || !curves.breakBefore.first());
    for (int r = 1; r < records; ++r)
        FUZZ_CHECK(curves.breakBefore.at(r) || curves.times.at(r - 1) <= curves.times.at(r));
    FUZZ_CHECK(tq::usualInterval(curves) >= 0);
    for (int s = 0; s < curves.series.size(); ++s) {
        FUZZ_CHECK(curves.series.at(s).values.size() == records);
        FUZZ_CHECK(curves.series.at(s).index < qMax(v, 0));
        const tq::SeriesStatistics st = tq::seriesStatistics(curves, s, limits);
        FUZZ_CHECK(st.count <= records);
        FUZZ_CHECK(st.secondsBelow >= 0 && st.secondsAbove >= 0);
        if (st.count == 0)
            continue;
        FUZZ_CHECK(st.minimum <= st.mean + 1e-9 && st.mean <= st.maximum + 1e-9);
        if (!st.meanKinetic)
            continue;
        // A mean of the readings: between the extremes.
        const double slack = 1e-6 + 1e-9 * std::max(std::abs(st.minimum), std::abs(st.maximum));
        FUZZ_CHECK(*st.meanKinetic >= st.minimum - slack && *st.meanKinetic <= st.maximum + slack);
        // It weighs warm readings more, so it is never below the mean, as
        // long as exp(-ΔH/RT) is convex: below ΔH/2R (5000 K). A damaged text
        // can give readings far above that.
        if (st.maximum + tq::kZeroCelsiusKelvin < tq::kActivationKelvin / 2)
            FUZZ_CHECK(*st.meanKinetic >= st.mean - slack);
    }
    return 0;
}
