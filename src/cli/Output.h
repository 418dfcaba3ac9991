#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The forms of data on the standard output: text for people, CSV and JSON
// for scripts.
namespace tq::cli::output {

enum class Format { Text, Csv, Json };

// "text", "csv" or "json"; nothing for anything else.
std::optional<Format> parseFormat(const QString &text);

// One named value of a reading.
struct Value {
    enum class Kind { Text, Number, Missing };
    QString key;
    QString text; // a number already written as it is to appear ("23.45")
    Kind kind = Kind::Text;

    static Value string(const QString &key, const QString &t) { return {key, t, Kind::Text}; }
    static Value number(const QString &key, const QString &n) { return {key, n, Kind::Number}; }
    static Value missing(const QString &key) { return {key, {}, Kind::Missing}; }
};

// A CSV field, quoted when it holds a comma, a quote or a line end.
QString csvField(const QString &text);
QString csvLine(const QStringList &fields);
// A JSON string literal.
QString jsonString(const QString &text);
// One JSON object on one line, keys in order; a missing value is null.
QString jsonObject(const QList<Value> &values);

// The CSV or JSON lines of a run of readings: for CSV a header line with the
// keys before the first reading, then one line per reading; for JSON one
// object per line.
class Lines
{
public:
    explicit Lines(Format format) : m_format(format) {}
    QStringList of(const QList<Value> &values);

private:
    Format m_format;
    bool m_headerDone = false;
};

} // namespace tq::cli::output
