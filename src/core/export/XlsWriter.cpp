#include "core/export/XlsWriter.h"

#include "core/export/CompoundFile.h"

#include <QHash>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace tq {

namespace {

// BIFF8 record identifiers.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodepage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kExtSst = 0x00FF;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kWindow2 = 0x023E;

constexpr qsizetype kMaxRecordData = 8224; // longer data goes on in CONTINUE records
constexpr int kMaxTextLength = 32767;      // characters a cell can hold
constexpr int kStyleXfs = 15;              // the built-in cell styles
constexpr quint16 kCellXf = kStyleXfs;     // the one cell format, right after them
constexpr int kMaxSstBuckets = 128;
constexpr qsizetype kRowCells = 16;   // cells a row has room for at first
constexpr qsizetype kLabelBytes = 14; // a LABELSST record: header, row, column, format, string

// The workbook stream, written record by record: begin() starts a record,
// the values follow in little-endian order, end() fills in its length.
class Stream
{
public:
    explicit Stream(qsizetype expected) { m_bytes.reserve(expected); }

    Stream &begin(quint16 id)
    {
        m_start = m_bytes.size();
        return u16(id).u16(0);
    }
    void end() { qToLittleEndian(quint16(dataSize()), m_bytes.data() + m_start + 2); }
    void record(quint16 id) { begin(id).end(); } // a record without data
    qsizetype dataSize() const { return m_bytes.size() - m_start - 4; }

    Stream &u8(quint8 v)
    {
        m_bytes.append(char(v));
        return *this;
    }
    Stream &u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_bytes.append(b, 2);
        return *this;
    }
    Stream &u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
        return *this;
    }
    Stream &utf16(QStringView text)
    {
        qToLittleEndian<quint16>(text.utf16(), text.size(), grow(2 * text.size()));
        return *this;
    }
    // n bytes more at the end, to be written in place: one call for what
    // would otherwise be many small appends.
    char *grow(qsizetype n)
    {
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + n);
        return m_bytes.data() + at;
    }
    // A short string of 8-bit characters (font and sheet names here are
    // ASCII): length byte, "compressed" flag, the characters.
    Stream &shortLatin1(const char *text)
    {
        const QByteArray t(text);
        u8(quint8(t.size())).u8(0);
        m_bytes.append(t);
        return *this;
    }

    qsizetype pos() const { return m_bytes.size(); }
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, m_bytes.data() + at); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    qsizetype m_start = 0;
};

void bof(Stream &out, quint16 type)
{
    out.begin(kBof)
        .u16(0x0600) // BIFF8
        .u16(type)
        .u16(0x0DBB) // build and year of the Excel 97 format
        .u16(0x07CC)
        .u32(0) // file history
        .u32(6) // the oldest version that reads it: BIFF8
        .end();
}

void font(Stream &out)
{
    out.begin(kFont)
        .u16(200)    // 10 points, in twips
        .u16(0)      // no bold, italic, …
        .u16(0x7FFF) // automatic colour
        .u16(400)    // normal weight
        .u16(0)      // no super- or subscript
        .u8(0)       // no underline
        .u8(0)       // family
        .u8(0)       // character set
        .u8(0)
        .shortLatin1("Arial")
        .end();
}

void xf(Stream &out, bool style)
{
    out.begin(kXf)
        .u16(0)                       // font 0
        .u16(0)                       // number format "General"
        .u16(style ? 0xFFF5 : 0x0001) // locked; a style has no parent (0xFFF), a cell has style 0
        .u8(0x20)                     // general alignment, bottom
        .u8(0)                        // no rotation
        .u8(0)                        // no indent
        .u8(0)                        // a style's settings are all valid; a cell takes its style's
        .u32(0)                       // no borders
        .u32(0)
        .u16(0x20C0) // pattern colours: system foreground and background
        .end();
}

// The shared string table in the SST record and as many CONTINUE records
// as it needs, then the EXTSST record that indexes it in buckets.
void writeStrings(Stream &out, const QStringList &strings, quint32 references)
{
    const int unique = int(strings.size());
    const int perBucket = qMax(8, (unique + kMaxSstBuckets - 1) / kMaxSstBuckets);
    struct Bucket {
        quint32 streamPos;
        quint16 recordOffset;
    };
    QList<Bucket> buckets;

    out.begin(kSst).u32(references).u32(quint32(unique));
    auto next = [&out] {
        out.end();
        out.begin(kContinue);
    };
    for (int i = 0; i < unique; ++i) {
        const QString &s = strings.at(i);
        // A string's length and flags never part from its first character.
        if (out.dataSize() + 3 + (s.isEmpty() ? 0 : 2) > kMaxRecordData)
            next();
        if (i % perBucket == 0)
            buckets.append({quint32(out.pos()), quint16(4 + out.dataSize())});
        if (out.dataSize() + 3 + 2 * s.size() <= kMaxRecordData) {
            // The whole string in this record: length, flags, characters.
            char *p = out.grow(3 + 2 * s.size());
            qToLittleEndian(quint16(s.size()), p);
            p[2] = 0x01;
            qToLittleEndian<quint16>(s.utf16(), s.size(), p + 3);
            continue;
        }
        out.u16(quint16(s.size())).u8(0x01); // 16-bit characters
        qsizetype done = 0;
        while (done < s.size()) {
            const qsizetype room = (kMaxRecordData - out.dataSize()) / 2;
            if (room == 0) {
                // The characters go on in a CONTINUE record, which repeats
                // the flags byte.
                next();
                out.u8(0x01);
                continue;
            }
            const qsizetype n = qMin(room, s.size() - done);
            out.utf16(QStringView(s).mid(done, n));
            done += n;
        }
    }
    out.end();

    out.begin(kExtSst).u16(quint16(perBucket));
    for (const Bucket &b : std::as_const(buckets))
        out.u32(b.streamPos).u16(b.recordOffset).u16(0);
    out.end();
}

} // namespace

bool XlsWriter::setCell(int row, int column, const QString &text)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns ||
        text.size() > kMaxTextLength)
        return false;
    if (text.isEmpty() && (row > int(m_rows.size()) || column > m_rows[row - 1].size()))
        return true; // nothing there to empty
    if (row > int(m_rows.size()))
        m_rows.resize(row);
    QStringList &cells = m_rows[row - 1];
    if (column > cells.size()) {
        // Room for a row of an export at once, rather than growing by steps.
        cells.reserve(std::max<qsizetype>(column, kRowCells));
        cells.resize(column);
    }
    QString &cell = cells[column - 1];
    m_cellCount += (cell.isEmpty() ? 1 : 0) - (text.isEmpty() ? 1 : 0);
    cell = text;
    return true;
}

QString XlsWriter::cell(int row, int column) const
{
    if (row < 1 || row > int(m_rows.size()))
        return {};
    return m_rows[row - 1].value(column - 1);
}

QByteArray XlsWriter::save() const
{
    // Each distinct text once, in the order the cells first use it.
    QStringList strings;
    QHash<QString, quint32> index;
    index.reserve(m_cellCount);
    struct Label {
        quint16 row;
        quint16 column;
        quint32 string;
    };
    std::vector<Label> labels;
    labels.reserve(m_cellCount);
    qsizetype textBytes = 0;
    quint32 firstRow = 0, lastRow = 0;
    quint16 firstColumn = kMaxColumns, lastColumn = 0;
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const QStringList &cells = m_rows[r];
        for (int c = 0; c < cells.size(); ++c) {
            const QString &text = cells.at(c);
            if (text.isEmpty())
                continue;
            auto it = index.constFind(text);
            if (it == index.constEnd()) {
                it = index.insert(text, quint32(strings.size()));
                strings.append(text);
                textBytes += 3 + 2 * text.size();
            }
            labels.push_back({quint16(r), quint16(c), *it});
            if (lastRow == 0)
                firstRow = quint32(r);
            lastRow = quint32(r + 1);
            firstColumn = qMin(firstColumn, quint16(c));
            lastColumn = qMax(lastColumn, quint16(c + 1));
        }
    }
    if (labels.empty())
        firstColumn = 0;

    // Cells, strings and their CONTINUE headers, and some 1 KB of fixed records.
    Stream out(qsizetype(labels.size()) * kLabelBytes + textBytes * 8225 / 8224 + 4096);

    // Workbook globals.
    bof(out, 0x0005);
    out.begin(kCodepage).u16(1200).end(); // UTF-16
    out.begin(kWindow1)
        .u16(0)
        .u16(0)
        .u16(16384) // window size in twips
        .u16(8192)
        .u16(0x0038) // scroll bars and sheet tabs shown
        .u16(0)      // active sheet
        .u16(0)      // first tab shown
        .u16(1)      // sheets selected
        .u16(600)    // tab bar width, per mille
        .end();
    // Font index 4 does not exist in BIFF, so five records give fonts 0-3 and 5.
    for (int i = 0; i < 5; ++i)
        font(out);
    for (int i = 0; i < kStyleXfs; ++i)
        xf(out, true);
    xf(out, false);
    out.begin(kStyle).u16(0x8000).u8(0).u8(0xFF).end(); // built-in "Normal" on XF 0
    const qsizetype sheetOffsetAt = out.pos() + 4;
    out.begin(kBoundSheet).u32(0).u8(0).u8(0).shortLatin1("Sheet1").end();
    writeStrings(out, strings, quint32(labels.size()));
    out.record(kEof);

    // The worksheet.
    out.patch32(sheetOffsetAt, quint32(out.pos()));
    bof(out, 0x0010);
    out.begin(kDimensions).u32(firstRow).u32(lastRow).u16(firstColumn).u16(lastColumn).u16(0).end();
    // One LABELSST record per cell, written in place.
    char *p = out.grow(qsizetype(labels.size()) * kLabelBytes);
    for (const Label &l : labels) {
        qToLittleEndian(kLabelSst, p);
        qToLittleEndian(quint16(kLabelBytes - 4), p + 2);
        qToLittleEndian(l.row, p + 4);
        qToLittleEndian(l.column, p + 6);
        qToLittleEndian(kCellXf, p + 8);
        qToLittleEndian(l.string, p + 10);
        p += kLabelBytes;
    }
    out.begin(kWindow2)
        .u16(0x06B6) // grid, headings, zeros, outline, selected, shown
        .u16(0)      // top row
        .u16(0)      // left column
        .u16(64)     // default grid colour
        .u16(0)
        .u16(0) // zoom: default
        .u16(0)
        .u16(0)
        .u16(0)
        .end();
    out.record(kEof);

    return compoundFile(QStringLiteral("Workbook"), out.bytes());
}

} // namespace tq
