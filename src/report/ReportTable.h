#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPainter;
class QPaintDevice;
class QPointF;

// A table of text cells that can be cut between rows onto several pages,
// each part with the caption and the header again. A cell may hold several
// lines ("\n"); a wrapping column breaks its texts to its width.
namespace tq::report {

class ReportTable
{
public:
    struct Column {
        QString title;
        bool alignLeft = false; // centred otherwise
        bool wrap = false;      // the column that narrows when the table is too wide
    };

    ReportTable(QList<Column> columns, const QFont &font, const QFont &headerFont,
                const QPaintDevice *device);

    void setCaption(const QString &caption, const QFont &font);
    void setHeaderShown(bool shown) { m_headerShown = shown; }
    // At most this many rows on one page (0: as many as fit).
    void setRowsPerPage(int rows) { m_rowsPerPage = rows; }
    // The first column as labels, shaded (a table of names and values).
    void setLabelColumns(QList<int> columns) { m_labelColumns = std::move(columns); }
    void addRow(QStringList cells);

    // Fixes the column widths and the row heights for the width given.
    void layOut(double width);

    int rows() const { return int(m_rows.size()); }
    // Caption and header: what every part of the table starts with.
    double headHeight() const;
    double rowHeight(int row) const { return m_heights.at(row); }
    // How many rows from first fit in room together with the head; at least
    // one when the table is cut already and a single row fills a page.
    int rowsFitting(int first, double room) const;
    double height(int first, int count) const;

    void paint(QPainter &painter, const QPointF &topLeft, int first, int count) const;

private:
    double cellHeight(const QFont &font, const QString &text, double width) const;
    void paintRow(QPainter &painter, double top, double height, const QStringList &cells,
                  bool header) const;

    QList<Column> m_columns;
    QFont m_font;
    QFont m_headerFont;
    QFont m_captionFont;
    QString m_caption;
    const QPaintDevice *m_device;
    bool m_headerShown = true;
    int m_rowsPerPage = 0;
    QList<int> m_labelColumns;
    QList<QStringList> m_rows;

    QList<double> m_widths;
    QList<double> m_heights;
    double m_headerHeight = 0;
    double m_captionHeight = 0;
};

} // namespace tq::report
