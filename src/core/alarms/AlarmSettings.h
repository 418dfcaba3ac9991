#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace tq::alarms {

// The live values that can have limits: five panels of a temperature and a
// humidity.
constexpr int kValueCount = 10;
constexpr int kDefaultDelay = 1;     // readings in a row outside
constexpr int kDefaultCommDelay = 3; // cycles in a row without a valid reply
constexpr int kMaxDelay = 100000;
// The logger reads in hundredths between -255.35 and 400.00; a limit far
// beyond that is a typing error.
constexpr double kLimitRange = 9999.99;

inline const QString kAlarmFile = QStringLiteral("alarm.set");

// The name of value index i, as the export's headings: 1#温度, 1#湿度, 2#温度 …
QString valueName(int index);
// The index of a value name; nothing when it names none.
std::optional<int> valueIndex(QStringView name);

// A limit as a person writes it: a decimal number with at most two decimals
// (the logger measures in hundredths) within ±kLimitRange. Nothing, with
// *why, otherwise.
std::optional<double> parseLimit(QStringView text, QString *why);
// A limit as the file writes it: "8", "-2.5", "23.45".
QString limitText(double limit);

// The limits of one value; a value without either limit never alarms.
struct ValueLimits {
    std::optional<double> low;
    std::optional<double> high;
    int delay = kDefaultDelay;

    bool operator==(const ValueLimits &) const = default;
};

// One setting that differs between two versions of the settings, for the
// history: the value's name (or "comm") and its settings before and after,
// in the file's words ("low=2 high=8 delay=1").
struct SettingChange {
    QString item;
    QString before;
    QString after;

    bool operator==(const SettingChange &) const = default;
};

// The alarm settings of the program folder (alarm.set). Plain text, one line
// per value: its name and the settings given, as "low=2 high=8 delay=3";
// "comm delay=3" for the communication alarm. Blank lines and lines whose
// first character is '#' are skipped; a value not named has no limits.
class AlarmSettings
{
public:
    const ValueLimits &limits(int index) const { return m_values.at(index); }
    int commDelay() const { return m_commDelay; }

    // Sets the value's limits. False, with *why, when a limit is not a
    // usable number, the lower limit is above the upper one, or the delay
    // is not 1 to kMaxDelay. A limit equal to the other is allowed.
    bool set(int index, const ValueLimits &limits, QString *why = nullptr);
    // No limits, the default delay.
    void clear(int index);
    bool setCommDelay(int cycles, QString *why = nullptr);

    // The file's text, every value and the communication alarm written out.
    QByteArray bytes() const;
    // The settings in a file's bytes. Nothing, with *cause naming fileName,
    // the line number and what is wrong, when a line is not understood.
    static std::optional<AlarmSettings> fromBytes(const QByteArray &bytes, const QString &fileName,
                                                  QString *cause);
    // Reads the file; a file that does not exist gives the defaults (no
    // limits). Nothing, with the cause, when it cannot be read or holds a bad
    // line.
    static std::optional<AlarmSettings> readFile(const QString &path, QString *cause);
    // Writes the file whole under a temporary name, then renames it.
    bool writeFile(const QString &path, QString *error) const;

    // What differs from before to after, values first, in index order.
    static QList<SettingChange> changes(const AlarmSettings &before, const AlarmSettings &after);
    // The settings of one item in the file's words.
    static QString settingsText(const ValueLimits &limits);

    bool operator==(const AlarmSettings &) const = default;

private:
    std::array<ValueLimits, kValueCount> m_values{};
    int m_commDelay = kDefaultCommDelay;
};

} // namespace tq::alarms
