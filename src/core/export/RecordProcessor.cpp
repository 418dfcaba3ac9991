#include "core/export/RecordProcessor.h"

#include "core/link/NumberText.h"
#include "core/records/RecordText.h"

#include <cmath>

namespace tq {

namespace {

constexpr int kTimeFields = 6;
constexpr int kFirstValueField = 6;

// A field read as a hexadecimal number (either case). Nothing when it is
// empty, holds any other character or is too long for 32 bits.
std::optional<quint32> hexField(const QString &field)
{
    if (field.isEmpty() || field.size() > 8)
        return std::nullopt;
    quint32 v = 0;
    for (QChar c : field) {
        const char16_t u = c.unicode();
        int d;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else
            return std::nullopt;
        v = v * 16 + quint32(d);
    }
    return v;
}

// At least two digits: "7" gives "07", "-3" gives "-03".
QString twoDigits(qint64 n)
{
    const QString digits = QString::number(n < 0 ? -n : n).rightJustified(2, u'0');
    return n < 0 ? u'-' + digits : digits;
}

} // namespace

RecordProcessor::RecordProcessor(QString raw, int valuesPerRecord)
    : m_raw(std::move(raw)), m_valuesPerRecord(qMax(valuesPerRecord, 0))
{
    // One pass over the text: piece 0 starts at 0, piece j just after the
    // j-th marker text.
    if (!m_raw.isEmpty()) {
        m_pieceStarts.append(0);
        for (qsizetype at = m_raw.indexOf(kMarker); at >= 0;
             at = m_raw.indexOf(kMarker, at + kMarker.size()))
            m_pieceStarts.append(at + kMarker.size());
    }
    m_lastPiece = int(m_pieceStarts.size()) - 1;

    // Only value indices 0..kMaxValues-1 can ever be filled, so a V of
    // thousands does not make thousands of columns.
    m_columns = qMin(m_valuesPerRecord, kMaxValues - 1) + 1;
    const int rows = m_lastPiece + 1;
    m_timeTexts = QStringList(rows);
    m_values = QList<float>(qsizetype(rows) * m_columns, 0.0f);
}

int RecordProcessor::gapMarks() const
{
    return int(m_raw.count(u"[GAP:"));
}

QStringView RecordProcessor::piece(int j) const
{
    if (j < 0 || j > m_lastPiece)
        return {};
    const qsizetype start = m_pieceStarts.at(j);
    const qsizetype end = j < m_lastPiece ? m_pieceStarts.at(j + 1) - kMarker.size() : m_raw.size();
    return QStringView(m_raw).mid(start, end - start);
}

float RecordProcessor::value(int row, int column) const
{
    if (row < 0 || row >= m_lastPiece + 1 || column < 0 || column >= m_columns)
        return 0.0f;
    return m_values.at(qsizetype(row) * m_columns + column);
}

QString RecordProcessor::cleanUp(QStringView piece)
{
    qsizetype begin = 0;
    qsizetype end = piece.size();
    while (begin < end && piece.at(begin) == u' ')
        ++begin;
    while (end > begin && piece.at(end - 1) == u' ')
        --end;
    const QStringView t = piece.mid(begin, end - begin);

    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        out.append(t.at(i));
        // Left to right, without looking back at what was written: a pair
        // becomes one blank and the scan goes on after the pair.
        if (t.at(i) == u' ' && i + 1 < t.size() && t.at(i + 1) == u' ')
            ++i;
    }
    return out;
}

QString RecordProcessor::timeTextOf(const QStringList &fields)
{
    static const char16_t *const kUnits[kTimeFields] = {u"年", u"月", u"日", u"时", u"分", u"秒"};
    QString text = QStringLiteral("20");
    for (int f = 0; f < kTimeFields; ++f) {
        const QString field = fields.value(f);
        const auto n = number::parse(field);
        const auto whole = n ? number::round(*n, number::Rounding::HalfEven) : std::nullopt;
        text += whole ? twoDigits(*whole) : field;
        text += QStringView(kUnits[f]);
    }
    return text;
}

bool RecordProcessor::validTime(const QStringList &fields)
{
    static constexpr int kLimits[kTimeFields][2] = {{0, 99}, {1, 12}, {1, 31},
                                                    {0, 23}, {0, 59}, {0, 59}};
    if (fields.size() < kTimeFields)
        return false;
    for (int f = 0; f < kTimeFields; ++f) {
        const QString &field = fields.at(f);
        if (field.isEmpty() || field.size() > 2)
            return false;
        int v = 0;
        for (QChar c : field) {
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c.unicode() - u'0');
        }
        if (v < kLimits[f][0] || v > kLimits[f][1])
            return false;
    }
    return true;
}

std::optional<RecordProcessor::Row> RecordProcessor::take(int j, Refusal *refusal)
{
    const auto refuse = [refusal](Refusal why) -> std::optional<Row> {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    if (refusal)
        *refusal = Refusal::None;
    if (j < 1 || j > m_lastPiece)
        return refuse(Refusal::NotARecord);
    const QString cleaned = cleanUp(piece(j));
    QStringList fields = cleaned.isEmpty() ? QStringList() : cleaned.split(u' ');
    // A gap mark among the record's own bytes: the bytes after it belong to
    // another record, and the two must never make one row.
    for (qsizetype f = 0; f < qMin<qsizetype>(fields.size(), kRecordFields); ++f) {
        if (records::isGapField(fields.at(f)))
            return refuse(Refusal::Cut);
    }
    if (cleaned.contains(u"0D0A"))
        return refuse(Refusal::NotARecord);
    const int M = int(fields.size()) - 1;
    if (M <= 7)
        return refuse(Refusal::NotARecord);
    if (!validTime(fields))
        return refuse(Refusal::BadTime);

    Row row;
    row.timeText = timeTextOf(fields);
    m_timeTexts[j] = row.timeText;

    const qsizetype rowStart = qsizetype(j - 1) * m_columns;
    for (int i = 0; i < kMaxValues; ++i) {
        const int k = kFirstValueField + 2 * i;
        if (k > M - 1)
            break; // no complete byte pair left
        QString &hiField = fields[k];
        const auto wide = hexField(hiField);
        if (!wide)
            break; // a field that is not a byte ends the row
        // A CR byte (0D) that lost its blank makes the field longer than a
        // byte; dropping it gives the byte back.
        if (*wide > 255)
            hiField.remove(QStringLiteral("0D"));
        if (i > m_valuesPerRecord)
            break;
        if (!hiField.isEmpty()) {
            const auto hi = hexField(hiField);
            const auto lo = hexField(fields.at(k + 1));
            if (!hi || !lo)
                break;
            const qint64 raw = qint64(*hi) * 256 + qint64(*lo);
            // A word whose high byte is above 0x30 is a negative number in
            // two's complement (0x3100 = -529.92, 0xFFFF = -0.01).
            const double v = *hi > 0x30 ? double(raw - 65536) / 100.0 : double(raw) / 100.0;
            m_values[rowStart + i] = float(v);
        }
        row.values.append(m_values.at(rowStart + i));
    }
    return row;
}

QString RecordProcessor::valueText(float value)
{
    const QString text = QString::number(double(value), 'f', 2);
    const bool negative = text.startsWith(u'-');
    QString digits = negative ? text.mid(1) : text;
    const qsizetype point = digits.indexOf(u'.');
    if (point < 2)
        digits.prepend(QString(2 - point, u'0'));
    return negative ? u'-' + digits : digits;
}

QString RecordProcessor::heading(int i)
{
    return QString::number(i / 2 + 1) +
           (i % 2 == 0 ? QStringLiteral("#温度") : QStringLiteral("#湿度"));
}

QString RecordProcessor::line(const Row &row, int j)
{
    QString text = row.timeText;
    text += u' ';
    for (float v : row.values) {
        text += valueText(v);
        text += u' ';
    }
    text += u'@';
    text += QString::number(j);
    text += u"\r\n";
    return text;
}

} // namespace tq
