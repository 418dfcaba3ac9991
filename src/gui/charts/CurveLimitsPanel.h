#pragma once

#include "core/analysis/RecordCurves.h"
#include "core/analysis/RecordStatistics.h"

#include <QList>
#include <QObject>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace tq {

// What the curves shown sum up to, against limits typed in: a lower and an
// upper limit box for the temperatures and for the humidities, a line that
// says what is wrong with them, and the statistics table, one row per curve
// shown. Every curve is shown at first. Its widgets are made for the
// window that places them (parent); the curves given must outlive it.
class CurveLimitsPanel : public QObject
{
    Q_OBJECT
public:
    CurveLimitsPanel(const RecordCurves &curves, QWidget *parent);
    ~CurveLimitsPanel() override;

    // The limit boxes with their captions, in a row.
    QHBoxLayout *limitBoxes() const { return m_boxes; }
    QLabel *limitsError() const { return m_limitsError; }
    QTableWidget *statisticsTable() const { return m_table; }
    QString limitsText() const; // why limits are not in force; empty when they are
    // The limits the boxes hold; nothing when they hold no usable ones.
    const std::optional<ValueLimits> &temperatureLimits() const { return m_temperatureLimits; }
    const std::optional<ValueLimits> &humidityLimits() const { return m_humidityLimits; }

    // Which curves are shown, by series: the table sums up those.
    void setShownCurves(const QList<bool> &shown);

    // The column headings of the statistics table.
    static QStringList statisticsHeadings();
    // Seconds as the table shows them: "1小时05分00秒", "5分00秒", "0秒".
    static QString durationText(qint64 seconds);

private:
    void readLimits();
    void updateStatistics();
    // What each curve shown sums up to (by series; the hidden ones empty).
    QList<SeriesStatistics> shownStatistics() const;

    const RecordCurves &m_curves;
    qint64 m_interval = 0; // the usual recording interval of m_curves, in seconds
    QList<bool> m_shown;

    QHBoxLayout *m_boxes = nullptr;
    QLineEdit *m_temperatureLower = nullptr;
    QLineEdit *m_temperatureUpper = nullptr;
    QLineEdit *m_humidityLower = nullptr;
    QLineEdit *m_humidityUpper = nullptr;
    QLabel *m_limitsError = nullptr;
    QTableWidget *m_table = nullptr;

    std::optional<ValueLimits> m_temperatureLimits; // nothing: the boxes hold no usable limits
    std::optional<ValueLimits> m_humidityLimits;
};

} // namespace tq
