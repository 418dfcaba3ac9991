/*
 * Assigns each block a rectangle on a page and keeps its paint function for later, with m_y as the
 * top of the free space on the last page. There is always at least one page, which pageEmpty and
 * both add methods rely on.
 */
#include "report/ReportLayout.h"

#include "report/ReportTable.h"

namespace tq::report {

ReportLayout::ReportLayout(const QRectF &body) : m_body(body), m_pages(1), m_y(body.top()) {}

void ReportLayout::newPage()
{
    m_pages.append(Page{});
    m_y = m_body.top();
}

void ReportLayout::space(double height)
{
    if (!pageEmpty())
        m_y += height;
}

void ReportLayout::add(double height, Paint paint, double keepWithNext)
{
    // An empty page takes even a block that is too tall. With 50 left, a height of 10 and a
    // keepWithNext of 45 make 55 and start a new page.
    if (!pageEmpty() && height + keepWithNext > room())
        newPage();
    m_pages.last().append({QRectF(m_body.left(), m_y, m_body.width(), height), std::move(paint)});
    m_y += height;
}

void ReportLayout::add(std::shared_ptr<const ReportTable> table)
{
    int first = 0;
    do {
        int n = table->rowsFitting(first, room());
        const bool fits = (n > 0 || table->rows() == 0) && table->height(first, n) <= room();
        if (!fits && !pageEmpty()) {
            newPage();
            n = table->rowsFitting(first, room());
        }
        // A row taller than a page still goes on one.
        if (n == 0 && table->rows() > 0)
            n = 1;
        const double h = table->height(first, n);
        // The captured pointer keeps the table alive until painting.
        m_pages.last().append({QRectF(m_body.left(), m_y, m_body.width(), h),
                               [table, first, n](QPainter &p, const QRectF &r) {
                                   table->paint(p, r.topLeft(), first, n);
                               }});
        m_y += h;
        first += n;
        // What is left of the table goes on the next page.
        if (first < table->rows())
            newPage();
    } while (first < table->rows());
}

} // namespace tq::report
