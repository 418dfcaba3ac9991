#pragma once

#include <QString>
#include <optional>

// How the program reads numbers that the operator typed, or that a file or
// a box holds: the text is trimmed and read as a decimal number ("12",
// "-3", "2.9", "1e3"). Anything else, the empty text included, is not a
// number.
namespace tq::number {

enum class Rounding {
    HalfEven, // nearest whole number, a half to the even neighbour
    Floor,    // the whole number at or below
    Truncate, // the fraction dropped towards zero
    Exact,    // only whole numbers are accepted
};

std::optional<double> parse(const QString &text);

// The text as a whole number in [lo, hi] after rounding, or nothing.
std::optional<qint64> whole(const QString &text, qint64 lo, qint64 hi,
                            Rounding rounding = Rounding::HalfEven);

// Rounds a finite number; nothing when it does not fit 64 bits.
std::optional<qint64> round(double value, Rounding rounding);

} // namespace tq::number

namespace tq {
// The message for an operator's box that does not hold a usable number:
// names the box by its caption and says what it must hold.
QString badBoxText(const QString &caption, const QString &expected);
} // namespace tq
