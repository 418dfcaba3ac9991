/*
 * Makes the limit boxes and the statistics table of the curves and keeps the table in step with
 * both the boxes and the choice of shown curves. Each edit runs readLimits(), which turns the
 * boxes into one pair of limits for temperature and one for humidity, and then updateStatistics(),
 * which sums up the shown series and refills the table. A pair that cannot be used is held as no
 * value: the error label says why and the time outside the limits shows a dash, while the other
 * figures stay.
 */
#include "gui/charts/CurveLimitsPanel.h"

#include "report/ReportText.h"

#include "core/link/NumberText.h"
#include "gui/charts/CurvePieces.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <thread>
#include <tuple>

namespace tq {

namespace {

const QString kNoValue = QStringLiteral("—");

// A limit box: nothing when empty; the number; or no value, with the
// reason, when the text is no number.
bool readLimit(QLineEdit *box, const QString &caption, std::optional<double> *limit,
               QStringList *errors)
{
    // A blank box is a valid answer, so it clears the limit and succeeds. On unreadable text
    // *limit stays as it was, and the caller has to go by the result.
    if (box->text().trimmed().isEmpty()) {
        limit->reset();
        return true;
    }
    const auto v = number::parse(box->text());
    if (!v) {
        errors->append(badBoxText(caption, QStringLiteral("数字，或留空表示不设限")));
        return false;
    }
    *limit = *v;
    return true;
}

} // namespace

CurveLimitsPanel::CurveLimitsPanel(const RecordCurves &curves, QWidget *parent)
    : QObject(parent), m_curves(curves), m_interval(usualInterval(curves)),
      m_shown(curves.series.size(), true)
{
    // The layout has no parent yet, while the widgets put into it are already children of parent.
    m_boxes = new QHBoxLayout;
    // lower and upper point at the member pointers, so assigning through them sets the members.
    // name becomes part of the object names, as in txtTemperatureLower, and the first two
    // characters of unit become part of the accessible name.
    const auto limitBoxes = [&](const QString &unit, const QString &name, QLineEdit **lower,
                                QLineEdit **upper) {
        auto *title = new QLabel(unit, parent);
        m_boxes->addWidget(title);
        for (auto [box, caption, suffix] : {std::tuple{lower, QStringLiteral("下限"), "Lower"},
                                            std::tuple{upper, QStringLiteral("上限"), "Upper"}}) {
            auto *label = new QLabel(caption, parent);
            *box = new QLineEdit(parent);
            (*box)->setObjectName(QStringLiteral("txt%1%2").arg(name, QLatin1String(suffix)));
            (*box)->setAccessibleName(unit.left(2) + caption);
            (*box)->setMaximumWidth(70);
            (*box)->setAlignment(Qt::AlignCenter);
            label->setBuddy(*box);
            m_boxes->addWidget(label);
            m_boxes->addWidget(*box);
            // The handler reads all four boxes and writes the error label and the table, so no box
            // may be given text before the constructor has made them all.
            connect(*box, &QLineEdit::textChanged, this, [this] {
                readLimits();
                updateStatistics();
            });
        }
        m_boxes->addSpacing(12);
    };
    limitBoxes(QStringLiteral("温度(℃)"), QStringLiteral("Temperature"), &m_temperatureLower,
               &m_temperatureUpper);
    limitBoxes(QStringLiteral("湿度(%RH)"), QStringLiteral("Humidity"), &m_humidityLower,
               &m_humidityUpper);

    m_limitsError = new QLabel(parent);
    m_limitsError->setObjectName(QStringLiteral("lblLimitsError"));
    m_limitsError->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    m_limitsError->hide();

    m_table = new QTableWidget(0, int(statisticsHeadings().size()), parent);
    m_table->setObjectName(QStringLiteral("tblStatistics"));
    m_table->setHorizontalHeaderLabels(statisticsHeadings());
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);

    // No signal has fired yet, so the first pass is run by hand; with empty boxes it finds no
    // limits and fills the table.
    readLimits();
    updateStatistics();
}

CurveLimitsPanel::~CurveLimitsPanel() = default;

// updateStatistics() appends its cells in exactly this order, and the table takes its column count
// from this list, so a heading added or moved here needs the same change there. The time outside
// the limits must stay last, because the tooltip is put on the last cell.
QStringList CurveLimitsPanel::statisticsHeadings()
{
    return {QStringLiteral("曲线"),    QStringLiteral("读数个数"),
            QStringLiteral("最小值"),  QStringLiteral("最小值时间"),
            QStringLiteral("最大值"),  QStringLiteral("最大值时间"),
            QStringLiteral("平均值"),  QStringLiteral("平均动力学温度"),
            QStringLiteral("超限时间")};
}

QString CurveLimitsPanel::durationText(qint64 seconds)
{
    return report::text::duration(seconds); // as the report writes it
}

QString CurveLimitsPanel::limitsText() const
{
    return m_limitsError->text();
}

// The two pairs are judged separately: a bad humidity box leaves the temperature limits in force.
// The errors of both are shown together.
void CurveLimitsPanel::readLimits()
{
    QStringList errors;
    const auto read = [&](QLineEdit *lower, QLineEdit *upper, const QString &what,
                          std::optional<ValueLimits> *limits) {
        ValueLimits l;
        bool ok = readLimit(lower, what + QStringLiteral("下限"), &l.lower, &errors);
        // readLimit() stands before "&& ok" so that the upper box is read, and its error reported,
        // even when the lower one has failed.
        ok = readLimit(upper, what + QStringLiteral("上限"), &l.upper, &errors) && ok;
        // Equal limits are accepted; 30 as lower with 20 as upper is not, and then neither of the
        // two is used.
        if (ok && l.lower && l.upper && *l.lower > *l.upper) {
            errors.append(QStringLiteral("%1下限高于上限。").arg(what));
            ok = false;
        }
        *limits = ok ? std::optional<ValueLimits>(l) : std::nullopt;
    };
    read(m_temperatureLower, m_temperatureUpper, QStringLiteral("温度"), &m_temperatureLimits);
    read(m_humidityLower, m_humidityUpper, QStringLiteral("湿度"), &m_humidityLimits);
    m_limitsError->setText(errors.join(u' '));
    m_limitsError->setVisible(!errors.isEmpty());
}

// The result has one entry per series, in series order; those of hidden curves stay
// default-constructed and carry no figures.
QList<SeriesStatistics> CurveLimitsPanel::shownStatistics() const
{
    QList<int> shown;
    for (int s = 0; s < m_curves.series.size(); ++s)
        if (m_shown.at(s))
            shown.append(s);
    QList<SeriesStatistics> out(m_curves.series.size());
    // Takes every step-th shown curve, beginning at from. With five shown, sum(0, 2) does
    // positions 0, 2 and 4 and sum(1, 2) does 1 and 3, so the two runs write different entries of
    // out.
    const auto sum = [&](qsizetype from, qsizetype step) {
        for (qsizetype k = from; k < shown.size(); k += step) {
            const int s = shown.at(k);
            const std::optional<ValueLimits> &limits =
                m_curves.series.at(s).temperature ? m_temperatureLimits : m_humidityLimits;
            // Unusable limits are passed on as empty ones, so count, extremes and means are still
            // worked out.
            out[s] = seriesStatistics(m_curves, s, limits.value_or(ValueLimits{}), m_interval);
        }
    };
    // A year of readings per curve: every other curve is summed up on a
    // second thread meanwhile. The curves are only read.
    constexpr qsizetype kWorthAThread = 100000;
    // Two curves of 50000 records just reach the threshold; a single curve is not split, however
    // long. The cast comes before the multiplication, which keeps the product out of int.
    if (shown.size() < 2 || qsizetype(m_curves.records()) * shown.size() < kWorthAThread) {
        sum(0, 1);
        return out;
    }
    // The thread works through references to this method's locals, so join() has to come before
    // the return.
    std::thread other(sum, 1, 2);
    sum(0, 2);
    other.join();
    return out;
}

// shown needs an entry for each series, as it is indexed by series number without a check here.
void CurveLimitsPanel::setShownCurves(const QList<bool> &shown)
{
    m_shown = shown;
    updateStatistics();
}

void CurveLimitsPanel::updateStatistics()
{
    const QList<SeriesStatistics> statistics = shownStatistics();
    // The table is rebuilt from nothing, and hidden curves get no row, so a row number is not a
    // series number: with the second of three curves hidden, the third is in row 1.
    m_table->setRowCount(0);
    for (int s = 0; s < m_curves.series.size(); ++s) {
        if (!m_shown.at(s))
            continue;
        const CurveSeries &series = m_curves.series.at(s);
        const std::optional<ValueLimits> &limits =
            series.temperature ? m_temperatureLimits : m_humidityLimits;
        const SeriesStatistics &st = statistics.at(s);
        const bool any = st.count > 0;
        const auto valueText = [&series](double v) { return valueWithUnit(v, series.temperature); };
        QStringList cells = {series.heading, QString::number(st.count)};
        cells << (any ? valueText(st.minimum) : kNoValue)
              << (any ? shownTime(st.minimumAt) : kNoValue)
              << (any ? valueText(st.maximum) : kNoValue)
              << (any ? shownTime(st.maximumAt) : kNoValue)
              << (any ? valueText(st.mean) : kNoValue);
        // Mean kinetic temperature does not apply to humidity, so its cell is blank instead of a
        // dash. It still has to be appended, or the last figure would slip one column to the left.
        if (!series.temperature)
            cells << QString();
        else
            cells << (st.meanKinetic ? valueText(*st.meanKinetic) : kNoValue);
        // Without a reading or a limit, a duration of zero would look as if limits had been kept,
        // so a dash is shown.
        const bool limited = any && limits && (limits->lower || limits->upper);
        cells << (limited ? durationText(st.secondsOutside()) : kNoValue);

        const int row = m_table->rowCount();
        m_table->insertRow(row);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            m_table->setItem(row, c, item);
        }
        // The cell gives a single duration; the tooltip tells how long the curve was below and how
        // long above.
        if (limited)
            m_table->item(row, int(cells.size()) - 1)
                ->setToolTip(
                    QStringLiteral("低于下限 %1，高于上限 %2")
                        .arg(durationText(st.secondsBelow), durationText(st.secondsAbove)));
    }
}

} // namespace tq
