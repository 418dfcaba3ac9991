#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace tq {

// A one-sheet Excel 97-2003 workbook (.xls) built in memory: every cell holds
// a text. save() gives the whole file: a compound file whose "Workbook"
// stream is BIFF8, with the texts in the shared string table as UTF-16, so
// any text (Chinese included) reads back exactly.
class XlsWriter
{
public:
    static constexpr int kMaxRows = 65536; // what the format can address
    static constexpr int kMaxColumns = 256;

    // Rows and columns count from 1, as the spreadsheet shows them. A later
    // text replaces an earlier one; the empty text empties the cell. False
    // when the cell lies outside the sheet (nothing is changed then).
    bool setCell(int row, int column, const QString &text);
    QString cell(int row, int column) const;
    qsizetype cellCount() const { return m_cellCount; }

    QByteArray save() const;

private:
    // m_rows[row - 1][column - 1]; the empty text is no cell.
    std::vector<QStringList> m_rows;
    qsizetype m_cellCount = 0;
};

} // namespace tq
