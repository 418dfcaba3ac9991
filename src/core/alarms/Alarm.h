#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tq::alarms {

// What an alarm is about.
enum class Kind {
    High,     // 超上限
    Low,      // 超下限
    CommLost, // 通信中断: the logger gave no valid reply for its delay of cycles
};

// The word the window and the alarm list show for the kind.
QString kindText(Kind kind);

// Who acknowledged an alarm, when, and what they wrote.
struct Acknowledgement {
    QString user;
    QDateTime time;
    QString comment;

    bool operator==(const Acknowledgement &) const = default;
};

// One alarm, from its start until it has both ended and been acknowledged;
// after that it lives on only in the history.
struct Alarm {
    qint64 id = 0;  // unique among the alarms of one evaluator
    int value = -1; // the value index 0-9; -1 for the communication alarm
    Kind kind = Kind::High;
    QDateTime start;
    std::optional<QDateTime> end;  // none while it runs
    std::optional<double> limit;   // the limit crossed, as it was at the start
    std::optional<double> extreme; // the highest (or lowest) reading of the excursion
    std::optional<Acknowledgement> acknowledgement;

    bool running() const { return !end; }
    // An alarm stays marked until someone acknowledges it, even after its end.
    bool marked() const { return !acknowledgement; }

    bool operator==(const Alarm &) const = default;
};

} // namespace tq::alarms
