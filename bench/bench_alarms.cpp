// What watching the live values costs: the alarm evaluation of one reading
// of ten values, on values that now and then cross their limits, and on a
// station left alone with thousands of unacknowledged alarms; each reading
// also asks what the ten panels, the panel row and the sound should do, as
// the window does.
#include "core/alarms/AlarmEvaluator.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using namespace tq::alarms;

constexpr int kReadings = 100000;
// What the panels would show, kept so that asking is not optimised away.
volatile int g_shown = 0;
constexpr int kRuns = 5;

AlarmSettings limits()
{
    AlarmSettings s;
    for (int i = 0; i < kValueCount; ++i) {
        const bool temperature = i % 2 == 0;
        s.set(i, temperature ? ValueLimits{2, 8, 2} : ValueLimits{30, 70, 2});
    }
    return s;
}

// Slow waves through the limits, two readings of ten missing in 5#湿度.
Reading reading(int n)
{
    Reading r{};
    for (int i = 0; i < kValueCount; ++i) {
        const double wave = std::sin(n / (50.0 + 7 * i));
        const double v = i % 2 == 0 ? 5 + 3.5 * wave : 50 + 22 * wave;
        r[i] = std::round(v * 100) / 100;
    }
    if (n % 10 < 2)
        r[9].reset();
    return r;
}

struct Run {
    double usPerReading = 0;
    qsizetype events = 0;
    qsizetype waiting = 0; // alarms running or unacknowledged at the end
};

// kReadings readings a second apart; with acknowledge, each alarm is
// acknowledged as soon as it starts.
Run evaluate(AlarmEvaluator ev, const std::vector<Reading> &readings, bool acknowledge)
{
    const QDateTime t0(QDate(2024, 5, 1), QTime(0, 0), QTimeZone(8 * 3600));
    Run run;
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < kReadings; ++n) {
        const QDateTime t = t0.addSecs(n);
        QList<AlarmEvent> events = ev.addCycle(t, CycleResult::Reply);
        events += ev.addReading(t, readings[n]);
        run.events += events.size();
        if (acknowledge) {
            for (const AlarmEvent &e : events) {
                if (e.type == EventType::Start)
                    ev.acknowledge(e.alarm.id, {QStringLiteral("li"), t, QString()});
            }
        }
        for (int i = 0; i < kValueCount; ++i)
            g_shown = int(ev.panel(i));
        g_shown = int(ev.commPanel()) + int(ev.unacknowledged());
    }
    run.usPerReading = timer.nsecsElapsed() / 1000.0 / kReadings;
    run.waiting = ev.alarms().size();
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char *what, const AlarmEvaluator &start, const std::vector<Reading> &readings,
            bool acknowledge)
{
    std::vector<double> times;
    Run last;
    for (int i = 0; i < kRuns; ++i) {
        last = evaluate(start, readings, acknowledge);
        times.push_back(last.usPerReading);
    }
    std::printf("%s: %.3f us per reading of ten values (goal <= 100 us); %lld events, %lld "
                "alarms waiting at the end\n",
                what, median(times), qlonglong(last.events), qlonglong(last.waiting));
}

} // namespace

int main()
{
    std::vector<Reading> readings;
    readings.reserve(kReadings);
    for (int n = 0; n < kReadings; ++n)
        readings.push_back(reading(n));

    const AlarmEvaluator fresh(limits());
    report("alarms acknowledged at once", fresh, readings, true);

    // A month's worth of flapping nobody acknowledged, carried into the run.
    AlarmEvaluator neglected(limits());
    const QDateTime t0 = QDateTime::currentDateTime();
    Reading r{};
    for (int n = 0; n < 20000; ++n) {
        r[0] = n % 4 < 2 ? 9.0 : 5.0; // two readings above, the delay
        neglected.addReading(t0.addSecs(n), r);
    }
    std::printf("(%lld unacknowledged alarms before the run)\n",
                qlonglong(neglected.alarms().size()));
    report("nothing acknowledged", neglected, readings, false);
    return 0;
}
