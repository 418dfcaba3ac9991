#pragma once

// What the benchmarks build alike: a full record memory as the data text a
// download leaves, and the median of timed runs.
#include "FakeLogger.h"

#include "core/link/Hex.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>

namespace bench {

inline constexpr int kPages = 327;
inline constexpr int kPageBytes = 200;
inline constexpr int kRecords = 1638; // the records a full memory holds

inline quint8 bcd(int n)
{
    return quint8((n / 10) << 4 | (n % 10));
}

// The data text "读取所有记录" leaves in txtReceive for a full memory:
// record(n) for n = 1 … kRecords in its place, the unwritten memory after
// them FF, each byte as a blank and two hexadecimal digits.
inline QString fullMemoryText(const std::function<QByteArray(int n)> &record)
{
    QByteArray memory(kPages * kPageBytes, '\xFF');
    for (int n = 1; n <= kRecords; ++n) {
        const QByteArray r = record(n);
        memory.replace((n - 1) * 28, r.size(), r);
    }
    return tq::replyEcho(memory);
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

} // namespace bench
