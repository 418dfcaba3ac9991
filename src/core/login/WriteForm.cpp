#include "core/login/WriteForm.h"

#include "core/files/TextFile.h"

namespace tq::writeform {

namespace {
bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
} // namespace

std::optional<QByteArray> record(const QStringList &fields)
{
    QByteArray out;
    for (int i = 0; i < fields.size(); ++i) {
        const QString &f = fields[i];
        if (f.contains(u'"') || f.contains(u'\r') || f.contains(u'\n'))
            return std::nullopt;
        if (i > 0)
            out += ',';
        out += quoted(f);
    }
    out += "\r\n";
    return out;
}

QStringList fields(const QByteArray &bytes)
{
    QStringList out;
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    bool atLineStart = true;
    for (;;) {
        // Blanks before a field; at the start of a line also blank lines, so
        // an empty line (an editor's last line end, say) adds no field.
        while (i < n && (isBlank(bytes[i]) || (atLineStart && isLineEnd(bytes[i]))))
            ++i;
        if (i >= n)
            break;

        QByteArray value;
        if (bytes[i] == '"') {
            const qsizetype close = bytes.indexOf('"', i + 1);
            if (close < 0)
                break; // cut off inside the quotes: not a field
            value = bytes.mid(i + 1, close - i - 1);
            i = close + 1;
            // Anything between the closing quote and the separator is dropped.
            while (i < n && bytes[i] != ',' && !isLineEnd(bytes[i]))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && bytes[i] != ',' && !isLineEnd(bytes[i]))
                ++i;
            value = bytes.mid(start, i - start);
            while (!value.isEmpty() && isBlank(value.back()))
                value.chop(1);
        }
        out.append(QString::fromUtf8(value));

        if (i >= n)
            break;
        if (bytes[i] == ',') {
            ++i;
            atLineStart = false;
        } else {
            if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            ++i;
            atLineStart = true;
        }
    }
    return out;
}

QList<std::pair<QString, QString>> pairs(const QByteArray &bytes)
{
    const QStringList f = fields(bytes);
    QList<std::pair<QString, QString>> out;
    for (qsizetype k = 0; k + 1 < f.size(); k += 2)
        out.append({f[k], f[k + 1]});
    return out;
}

} // namespace tq::writeform
