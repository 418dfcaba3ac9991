/*
 * Turns the report's data and the facts computed from it into blocks on a ReportLayout, section by
 * section from the title to the optional record tables. Each section measures its text or table
 * for the output device, reserves that height, and hands over a function that paints into the
 * reserved rectangle later. Measuring and painting must therefore agree on font, width and
 * wrapping. The footer is painted separately, because it needs the total number of pages, known
 * only after everything is laid out.
 */
#include "report/ReportSections.h"

#include "report/ReportChart.h"
#include "report/ReportTable.h"
#include "report/ReportText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <memory>

namespace tq::report {

namespace {

const double kSectionGap = ReportStyle::mm(4);
const double kChartHeight = ReportStyle::mm(78);
const double kSignatureHeight = ReportStyle::mm(26);
const QString kTo = QStringLiteral(" 至 ");

// Light colour behind the banner: the verdict's colour on paper.
QColor tint(const QColor &c)
{
    // Mixes 12 % of the colour with 88 % white: a channel at 0 becomes 0.88 and one at 1 stays 1,
    // so dark text remains readable on it.
    constexpr double k = 0.12;
    return QColor::fromRgbF(1 - k + k * c.redF(), 1 - k + k * c.greenF(), 1 - k + k * c.blueF());
}

// The height of the text when wrapped to the width. The rectangle is practically endless
// downwards, so only the width limits the text; the metrics are those of the output device,
// because the same font measures differently on another one.
double textHeight(const ReportStyle &style, const QFont &font, double width, const QString &text)
{
    return QFontMetricsF(font, style.device())
        .boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text)
        .height();
}

// Adds wrapped text that takes its own height plus 1 mm. The wrap flag and the width match those
// in textHeight; a change to one alone would let the text run out of its rectangle.
void addParagraph(ReportLayout &layout, const ReportStyle &style, const QFont &font,
                  const QString &text, double keepWithNext = 0)
{
    const double h = textHeight(style, font, layout.width(), text) + ReportStyle::mm(1);
    layout.space(ReportStyle::mm(1));
    layout.add(
        h,
        [font, text](QPainter &p, const QRectF &r) {
            p.setFont(font);
            p.setPen(ReportStyle::ink());
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        },
        keepWithNext);
}

void addHeading(ReportLayout &layout, const ReportStyle &style, const QString &text,
                double keepWithNext)
{
    // The gap goes in before the heading is placed: at the top of a page it is dropped, and when
    // the heading moves to a new page it stays behind on the old one.
    layout.space(kSectionGap);
    const QFont font = style.section();
    layout.add(
        style.lineHeight(font) + ReportStyle::mm(1.5),
        [font, text](QPainter &p, const QRectF &r) {
            p.setFont(font);
            p.setPen(ReportStyle::ink());
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop, text);
        },
        keepWithNext);
}

// Callers add all the rows, then call layOut with the page width, and only then ask for heights or
// give the table to the layout.
std::shared_ptr<ReportTable> table(const ReportStyle &style, QList<ReportTable::Column> columns)
{
    return std::make_shared<ReportTable>(std::move(columns), style.table(), style.table(true),
                                         style.device());
}

QString period(const ReportFacts &facts)
{
    return text::time(facts.first) + kTo + text::time(facts.last);
}

void addTitle(ReportLayout &layout, const ReportStyle &style, const ReportData &data)
{
    const QFont font = style.title();
    const double h = textHeight(style, font, layout.width(), data.title) + ReportStyle::mm(3);
    // The font and the title are copied into the function, as it runs long after this one has
    // returned.
    layout.add(h, [font, title = data.title](QPainter &p, const QRectF &r) {
        p.setFont(font);
        p.setPen(ReportStyle::ink());
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);
    });
}

void addInformation(ReportLayout &layout, const ReportStyle &style, const ReportData &data,
                    const ReportFacts &facts)
{
    // Two pairs of label and value side by side make four columns without headings; columns 0 and
    // 2 hold the labels. Each row added below must fill all four.
    auto t =
        table(style, {{QString(), true}, {QString(), true}, {QString(), true}, {QString(), true}});
    t->setHeaderShown(false);
    t->setLabelColumns({0, 2});
    const QString none = text::kNone.toString();
    const auto orNone = [&](const QString &s) { return s.isEmpty() ? none : s; };
    t->addRow({QStringLiteral("记录仪"), orNone(data.loggerName), QStringLiteral("地址 / 端口"),
               QStringLiteral("%1 / %2").arg(data.address ? QString::number(*data.address) : none,
                                             orNone(data.port))});
    t->addRow({QStringLiteral("记录时段"), period(facts), QStringLiteral("记录条数"),
               QString::number(facts.records)});
    // An interval of 0 means that no two records follow each other, so there is none to show. With
    // program and version both empty the text is a single space, which trimmed() empties so that
    // orNone replaces it.
    t->addRow({QStringLiteral("记录间隔"),
               facts.usualInterval > 0 ? text::duration(facts.usualInterval) : none,
               QStringLiteral("生成程序"),
               orNone(QStringLiteral("%1 %2").arg(data.program, data.version).trimmed())});
    t->addRow({QStringLiteral("生成时间"), text::zonedTime(data.generatedAt),
               QStringLiteral("生成人"), orNone(data.generatedBy)});
    t->layOut(layout.width());
    layout.add(std::move(t));
}

// The lines under the verdict. Where limits were exceeded, there is one line per value with
// events, giving each side it crossed, the total time outside and the first crossing.
QStringList verdictDetails(const ReportFacts &facts)
{
    QStringList lines;
    switch (facts.verdict) {
    case Verdict::Passed:
        lines << QStringLiteral("所有设有限值的数值均未超出限值。");
        break;
    case Verdict::NoLimits:
        lines << QStringLiteral("未设限值，不作判定。");
        break;
    case Verdict::Exceeded:
        for (const ValueFacts &v : facts.values) {
            if (v.events() == 0)
                continue;
            QStringList sides;
            // Reads the lower limit without a test: events below are counted against that limit,
            // so a count above 0 implies that it is set. The same holds for the upper limit below.
            if (v.eventsBelow > 0)
                sides << QStringLiteral("低于下限 %1 %2 次")
                             .arg(text::value(*v.limits.lower) + u' ' + text::unit(v.temperature))
                             .arg(v.eventsBelow);
            if (v.eventsAbove > 0)
                sides << QStringLiteral("高于上限 %1 %2 次")
                             .arg(text::value(*v.limits.upper) + u' ' + text::unit(v.temperature))
                             .arg(v.eventsAbove);
            // All four texts go into one arg call, which replaces the markers in a single pass; in
            // a chain of calls, a heading containing something like %2 would itself be taken for a
            // marker.
            lines << QStringLiteral("%1：%2，超限时间 %3，首次 %4")
                         .arg(v.heading, sides.join(QStringLiteral("，")),
                              text::duration(v.statistics.secondsOutside()),
                              text::time(v.firstCrossing));
        }
        break;
    }
    // Added whatever the verdict is, so that a passed report also tells which values had nothing
    // to be judged by.
    if (!facts.noReadings.isEmpty())
        lines << QStringLiteral("无读数：%1").arg(facts.noReadings.join(QStringLiteral("、")));
    return lines;
}

// Adds the coloured box with the verdict. The word and its colour come from the verdict, the
// smaller text below from verdictDetails.
void addVerdict(ReportLayout &layout, const ReportStyle &style, const ReportFacts &facts)
{
    QString word;
    QColor colour;
    switch (facts.verdict) {
    case Verdict::Passed:
        word = QStringLiteral("合格");
        colour = ReportStyle::passed();
        break;
    case Verdict::Exceeded:
        word = QStringLiteral("超限（%1）").arg(facts.exceeded.join(QStringLiteral("、")));
        colour = ReportStyle::upper();
        break;
    case Verdict::NoLimits:
        word = QStringLiteral("未判定");
        colour = ReportStyle::neutral();
        break;
    }
    const QString details = verdictDetails(facts).join(u'\n');
    const QFont big = style.font(14, true);
    const QFont small = style.body();
    const double pad = ReportStyle::mm(2.5);
    // The text wraps inside the padding, so it is measured at the width less both sides: 2 × 2.5
    // mm narrower than the box.
    const double inner = layout.width() - 2 * pad;
    const double bigHeight = textHeight(style, big, inner, QStringLiteral("结论：") + word);
    // From top to bottom: padding, verdict, 1 mm, details, padding. The painting below uses the
    // same steps; change both together, or the details leave the box.
    const double h =
        pad + bigHeight + ReportStyle::mm(1) + textHeight(style, small, inner, details) + pad;
    layout.space(ReportStyle::mm(3));
    // Captures copies of everything it uses, since the local texts, fonts and sizes are gone when
    // the page is painted.
    layout.add(h, [=](QPainter &p, const QRectF &r) {
        p.setPen(QPen(colour, ReportStyle::mm(0.5)));
        p.setBrush(tint(colour));
        p.drawRect(r);
        const QRectF in = r.adjusted(pad, pad, -pad, -pad);
        p.setPen(colour);
        p.setFont(big);
        p.drawText(QRectF(in.left(), in.top(), in.width(), bigHeight),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("结论：") + word);
        p.setPen(ReportStyle::ink());
        p.setFont(small);
        p.drawText(in.adjusted(0, bigHeight + ReportStyle::mm(1), 0, 0),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, details);
    });
}

void addStatistics(ReportLayout &layout, const ReportStyle &style, const ReportData &data,
                   const ReportFacts &facts)
{
    auto t = table(
        style, {{QStringLiteral("数值"), true},
                {QStringLiteral("单位")},
                {QStringLiteral("读数个数")},
                {QStringLiteral("最小值")},
                {QStringLiteral("最小值时间")},
                {QStringLiteral("最大值")},
                {QStringLiteral("最大值时间")},
                {QStringLiteral("平均值")},
                {QStringLiteral("平均动力学温度\nΔH = ") + text::energy(data.activationEnergy)}});
    const QString none = text::kNone.toString();
    for (const ValueFacts &v : facts.values) {
        const SeriesStatistics &st = v.statistics;
        // Without a single reading there is no minimum, maximum or mean, and the statistics'
        // fields for them must not be printed as figures.
        const bool any = st.count > 0;
        // A humidity has no mean kinetic temperature at all, so its cell stays empty instead of
        // showing the sign for a missing figure. The figure comes from meanKinetic, computed with
        // the report's ΔH as the column heading states.
        t->addRow({v.heading, text::unit(v.temperature), QString::number(st.count),
                   any ? text::value(st.minimum) : none, any ? text::time(st.minimumAt) : none,
                   any ? text::value(st.maximum) : none, any ? text::time(st.maximumAt) : none,
                   any ? text::value(st.mean) : none,
                   v.temperature ? text::value(v.meanKinetic) : QString()});
    }
    t->layOut(layout.width());
    // Keeps the heading on the same page as the first two rows, or the only one. The height is
    // taken here because the table is moved away on the next line.
    addHeading(layout, style, QStringLiteral("统计"), t->height(0, std::min(t->rows(), 2)));
    layout.add(std::move(t));
    addParagraph(layout, style, style.small(),
                 QStringLiteral("缺失的读数不计入任何一项。最小值和最大值的时间为其首次出现的时间。"
                                "平均动力学温度以 ΔH = %1、R = 8.3144 J/(mol·K) 计算。")
                     .arg(text::energy(data.activationEnergy)));
}

// Adds the limits of each value with the time spent beyond them and the number of events.
void addLimits(ReportLayout &layout, const ReportStyle &style, const ReportFacts &facts)
{
    auto t = table(style, {{QStringLiteral("数值"), true},
                           {QStringLiteral("下限")},
                           {QStringLiteral("上限")},
                           {QStringLiteral("低于下限时间")},
                           {QStringLiteral("高于上限时间")},
                           {QStringLiteral("超限次数")},
                           {QStringLiteral("首次超限时间")}});
    const QString none = text::kNone.toString();
    for (const ValueFacts &v : facts.values) {
        const QString unit = text::unit(v.temperature);
        const auto limit = [&](const std::optional<double> &l) {
            return l ? text::value(*l) + u' ' + unit : none;
        };
        // A time is shown only for a side that has a limit, but the count and the first crossing
        // as soon as either side has one. So a value with only an upper limit shows 0 events when
        // it never crossed it, and one without limits shows no number.
        const bool limited = v.hasLimits();
        t->addRow({v.heading, limit(v.limits.lower), limit(v.limits.upper),
                   v.limits.lower ? text::duration(v.statistics.secondsBelow) : none,
                   v.limits.upper ? text::duration(v.statistics.secondsAbove) : none,
                   limited ? QString::number(v.events()) : none,
                   limited ? text::time(v.firstCrossing) : none});
    }
    t->layOut(layout.width());
    addHeading(layout, style, QStringLiteral("限值与超限"), t->height(0, std::min(t->rows(), 2)));
    layout.add(std::move(t));
    // Tells the reader the rules behind the figures, which are applied elsewhere: the 1.5 is that
    // of recordGaps. With a usual interval of 60 s, a step of 90 s still continues an event and
    // one of 91 s breaks it. A change to those rules needs a change to this text.
    addParagraph(
        layout, style, style.small(),
        QStringLiteral("等于限值的读数在限值之内。每个超出限值的读数计到下一条记录为止的时间，"
                       "至多一个记录间隔（%1）；最后一条记录及记录中断前的读数计一个记录间隔。"
                       "连续超出同一限值的读数算一次超限；缺失的读数不中断连续，"
                       "记录中断（时间倒退，或与上一条记录相隔超过记录间隔的 1.5 倍）则中断。")
            .arg(facts.usualInterval > 0 ? text::duration(facts.usualInterval)
                                         : text::kNone.toString()));
}

// Adds one chart for the temperatures and one for the humidities, since the two have different
// units. The positions and the gaps are computed once and used for both.
void addCharts(ReportLayout &layout, const ReportStyle &style, const ReportData &data,
               const ReportFacts &facts)
{
    QList<double> x;
    x.reserve(data.records());
    // Seconds since the first time, with fractions: a record 90500 ms later stands at 90.5. A
    // record whose time lies before facts.first gets a negative position.
    for (const QDateTime &t : data.times)
        x.append(double(facts.first.msecsTo(t)) / 1000.0);
    const QList<bool> gaps = recordGaps(data, facts.usualInterval);
    for (const bool temperature : {true, false}) {
        // Indexes into data.series, not copies, so that the chart can find the readings and the
        // facts of the same value.
        QList<int> series;
        for (int s = 0; s < data.series.size(); ++s)
            if (data.series.at(s).temperature == temperature)
                series.append(s);
        // No series of this kind: neither heading nor empty chart.
        if (series.isEmpty())
            continue;
        // Shared because a std::function must be copyable; the captured pointer also keeps the
        // chart alive until its page is painted.
        auto chart = std::make_shared<ReportChart>(style, data, facts, series, x, gaps,
                                                   QSizeF(layout.width(), kChartHeight));
        // Asks for the whole chart's height after the heading, so both move to the next page
        // together when the chart does not fit.
        addHeading(layout, style,
                   temperature ? QStringLiteral("温度曲线（℃）")
                               : QStringLiteral("湿度曲线（%RH）"),
                   kChartHeight);
        layout.add(kChartHeight, [chart](QPainter &p, const QRectF &r) { chart->paint(p, r); });
    }
}

// The unit of the first series with this heading. An event may name a value that the report has no
// series for; its unit is then empty and the extreme stands without one.
QString unitOf(const ReportData &data, const QString &heading)
{
    for (const ReportSeries &s : data.series)
        if (s.heading == heading)
            return text::unit(s.temperature);
    return {};
}

void addAlarmEvents(ReportLayout &layout, const ReportStyle &style, const ReportData &data)
{
    // No list and an empty list differ: without a list the report says nothing about alarms, while
    // an empty one makes it state that there were none in the period.
    if (!data.alarmEvents)
        return;
    const QList<AlarmEvent> &events = *data.alarmEvents;
    if (events.isEmpty()) {
        addHeading(layout, style, QStringLiteral("报警事件"), style.lineHeight(style.body()));
        addParagraph(layout, style, style.body(), QStringLiteral("此时段内没有报警事件。"));
        return;
    }
    auto t = table(style, {{QStringLiteral("数值"), true},
                           {QStringLiteral("事件"), true},
                           {QStringLiteral("开始")},
                           {QStringLiteral("结束")},
                           {QStringLiteral("极值")},
                           {QStringLiteral("确认")},
                           {QStringLiteral("备注"), true, true}});
    for (const AlarmEvent &e : events) {
        // Nobody named means not acknowledged, whatever acknowledgedAt holds; the time goes on a
        // second line only when there is a name and the time is valid.
        QString acknowledged =
            e.acknowledgedBy.isEmpty() ? QStringLiteral("未确认") : e.acknowledgedBy;
        if (!e.acknowledgedBy.isEmpty() && e.acknowledgedAt.isValid())
            acknowledged += u'\n' + text::time(e.acknowledgedAt);
        // An invalid end marks an event that has not ended yet.
        t->addRow({e.value, e.what, text::time(e.start),
                   e.end.isValid() ? text::time(e.end) : QStringLiteral("未结束"),
                   e.extreme ? text::value(*e.extreme) + u' ' + unitOf(data, e.value)
                             : text::kNone.toString(),
                   acknowledged, e.comment});
    }
    t->layOut(layout.width());
    addHeading(layout, style, QStringLiteral("报警事件（%1 个）").arg(events.size()),
               t->height(0, 1));
    layout.add(std::move(t));
}

// Adds where the records come from and the fingerprint that identifies them, followed by a
// description of how to compute it again. The rows for the description, the batch and the remarks
// appear only when the data has them.
void addSource(ReportLayout &layout, const ReportStyle &style, const ReportData &data,
               const ReportFacts &facts)
{
    auto t = table(style, {{QString(), true}, {QString(), true, true}});
    t->setHeaderShown(false);
    t->setLabelColumns({0});
    if (!data.source.description.isEmpty())
        t->addRow({QStringLiteral("数据来源"), data.source.description});
    t->addRow({QStringLiteral("记录"),
               QStringLiteral("%1 条，%2").arg(facts.records).arg(period(facts))});
    t->addRow({QStringLiteral("记录指纹（SHA-256）"), facts.fingerprint});
    if (data.source.batch)
        t->addRow({QStringLiteral("历史链位置"), QStringLiteral("批次 %1，哈希 %2")
                                                     .arg(*data.source.batch)
                                                     .arg(data.source.batchHash)});
    if (!data.remarks.isEmpty())
        t->addRow({QStringLiteral("说明"), data.remarks.join(u'\n')});
    t->layOut(layout.width());
    // Asks for all the rows, not just two, so the heading and this short table start on a new page
    // rather than being split. Only a table too tall for a page with its heading is still cut.
    addHeading(layout, style, QStringLiteral("数据来源"), t->height(0, t->rows()));
    layout.add(std::move(t));

    // Rebuilds the first line of the fingerprinted text from the headings in series order, such as
    // “time,1#温度”.
    QStringList header{QStringLiteral("time")};
    for (const ReportSeries &s : data.series)
        header << s.heading;
    // A reader can check the fingerprint from this text alone, so the separators, the time format,
    // the two decimals and the empty field for a missing reading must match what is really hashed.
    // Changing either side alone makes the printed instructions give another result.
    addParagraph(layout, style, style.small(),
                 QStringLiteral("记录指纹的算法：将记录写成 UTF-8 文本，字段以英文逗号分隔，"
                                "每行以换行符 LF 结尾。首行为“%1”；其后按报告中的顺序每条记录一行："
                                "记录时间（yyyy-MM-dd HH:mm:ss），然后是各数值，保留两位小数"
                                "（如 25.30、-1.20），没有读数则为空。对整个文本计算 SHA-256，"
                                "以小写十六进制表示。")
                     .arg(header.join(u',')));
}

// Adds three equal columns, one per role, each with lines to fill in by hand. The role and two
// fields take three rows of 8 mm, 24 of the 26 mm reserved; a further field would need a larger
// kSignatureHeight.
void addSignatures(ReportLayout &layout, const ReportStyle &style)
{
    const QFont label = style.body(true);
    const QFont body = style.body();
    addHeading(layout, style, QStringLiteral("签字"), kSignatureHeight);
    layout.add(kSignatureHeight, [label, body](QPainter &p, const QRectF &r) {
        const double w = r.width() / 3;
        const double line = ReportStyle::mm(8);
        int i = 0;
        for (const QString &role :
             {QStringLiteral("编制"), QStringLiteral("审核"), QStringLiteral("批准")}) {
            const double left = r.left() + i++ * w;
            p.setPen(ReportStyle::ink());
            p.setFont(label);
            p.drawText(QRectF(left, r.top(), w, line), Qt::AlignLeft | Qt::AlignVCenter, role);
            p.setFont(body);
            // Row 0 holds the role, so the fields start at row 1.
            int k = 1;
            for (const QString &field : {QStringLiteral("姓名"), QStringLiteral("日期")}) {
                const double y = r.top() + k++ * line;
                const QRectF box(left, y, ReportStyle::mm(10), line);
                p.setPen(ReportStyle::ink());
                p.drawText(box, Qt::AlignLeft | Qt::AlignBottom, field + QStringLiteral("："));
                p.setPen(QPen(ReportStyle::ink(), ReportStyle::mm(0.2)));
                // The line starts after the 10 mm for the label and ends 6 mm before the next
                // column, so that neighbouring lines do not join; it lies 0.5 mm above the row's
                // bottom.
                p.drawLine(QPointF(box.right(), y + line - ReportStyle::mm(0.5)),
                           QPointF(left + w - ReportStyle::mm(6), y + line - ReportStyle::mm(0.5)));
            }
        }
    });
}

// Lists every record, in as many tables as the values need at kRecordValueColumns per table. Each
// table repeats the number and the time, so a row can be read without the other tables.
void addRecords(ReportLayout &layout, const ReportStyle &style, const ReportData &data)
{
    const int values = int(data.series.size());
    // Division rounded up: with 8 columns per table, for example, 17 values give (17 + 7) / 8 = 3
    // tables. At least one is made, so the times are listed even when there are no values.
    const int groups = std::max(1, (values + kRecordValueColumns - 1) / kRecordValueColumns);
    for (int g = 0; g < groups; ++g) {
        const int from = g * kRecordValueColumns;
        // The last table takes what is left: in that example it runs from 16 to 17 and holds a
        // single value, captioned 17–17, as the caption counts from 1 and its end is included.
        const int to = std::min(values, from + kRecordValueColumns);
        QList<ReportTable::Column> columns{{QStringLiteral("序号")}, {QStringLiteral("记录时间")}};
        for (int s = from; s < to; ++s)
            columns.append(
                {data.series.at(s).heading + u'\n' + text::unit(data.series.at(s).temperature)});
        auto t = std::make_shared<ReportTable>(columns, style.records(), style.records(true),
                                               style.device());
        QString caption = QStringLiteral("记录表（共 %1 条）").arg(data.records());
        if (groups > 1)
            caption += QStringLiteral("：第 %1–%2 个数值").arg(from + 1).arg(to);
        t->setCaption(caption, style.body(true));
        t->setRowsPerPage(kRecordRowsPerPage);
        const QString none = text::kNone.toString();
        for (int r = 0; r < data.records(); ++r) {
            QStringList cells{QString::number(r + 1), text::time(data.times.at(r))};
            for (int s = from; s < to; ++s) {
                // Reads each series at the record's index, so every series must hold as many
                // readings as there are times. A missing reading is a NaN there and must be caught
                // before it is formatted as a number.
                const double v = data.series.at(s).readings.at(r);
                cells.append(std::isnan(v) ? none : text::value(v));
            }
            t->addRow(std::move(cells));
        }
        t->layOut(layout.width());
        // Every table begins on its own page. The page before is never blank, as it holds the
        // signatures or the end of the previous table.
        layout.newPage();
        layout.add(std::move(t));
    }
}

} // namespace

// The order of the calls is the order on paper. The facts must have been computed from this same
// data, since the sections combine the two. The records come last because they begin on new pages
// and may run over many of them.
void layOutReport(ReportLayout &layout, const ReportStyle &style, const ReportData &data,
                  const ReportFacts &facts)
{
    addTitle(layout, style, data);
    addInformation(layout, style, data, facts);
    addVerdict(layout, style, facts);
    addStatistics(layout, style, data, facts);
    addLimits(layout, style, facts);
    addCharts(layout, style, data, facts);
    addAlarmEvents(layout, style, data);
    addSource(layout, style, data, facts);
    addSignatures(layout, style);
    if (data.includeRecords)
        addRecords(layout, style, data);
}

// Paints the footer of one page straight onto the painter, without the layout. It can be called
// only once the layout is complete, since it prints the total number of pages; page is printed as
// given, so it counts from 1.
void paintFooter(QPainter &painter, const ReportStyle &style, const ReportData &data,
                 const ReportFacts &facts, int page, int pages)
{
    const QRectF r = style.footer();
    const QFont font = style.small();
    const double line = style.lineHeight(font);
    // Saved and restored so that the pen and the font set here do not carry over into what the
    // caller paints next.
    painter.save();
    painter.setPen(QPen(ReportStyle::rule(), ReportStyle::mm(0.2)));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.setPen(ReportStyle::ink());
    painter.setFont(font);
    // Report time, page number and title share this one rectangle and differ only in alignment, so
    // a long title can reach into the middle. The fingerprint goes one line lower; in all the
    // footer needs 1 mm and two lines.
    const QRectF first(r.left(), r.top() + ReportStyle::mm(1), r.width(), line);
    painter.drawText(first, Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("报告时间：") + text::zonedTime(data.generatedAt));
    painter.drawText(first, Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("第 %1 页 / 共 %2 页").arg(page).arg(pages));
    painter.drawText(first, Qt::AlignRight | Qt::AlignVCenter, data.title);
    painter.drawText(first.translated(0, line), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("记录指纹（SHA-256）：") + facts.fingerprint);
    painter.restore();
}

} // namespace tq::report
