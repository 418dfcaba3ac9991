/*
 * Turns readings into lines for the standard output. Lines::of takes the named values of one
 * reading and builds either one JSON object or CSV lines, and the helpers escape each part before
 * it is joined. Only Lines keeps state, whether the CSV header is out, so one object must serve a
 * whole run.
 */
#include "cli/Output.h"

namespace tq::cli::output {

std::optional<Format> parseFormat(const QString &text)
{
    if (text == QLatin1String("text"))
        return Format::Text;
    if (text == QLatin1String("csv"))
        return Format::Csv;
    if (text == QLatin1String("json"))
        return Format::Json;
    return std::nullopt;
}

QString csvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    // Inner quotes are doubled before the outer pair is added: a"b becomes "a""b".
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

QString csvLine(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &f : fields)
        out.append(csvField(f));
    return out.join(u',');
}

QString jsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

QString jsonObject(const QList<Value> &values)
{
    QStringList members;
    members.reserve(values.size());
    for (const Value &v : values) {
        QString value;
        switch (v.kind) {
        case Value::Kind::Text:
            value = jsonString(v.text);
            break;
        case Value::Kind::Number:
            // Goes in unquoted, so the text must already be a valid JSON number.
            value = v.text;
            break;
        case Value::Kind::Missing:
            value = QStringLiteral("null");
            break;
        }
        members.append(jsonString(v.key) + u':' + value);
    }
    return u'{' + members.join(u',') + u'}';
}

QStringList Lines::of(const QList<Value> &values)
{
    QStringList lines;
    if (m_format == Format::Json) {
        lines.append(jsonObject(values));
        return lines;
    }
    QStringList keys, texts;
    for (const Value &v : values) {
        keys.append(v.key);
        texts.append(v.text);
    }
    // The first reading's keys head all later lines, so each reading must bring the same keys in
    // the same order; a missing value leaves an empty field.
    if (!m_headerDone) {
        lines.append(csvLine(keys));
        m_headerDone = true;
    }
    lines.append(csvLine(texts));
    return lines;
}

} // namespace tq::cli::output
