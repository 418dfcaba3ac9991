#pragma once

#include <QList>
#include <QRectF>

#include <functional>
#include <memory>

class QPainter;

// The report's blocks placed on pages one below the other before anything is
// painted, so that the number of pages is known when the first one is.
namespace tq::report {

class ReportTable;

class ReportLayout
{
public:
    using Paint = std::function<void(QPainter &, const QRectF &)>;
    struct Placed {
        QRectF rect;
        Paint paint;
    };
    using Page = QList<Placed>;

    explicit ReportLayout(const QRectF &body);

    double width() const { return m_body.width(); }
    // A block of a fixed height, on a new page when it does not fit below the
    // last one. keepWithNext: as well when the next `keepWithNext` height would
    // not fit after it (a heading stays with what it heads).
    void add(double height, Paint paint, double keepWithNext = 0);
    // A table, cut between rows where a page ends; every part begins with
    // its caption and header.
    void add(std::shared_ptr<const ReportTable> table);
    void space(double height);
    void newPage();

    const QList<Page> &pages() const { return m_pages; }

private:
    double room() const { return m_body.bottom() - m_y; }
    bool pageEmpty() const { return m_pages.constLast().isEmpty(); }

    QRectF m_body;
    QList<Page> m_pages;
    double m_y = 0;
};

} // namespace tq::report
