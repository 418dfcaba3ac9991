/*
 * Writes single figures of the report as text, with kNone in place of an absent value or an
 * invalid time.
 */
#include "report/ReportText.h"

namespace tq::report::text {

QString value(double v)
{
    return QString::number(v, 'f', 2);
}

QString value(std::optional<double> v)
{
    return v ? value(*v) : kNone.toString();
}

QString unit(bool temperature)
{
    return temperature ? QStringLiteral("℃") : QStringLiteral("%RH");
}

QString time(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : kNone.toString();
}

QString duration(qint64 seconds)
{
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    // Leading parts that are zero are left out, and only the parts after the first one shown are
    // padded to two digits: 3725 gives "1小时02分05秒" and 59 gives "59秒".
    if (h > 0)
        return QStringLiteral("%1小时%2分%3秒")
            .arg(h)
            .arg(m, 2, 10, QChar(u'0'))
            .arg(s, 2, 10, QChar(u'0'));
    if (m > 0)
        return QStringLiteral("%1分%2秒").arg(m).arg(s, 2, 10, QChar(u'0'));
    return QStringLiteral("%1秒").arg(s);
}

QString zonedTime(const QDateTime &t)
{
    if (!t.isValid())
        return kNone.toString();
    const int offset = t.offsetFromUtc();
    // The sign is written apart from the digits, so the division works on a positive number: an
    // offset of -12600 seconds gives 210 minutes and "UTC-03:30".
    const int minutes = qAbs(offset) / 60;
    return QStringLiteral("%1 UTC%2%3:%4")
        .arg(time(t), offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(minutes / 60, 2, 10, QChar(u'0'))
        .arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString energy(double kilojoulesPerMole)
{
    // 'g' writes up to ten significant digits without trailing zeros, so 100.0 becomes "100
    // kJ/mol".
    return QStringLiteral("%1 kJ/mol").arg(QString::number(kilojoulesPerMole, 'g', 10));
}

} // namespace tq::report::text
