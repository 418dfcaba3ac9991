/*
 * Turns the text of the live tab's input boxes into range-checked numbers. Boxes are checked in
 * the order of the parameters, and the first unusable one ends the parse with its caption and
 * expected range in bad, which stays untouched on success.
 */
#include "gui/live/LiveBoxes.h"

#include "core/link/NumberText.h"

namespace tq::live {

std::optional<Request> parseRequest(const QString &device, const QString &function,
                                    const QString &start, const QString &count, BadBox *bad)
{
    const auto byteIn = [](const QString &text, int lo) {
        return number::whole(text, lo, 255, number::Rounding::Floor);
    };
    const auto fail = [bad](const char *caption, const char *expected) {
        if (bad)
            *bad = {QString::fromUtf8(caption), QString::fromUtf8(expected)};
        return std::nullopt;
    };
    const auto d = byteIn(device, 0);
    if (!d)
        return fail("设备地址", "0到255之间的整数");
    const auto f = byteIn(function, 0);
    if (!f)
        return fail("功能号", "0到255之间的整数");
    const auto s = byteIn(start, 1);
    if (!s)
        return fail("起始地址", "1到255之间的整数");
    const auto c = byteIn(count, 0);
    if (!c)
        return fail("数据长度", "0到255之间的整数");
    // The ranges above keep each number within one byte, so these casts lose nothing.
    return Request{quint8(*d), quint8(*f), quint8(*s), quint8(*c)};
}

std::optional<int> parseInterval(const QString &text)
{
    // Asks for Exact where the request boxes ask for Floor.
    const auto v = number::whole(text, 1, 65535, number::Rounding::Exact);
    if (!v)
        return std::nullopt;
    return int(*v);
}

} // namespace tq::live
