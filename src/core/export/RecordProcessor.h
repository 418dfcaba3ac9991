#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace tq {

// Turns the downloaded data text (" 5B 5D 15 07 30 08 44 24 09 E2 ...") into
// readable records: the text is cut at every marker text into pieces, each
// piece that looks like a record gives a time text and its values. Shared by
// "处理数据" and "处理并导出EXCEL"; touches no widget.
class RecordProcessor
{
public:
    // Each stored record starts with the bytes 5B 5D.
    static constexpr QStringView kMarker = u"5B 5D ";
    // A piece gives at most this many values, whatever V says.
    static constexpr int kMaxValues = 32;

    struct Row {
        QString timeText;    // "2015年07月30日08时44分24秒"
        QList<float> values; // value i at index i, as far as the piece could be read
    };

    // Cuts raw into pieces and clears the work tables. A V below 0 is taken
    // as 0: every taken piece then gives one value.
    RecordProcessor(QString raw, int valuesPerRecord);

    // N: the number of the last piece (the number of marker texts found);
    // -1 for an empty raw text, which has no pieces at all.
    int lastPiece() const { return m_lastPiece; }
    int valuesPerRecord() const { return m_valuesPerRecord; }
    // How many blocks the download could not read (gap marks in the text).
    int gapMarks() const;

    // Piece j (0 = the text before the first marker, never used).
    QStringView piece(int j) const;

    // Why a piece gives no row.
    enum class Refusal {
        None,
        NotARecord, // fewer than nine fields, or "0D0A" in it (a line break
                    // that found its way into the data)
        Cut,        // a block that could not be read cuts the record
        BadTime,    // its date and time bytes are no date and time
    };
    // A stored record after its marker: six time bytes and ten values.
    static constexpr int kRecordFields = 26;

    // Reads piece j (1..N) into the work tables. Nothing, with the reason,
    // when the piece is not taken.
    std::optional<Row> take(int j, Refusal *refusal = nullptr);
    // Whether the six time fields are a date and time: year 0-99, month
    // 1-12, day 1-31, hour 0-23, minute and second 0-59, each written with
    // one or two decimal digits.
    static bool validTime(const QStringList &fields);

    // The work tables as the last take() calls left them.
    QString timeText(int j) const { return m_timeTexts.value(j); }
    float value(int row, int column) const;

    // Piece j's line for txtHaveDone: time text, blank, each value and a
    // blank, "@", j, CR LF.
    static QString line(const Row &row, int j);
    // A value as "00.00": at least two integer digits and two decimals.
    static QString valueText(float value);
    // The column heading of value index i: 1#温度, 1#湿度, 2#温度 …
    static QString heading(int i);
    // The time text of the six time fields; a field that reads as a decimal
    // number is written with at least two digits, any other stays as it is.
    static QString timeTextOf(const QStringList &fields);
    // The piece without its outer blanks, with each pair of blanks made one
    // in a single pass (three blanks leave two: an empty field remains).
    static QString cleanUp(QStringView piece);

private:
    QString m_raw;
    QList<qsizetype> m_pieceStarts; // where piece j begins in m_raw
    int m_lastPiece = -1;
    int m_valuesPerRecord = 0;
    int m_columns = 1;       // value columns kept per row
    QStringList m_timeTexts; // pieces 0..N
    QList<float> m_values;   // rows 0..N, m_columns each
};

} // namespace tq
