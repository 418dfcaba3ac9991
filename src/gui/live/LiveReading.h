#pragma once

#include "core/alarms/AlarmEvaluator.h"
#include "core/history/HistoryTypes.h"
#include "core/live/LiveValues.h"
#include "gui/window/AppContext.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QTimer>

namespace tq {

class HistoryKeeper;

// The live reading on the tab "实时采集": one read of the logger's channel
// values ("单次") or a read at every tick of the cycle timer ("循环" /
// "停止"). Every read goes into the current logger's history with the computer's time,
// one that got no reply as such a mark.
// A value is shown as current only while it is: a box that the last valid
// reply filled shows yellow digits; after a read without one, or when the
// port went, every box keeps its text in grey and the line under the panels
// tells when the last reading came.
class LiveReading : public QObject
{
    Q_OBJECT
public:
    LiveReading(AppContext &ctx, HistoryKeeper &history, QObject *parent = nullptr);

    // One live request. Refused without a trace while another request cycle
    // waits.
    void readLiveValues(const live::Request &request);
    // Shows the values of a reply to a request for count registers.
    void showLiveValues(const QByteArray &reply, quint8 count);
    // Every box as not current: no valid reply came, or the port went.
    void showNotCurrent();

    // The handlers of "单次", "循环", "停止" and of a tick of the cycle timer.
    void readOnce();
    void startCycle();
    void stopCycle();
    void tick();
    // The timer of the cyclic reading ("循环" sets its interval).
    QTimer &cycleTimer() { return m_cycleTimer; }
    static constexpr int kCycleMs = 3000;

signals:
    // A read ended, with what it read (none without a valid reply) and how
    // it went; a read refused or cut off by closing is none.
    void readDone(const history::LiveReading &reading, alarms::CycleResult result);

private:
    std::optional<live::Request> request(bool tellOperator);
    void addToCounter();
    void tickNow();
    void setCurrent(int box, bool current);

    AppContext &m_ctx;
    HistoryKeeper &m_history;
    QDateTime m_lastReading; // when the last valid reply came
    QTimer m_cycleTimer;
};

} // namespace tq
