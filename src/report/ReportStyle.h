#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPaintDevice;

// The report's page and type: A4 portrait, painted in the device units of a
// PDF writer at kResolution dots per inch.
namespace tq::report {

class ReportStyle
{
public:
    static constexpr int kResolution = 1200;

    // The first of the Chinese fonts the system has, or an empty name.
    static QString chineseFamily();

    ReportStyle(const QPaintDevice *device, const QString &family);

    const QPaintDevice *device() const { return m_device; }
    // Millimetres in device units.
    static double mm(double millimetres) { return millimetres * kResolution / 25.4; }

    QRectF page() const;    // the whole A4 page
    QRectF content() const; // what the blocks of the report fill
    QRectF footer() const;  // the page number, the time and the fingerprint

    QFont font(double points, bool bold = false) const;
    double lineHeight(const QFont &font) const;
    double textWidth(const QFont &font, const QString &text) const;

    QFont title() const { return font(16, true); }
    QFont section() const { return font(10.5, true); }
    QFont body(bool bold = false) const { return font(8.5, bold); }
    QFont table(bool bold = false) const { return font(7.5, bold); }
    QFont records(bool bold = false) const { return font(7, bold); }
    QFont small() const { return font(6.5); }

    static QColor ink() { return QColor(0x20, 0x20, 0x20); }
    static QColor rule() { return QColor(0x90, 0x90, 0x90); }
    static QColor shade() { return QColor(0xee, 0xf1, 0xf4); }
    static QColor upper() { return QColor(0xc6, 0x28, 0x28); }
    static QColor lower() { return QColor(0x15, 0x65, 0xc0); }
    static QColor passed() { return QColor(0x2e, 0x7d, 0x32); }
    static QColor neutral() { return QColor(0x61, 0x61, 0x61); }
    static QColor curve(int i);

private:
    const QPaintDevice *m_device;
    QString m_family;
};

} // namespace tq::report
