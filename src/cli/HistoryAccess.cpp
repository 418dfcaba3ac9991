/*
 * Turns the history options of a command line into a checked query, and the readings that come
 * back into table rows or curves. A command settles its range and row width from the options
 * first, then opens the store, and looks the logger up in it, because the query needs the logger's
 * id. curvesFromHistory walks that whole path itself. A step that fails returns nothing and leaves
 * the cause behind the pointer it was given, so callers must test the result before using it.
 */
#include "cli/HistoryAccess.h"

#include "cli/Commands.h"

#include "core/export/RecordProcessor.h"
#include "core/history/HistorySettings.h"
#include "core/live/LiveValues.h"
#include "core/records/MemoryRecord.h"
#include "core/settings/ProgramFolder.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace tq::cli::hist {

namespace {
// The bounds of a range left open: before and after any time a logger or a
// computer clock can give.
const QDateTime kEarliest(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
const QDateTime kLatest(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);

// Gives the value in hundredths, so 2345 stands for 23.45. Nothing comes back for a cycle without
// a reply, an index outside the words, or a word holding the no-reading mark, which lets callers
// loop without checks of their own.
std::optional<qint32> hundredthsOf(const history::Reading &r, int i)
{
    // The order matters: the index is proven to be in range before words[i] is read.
    if (!r.replied || i < 0 || i >= history::kWords || r.words[i] == history::kNoReading)
        return std::nullopt;
    // Live registers and memory records mark negative values differently.
    return r.source == history::Source::Live ? live::hundredths(r.words[i])
                                             : tq::records::signedHundredths(r.words[i]);
}
} // namespace

// Whichever of the two steps fails writes *why. The caller owns the store returned, and a store
// that failed to open is destroyed here.
std::unique_ptr<history::HistoryStore> open(const ProgramFolder &folder, QString *why)
{
    const auto url = history::historyUrlOf(folder.path(), why);
    if (!url)
        return nullptr;
    auto store = std::make_unique<history::HistoryStore>();
    if (!store->open(*url, why))
        return nullptr;
    return store;
}

// Parts left out are filled from the low end for a beginning and from the high end for an end:
// "2024-03-05 10:30" becomes 10:30:00.000 as a beginning and 10:30:59.999 as an end.
std::optional<QDateTime> parseTime(const QString &text, bool endOfRange)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?: (\\d{2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern only counts digits, so 2023-02-29 gets this far and is refused here, as 24:00 is
    // by the time check below.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const bool hasTime = m.hasCaptured(4);
    const bool hasSeconds = m.hasCaptured(6);
    const int hour = hasTime ? m.captured(4).toInt() : (endOfRange ? 23 : 0);
    const int minute = hasTime ? m.captured(5).toInt() : (endOfRange ? 59 : 0);
    const int second = hasSeconds ? m.captured(6).toInt() : (endOfRange ? 59 : 0);
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;
    // The typed digits are the logger's local time. Marking them UTC keeps them as they stand,
    // with no zone shift and no hour lost to daylight saving.
    QDateTime at(date, time, Qt::UTC);
    // Whole seconds are what a logger stamps; the end of a range takes in the
    // last one whole.
    return endOfRange ? at.addMSecs(999) : at;
}

std::optional<Range> rangeOf(const Context &ctx, Result *failure)
{
    Range range{kEarliest, kLatest, history::Source::All};
    // --from is handled first, so it is the one reported when both are bad. An option given with
    // an empty value is an error, not an open bound.
    for (const bool end : {false, true}) {
        const QString name = end ? QStringLiteral("to") : QStringLiteral("from");
        if (!ctx.options.isSet(name))
            continue;
        const QString text = ctx.options.value(name);
        const auto at = parseTime(text, end);
        if (!at) {
            *failure = fail(kUsage, QStringLiteral("--%1 应为 YYYY-MM-DD[ HH:MM[:SS]]（记录仪的当地"
                                                   "时间，日期和时间都要存在），而不是“%2”")
                                        .arg(name, text));
            return std::nullopt;
        }
        (end ? range.to : range.from) = *at;
    }
    // Equal days pass: --from and --to both 2024-03-05 cover 00:00:00.000 to 23:59:59.999.
    if (range.from > range.to) {
        *failure = fail(kUsage, QStringLiteral("--from %1 晚于 --to %2")
                                    .arg(ctx.options.value(QStringLiteral("from")),
                                         ctx.options.value(QStringLiteral("to"))));
        return std::nullopt;
    }
    // An empty value and "all" both keep the default. The match is case-sensitive, so "Live" is
    // refused.
    const QString source = ctx.options.value(QStringLiteral("source"));
    if (source == QLatin1String("memory"))
        range.source = history::Source::Memory;
    else if (source == QLatin1String("live"))
        range.source = history::Source::Live;
    else if (!source.isEmpty() && source != QLatin1String("all")) {
        *failure = fail(
            kUsage, QStringLiteral("--source 应为 memory、live 或 all，而不是“%1”").arg(source));
        return std::nullopt;
    }
    return range;
}

std::optional<history::Logger> namedLogger(const Context &ctx, history::HistoryStore &store,
                                           Result *failure)
{
    const QString name = ctx.options.value(kLoggerOption).trimmed();
    if (name.isEmpty()) {
        *failure =
            fail(kUsage, QStringLiteral("需要 --logger NAME（见 tq8860m-cli history list）"));
        return std::nullopt;
    }
    // The error text tells two empty results apart: still empty means the name is unknown, a usage
    // error, while a text means the lookup itself failed.
    QString error;
    const auto logger = store.findLogger(name, &error);
    if (!logger)
        *failure = error.isEmpty()
                       ? fail(kUsage, QStringLiteral("历史数据库 %1 中没有记录仪“%2”（见 "
                                                     "tq8860m-cli history list）")
                                          .arg(store.url().display(), name))
                       : fail(kHistory, error);
    return logger;
}

std::optional<int> rowValues(Context &ctx, Result *failure)
{
    // A count typed by the operator is held to the words of a record. Without one, a wider number
    // is accepted and valuesFor turns it into the width of a row.
    if (ctx.options.isSet(QStringLiteral("values")))
        return ctx.valuesPerRecord(0, tq::records::kRecordWords, failure);
    const auto v = ctx.valuesPerRecord(0, std::numeric_limits<qint16>::max(), failure);
    return v ? std::optional<int>(RecordProcessor::valuesFor(*v)) : std::nullopt;
}

records::Processed processedOf(const QList<history::Reading> &readings, int valuesPerRecord)
{
    records::Processed p;
    p.valuesPerRecord = RecordProcessor::valuesFor(valuesPerRecord);
    p.places = int(readings.size());
    p.records.reserve(readings.size());
    int place = 0;
    for (const history::Reading &r : readings) {
        RecordProcessor::Row row;
        row.timeText = RecordProcessor::timeTextOf(r.time);
        // A missing value is appended too, as an empty cell, so later values stay in their own
        // columns.
        for (int i = 0; i < p.valuesPerRecord; ++i)
            row.values.append(hundredthsOf(r, i));
        // Places count from 1, and a cycle without a reply takes one as well.
        p.records.append({++place, r.time, std::move(row), r.raw()});
    }
    return p;
}

// Every replied reading adds one entry to times, pieces, breakBefore and each column, so these
// lists stay equally long. For replied, unanswered, replied with rising times, pieces is 1, 3 and
// breakBefore is false, true.
RecordCurves curvesOf(const QList<history::Reading> &readings, int valuesPerRecord)
{
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    RecordCurves curves;
    const int values = RecordProcessor::valuesFor(valuesPerRecord);
    QList<QList<double>> columns(values);
    bool lost = false; // a cycle without a reply since the reading before
    int piece = 0;
    for (const history::Reading &r : readings) {
        // Counted before the skip below, so a piece is the reading's place in the input, not among
        // the points.
        ++piece;
        if (!r.replied) {
            lost = true;
            continue;
        }
        // Must be worked out before the new time is appended. Equal times do not break the curve,
        // and neither does anything ahead of the first point.
        const bool back = !curves.times.isEmpty() && r.time < curves.times.constLast();
        curves.breakBefore.append(!curves.times.isEmpty() && (lost || back));
        curves.times.append(r.time);
        curves.pieces.append(piece);
        for (int i = 0; i < values; ++i) {
            const auto h = hundredthsOf(r, i);
            columns[i].append(h ? double(*h) / 100.0 : kNone);
        }
        lost = false;
    }
    // Reached for an empty list and for one holding only unanswered cycles; the curves then have
    // no series either.
    if (curves.times.isEmpty())
        return curves;
    for (int i = 0; i < values; ++i) {
        CurveSeries s;
        s.index = i;
        s.heading = RecordProcessor::heading(i);
        // Values alternate, beginning with a temperature: indexes 0, 2 and 4 are marked, 1 and 3
        // are not.
        s.temperature = i % 2 == 0;
        s.values = std::move(columns[i]);
        curves.series.append(std::move(s));
    }
    return curves;
}

std::optional<RecordCurves> curvesFromHistory(Context &ctx, int valuesPerRecord, Result *failure)
{
    const auto range = rangeOf(ctx, failure);
    if (!range)
        return std::nullopt;
    // namedLogger makes the same test, but needs an open store. Testing here reports a forgotten
    // name as a usage error even when the history cannot be opened.
    if (ctx.options.value(kLoggerOption).trimmed().isEmpty()) {
        *failure =
            fail(kUsage, QStringLiteral("需要 --logger NAME（见 tq8860m-cli history list）"));
        return std::nullopt;
    }
    QString error;
    const auto store = open(ctx.folder, &error);
    if (!store) {
        *failure = fail(kHistory, error);
        return std::nullopt;
    }
    const auto logger = namedLogger(ctx, *store, failure);
    if (!logger)
        return std::nullopt;
    const auto readings = store->query(logger->id, range->from, range->to, range->source, &error);
    if (!readings) {
        *failure = fail(kHistory, error);
        return std::nullopt;
    }
    if (readings->isEmpty()) {
        // As for a raw text without records: there is nothing to sum up.
        *failure = fail(kFile, QStringLiteral("历史数据库 %1 中记录仪“%2”在这段时间没有读数")
                                   .arg(store->url().display(), logger->name));
        return std::nullopt;
    }
    return curvesOf(*readings, valuesPerRecord);
}

} // namespace tq::cli::hist
