#include "report/RecordFingerprint.h"

#include <QCryptographicHash>

#include <cmath>
#include <functional>

namespace tq::report {

namespace {

// Texts are handed on in pieces of about this size: a year of records is
// hashed without being held whole.
constexpr qsizetype kChunk = 1 << 16;

void appendDigits(QByteArray &out, qint64 n, int width)
{
    char digits[24];
    int k = 0;
    do {
        digits[k++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0 || k < width);
    while (k > 0)
        out.append(digits[--k]);
}

void appendTime(QByteArray &out, const QDateTime &t)
{
    int y = 0, m = 0, d = 0;
    t.date().getDate(&y, &m, &d);
    const QTime time = t.time();
    appendDigits(out, y, 4);
    out.append('-');
    appendDigits(out, m, 2);
    out.append('-');
    appendDigits(out, d, 2);
    out.append(' ');
    appendDigits(out, time.hour(), 2);
    out.append(':');
    appendDigits(out, time.minute(), 2);
    out.append(':');
    appendDigits(out, time.second(), 2);
}

// Two decimals, rounded half away from zero, as "%.2f" writes a value the
// logger stored (hundredths).
void appendValue(QByteArray &out, double v)
{
    const qint64 hundredths = std::llround(v * 100.0);
    if (hundredths < 0)
        out.append('-');
    const qint64 a = hundredths < 0 ? -hundredths : hundredths;
    appendDigits(out, a / 100, 1);
    out.append('.');
    appendDigits(out, a % 100, 2);
}

void writeCanonical(const ReportData &data, const std::function<void(const QByteArray &)> &sink)
{
    QByteArray out;
    out.reserve(kChunk + 1024);
    out.append("time");
    for (const ReportSeries &s : data.series)
        out.append(',').append(s.heading.toUtf8());
    out.append('\n');
    for (int r = 0; r < data.records(); ++r) {
        appendTime(out, data.times.at(r));
        for (const ReportSeries &s : data.series) {
            out.append(',');
            const double v = s.readings.value(r, kNoReading);
            if (!std::isnan(v))
                appendValue(out, v);
        }
        out.append('\n');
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
