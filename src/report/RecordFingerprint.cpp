#include "report/RecordFingerprint.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tq::report {

namespace {

// Texts are handed on in pieces of about this size: a year of records is
// hashed without being held whole.
constexpr qsizetype kChunk = 1 << 16;

// Writes n with at least width digits at p; where it ends.
char *digits(char *p, qint64 n, int width)
{
    char reversed[24];
    int k = 0;
    do {
        reversed[k++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0 || k < width);
    while (k > 0)
        *p++ = reversed[--k];
    return p;
}

// "yyyy-MM-dd HH:mm:ss" of the time as it is given (its own offset), the
// date worked out once a day: a year of records has 525,600 of them.
class TimeWriter
{
public:
    char *write(char *p, const QDateTime &t)
    {
        const qint64 seconds = t.toSecsSinceEpoch() + t.offsetFromUtc();
        const qint64 day = seconds >= 0 ? seconds / kDay : (seconds - kDay + 1) / kDay;
        if (day != m_day || m_date.isEmpty()) {
            const QDate date = QDate::fromJulianDay(kEpochJulianDay + day);
            char text[16];
            char *q = digits(text, date.year(), 4);
            *q++ = '-';
            q = digits(q, date.month(), 2);
            *q++ = '-';
            q = digits(q, date.day(), 2);
            *q++ = ' ';
            m_date = QByteArray(text, q - text);
            m_day = day;
        }
        p = std::copy(m_date.cbegin(), m_date.cend(), p);
        const qint64 s = seconds - day * kDay;
        p = digits(p, s / 3600, 2);
        *p++ = ':';
        p = digits(p, s / 60 % 60, 2);
        *p++ = ':';
        return digits(p, s % 60, 2);
    }

private:
    static constexpr qint64 kDay = 86400;
    static constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
    qint64 m_day = 0;
    QByteArray m_date;
};

// Two decimals, rounded half away from zero, as "%.2f" writes a value the
// logger stored (hundredths).
char *value(char *p, double v)
{
    const qint64 hundredths = std::llround(v * 100.0);
    if (hundredths < 0)
        *p++ = '-';
    const qint64 a = hundredths < 0 ? -hundredths : hundredths;
    p = digits(p, a / 100, 1);
    *p++ = '.';
    return digits(p, a % 100, 2);
}

void writeCanonical(const ReportData &data, const std::function<void(const QByteArray &)> &sink)
{
    QByteArray out;
    out.append("time");
    for (const ReportSeries &s : data.series)
        out.append(',').append(s.heading.toUtf8());
    out.append('\n');
    // A line: the time, and for each value a comma and at most 24 characters.
    QByteArray line(32 + 26 * data.series.size(), Qt::Uninitialized);
    TimeWriter times;
    for (int r = 0; r < data.records(); ++r) {
        char *p = times.write(line.data(), data.times.at(r));
        for (const ReportSeries &s : data.series) {
            *p++ = ',';
            const double v = s.readings.value(r, kNoReading);
            if (!std::isnan(v))
                p = value(p, v);
        }
        *p++ = '\n';
        out.append(line.constData(), p - line.constData());
        if (out.size() >= kChunk) {
            sink(out);
            out.clear();
        }
    }
    sink(out);
}

} // namespace

QByteArray canonicalRecords(const ReportData &data)
{
    QByteArray text;
    writeCanonical(data, [&](const QByteArray &piece) { text.append(piece); });
    return text;
}

QString recordFingerprint(const ReportData &data)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    writeCanonical(data, [&](const QByteArray &piece) { hash.addData(piece); });
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace tq::report
