#pragma once

#include "core/records/RecordReading.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace tq {

// The downloaded data text (" 5B 5D 15 07 30 08 44 24 09 E2 ...") as
// "处理数据" and "处理并导出EXCEL" show it: the records the text holds, each
// at its place (the markers found, numbered from 1), with its time text and
// the values the module settings ask for. Touches no widget.
class RecordProcessor
{
public:
    struct Row {
        QString timeText; // "2015年07月30日08时44分24秒"
        // Value i in hundredths; nothing where the logger has no reading.
        QList<std::optional<qint32>> values;
    };

    // V is the values per record of the module settings: a record gives its
    // first V words, all ten at most, none for a V of 0 or less.
    RecordProcessor(QStringView raw, int valuesPerRecord);
    // The records of a data text read already; nothing for an empty text.
    RecordProcessor(std::optional<records::RecordReading> reading, int valuesPerRecord);

    // N: the places of the text (the markers found); -1 for an empty text,
    // which has none at all.
    int lastPiece() const { return m_lastPiece; }
    // The values each row gives (0-10).
    int valuesPerRecord() const { return m_values; }
    const records::RecordReading &reading() const { return m_reading; }
    const records::RecordReading::Place &place(int j) const { return m_reading.places.at(j - 1); }

    // Place j's row (1..N); nothing when it holds no record.
    std::optional<Row> take(int j) const;

    // Place j's line for txtHaveDone: time text, blank, each value (or
    // "--" for none) and a blank, "@", j, CR LF.
    static QString line(const Row &row, int j);
    // A value as "00.00"; "--" for none.
    static QString valueText(std::optional<qint32> hundredths);
    // The column heading of value index i: 1#温度, 1#湿度, 2#温度 …
    static QString heading(int i);
    static QString timeTextOf(const QDateTime &stamped);
    // The values a record gives for V: V, within 0 and the ten it holds.
    static int valuesFor(int valuesPerRecord);

private:
    records::RecordReading m_reading;
    int m_lastPiece = -1;
    int m_values = 0;
};

} // namespace tq
