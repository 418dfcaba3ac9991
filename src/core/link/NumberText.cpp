/*
 * Text becomes a whole number in two steps that whole() joins: parse gives a finite double, round
 * makes it a 64-bit integer by the chosen rule. A failure at either step comes back as an empty
 * optional.
 */
#include "core/link/NumberText.h"

#include <QLocale>
#include <cmath>

namespace tq::number {

std::optional<double> parse(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t) {
        // Refuse "inf", "nan" and the like: only digits and number signs.
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // "1e999" passes the character test above but is turned away here.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> round(double value, Rounding rounding)
{
    if (!std::isfinite(value))
        return std::nullopt;
    double r = value;
    switch (rounding) {
    case Rounding::HalfEven:
        // 2.5 gives 2 and 3.5 gives 4.
        r = std::nearbyint(value); // the default rounding mode is to nearest, ties to even
        break;
    case Rounding::Floor:
        r = std::floor(value);
        break;
    case Rounding::Truncate:
        r = std::trunc(value);
        break;
    case Rounding::Exact:
        if (std::trunc(value) != value)
            return std::nullopt;
        break;
    }
    // Kept just inside the 64-bit limit of about 9.22e18, since casting a double beyond it is
    // undefined.
    if (r < -9.2e18 || r > 9.2e18)
        return std::nullopt;
    return qint64(r);
}

std::optional<qint64> whole(const QString &text, qint64 lo, qint64 hi, Rounding rounding)
{
    const auto v = parse(text);
    if (!v)
        return std::nullopt;
    const auto r = round(*v, rounding);
    // The range is tested after rounding: with hi at 10, HalfEven accepts 10.4 as 10 but refuses
    // 10.6.
    if (!r || *r < lo || *r > hi)
        return std::nullopt;
    return r;
}

} // namespace tq::number

namespace tq {
QString badBoxText(const QString &caption, const QString &expected)
{
    return QStringLiteral("“%1”的内容无效：请输入%2。").arg(caption, expected);
}
} // namespace tq
