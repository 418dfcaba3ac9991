/*
 * Turns a parsed reading, or raw text parsed first, into rows for display. Construction fixes the
 * reading and the value count; take() then builds the row of one place on demand, and line()
 * renders such a row as text. The static helpers use no object state, so the worksheet code can
 * share them.
 */
#include "core/export/RecordProcessor.h"

namespace tq {

RecordProcessor::RecordProcessor(QStringView raw, int valuesPerRecord)
    : RecordProcessor(records::readDataText(raw), valuesPerRecord)
{}

RecordProcessor::RecordProcessor(std::optional<records::RecordReading> reading, int valuesPerRecord)
    : m_values(valuesFor(valuesPerRecord))
{
    // Without a reading m_lastPiece keeps its -1, which tells an empty text from one with zero
    // places.
    if (!reading)
        return;
    m_reading = std::move(*reading);
    m_lastPiece = int(m_reading.places.size());
}

int RecordProcessor::valuesFor(int valuesPerRecord)
{
    return qBound(0, valuesPerRecord, records::kRecordWords);
}

std::optional<RecordProcessor::Row> RecordProcessor::take(int j) const
{
    if (j < 1 || j > int(m_reading.places.size()))
        return std::nullopt;
    const records::RecordReading::Place &p = place(j);
    // The record number is used as an index only for a Taken place; other outcomes give no row.
    if (p.outcome != records::RecordReading::Outcome::Taken)
        return std::nullopt;
    const records::MemoryRecord &record = m_reading.records.at(p.record);
    Row row;
    row.timeText = timeTextOf(record.stamped);
    row.values.reserve(m_values);
    for (int i = 0; i < m_values; ++i)
        row.values.append(record.hundredths(i));
    return row;
}

QString RecordProcessor::timeTextOf(const QDateTime &stamped)
{
    const QDate d = stamped.date();
    const QTime t = stamped.time();
    return QStringLiteral("%1年%2月%3日%4时%5分%6秒")
        .arg(d.year())
        .arg(d.month(), 2, 10, QChar(u'0'))
        .arg(d.day(), 2, 10, QChar(u'0'))
        .arg(t.hour(), 2, 10, QChar(u'0'))
        .arg(t.minute(), 2, 10, QChar(u'0'))
        .arg(t.second(), 2, 10, QChar(u'0'));
}

QString RecordProcessor::valueText(std::optional<qint32> hundredths)
{
    return hundredths ? records::hundredthsText(*hundredths) : QStringLiteral("--");
}

QString RecordProcessor::heading(int i)
{
    // Two values share a number: i = 3 gives 3 / 2 + 1 = 2 and is odd, hence "2#湿度".
    return QString::number(i / 2 + 1) +
           (i % 2 == 0 ? QStringLiteral("#温度") : QStringLiteral("#湿度"));
}

QString RecordProcessor::line(const Row &row, int j)
{
    QString text = row.timeText;
    text += u' ';
    for (const auto &v : row.values) {
        text += valueText(v);
        text += u' ';
    }
    text += u'@';
    text += QString::number(j);
    text += u"\r\n";
    return text;
}

} // namespace tq
