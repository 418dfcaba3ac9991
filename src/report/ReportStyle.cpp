/*
 * Turns the measures of an A4 sheet and the report's type into the device units it is painted in.
 * Lengths are kept in millimetres and scaled by mm(), while text is measured on the device given
 * to the constructor, so the two agree only if that device works at kResolution. The content and
 * the foot are both cut from page() with the same bottom figures, which keeps them apart.
 */
#include "report/ReportStyle.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageSize>

namespace tq::report {

namespace {

// fonts-wqy-zenhei on Debian first; the others stand in on other systems.
const QStringList kChineseFamilies = {QStringLiteral("WenQuanYi Zen Hei"),
                                      QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Source Han Sans SC"),
                                      QStringLiteral("Microsoft YaHei"), QStringLiteral("SimHei")};

constexpr double kMarginSide = 15;
constexpr double kMarginTop = 12;
constexpr double kMarginBottom = 8;
constexpr double kFooterHeight = 10;

const QColor kCurves[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
                          QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
                          QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                          QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf),
                          QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22)};

} // namespace

QString ReportStyle::chineseFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const QString &f : kChineseFamilies)
        if (families.contains(f))
            return f;
    return {};
}

// The device is kept as a bare pointer and not owned, so it has to outlive every call that
// measures text.
ReportStyle::ReportStyle(const QPaintDevice *device, const QString &family)
    : m_device(device), m_family(family)
{}

QRectF ReportStyle::page() const
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    return QRectF(0, 0, mm(a4.width()), mm(a4.height()));
}

QRectF ReportStyle::content() const
{
    const QRectF p = page();
    // Of 210 by 297 mm this leaves 180 by 267: 15 to 195 across and 12 to 279 down.
    return QRectF(
        QPointF(mm(kMarginSide), mm(kMarginTop)),
        QPointF(p.right() - mm(kMarginSide), p.bottom() - mm(kMarginBottom + kFooterHeight)));
}

QRectF ReportStyle::footer() const
{
    const QRectF p = page();
    // The extra 2 mm set the foot off from the content: it runs from 281 to 289 mm.
    return QRectF(QPointF(mm(kMarginSide), p.bottom() - mm(kMarginBottom + kFooterHeight) + mm(2)),
                  QPointF(p.right() - mm(kMarginSide), p.bottom() - mm(kMarginBottom)));
}

QFont ReportStyle::font(double points, bool bold) const
{
    QFont f(m_family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

double ReportStyle::lineHeight(const QFont &font) const
{
    return QFontMetricsF(font, m_device).height();
}

double ReportStyle::textWidth(const QFont &font, const QString &text) const
{
    return QFontMetricsF(font, m_device).horizontalAdvance(text);
}

QColor ReportStyle::curve(int i)
{
    // After the tenth colour the list starts again, so curve(10) looks like curve(0).
    return kCurves[i % int(std::size(kCurves))];
}

} // namespace tq::report
