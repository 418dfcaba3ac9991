/*
 * Plays the window's part for the download code with plain fields. The count, number and page
 * boxes hold text: reading parses it and writing formats it, so a test can put in whatever a user
 * might type. The other calls add to a text or list, or overwrite the last value, ready to be
 * checked afterwards.
 */
#pragma once

#include "core/link/NumberText.h"
#include "core/records/DownloadSteps.h"
#include "core/records/DownloadView.h"
#include "core/records/RecordText.h"

#include <QStringList>

#include <functional>

// What a download shows, kept instead of shown: it stands in for the window.
struct RecordingView final : tq::records::DownloadView {
    QString count = QStringLiteral("0");
    QString numberBox = QStringLiteral("1");
    QString pages = QStringLiteral("0");
    QString data;
    QString done;
    QStringList counters;
    QString shownAddress;
    QStringList told;
    bool progress = false;
    // The interval of the last startSteps(), 0 once stopped; no timer runs here, so a test must
    // drive the steps itself.
    int stepMs = 0;
    std::function<void(const QString &)> onCounter;

    // The boxes' texts, read as the window reads them.
    std::optional<qint64> recordCount() const override { return tq::records::intOf(count); }
    std::optional<double> number() const override { return tq::number::parse(numberBox); }
    void setNumber(double n) override { numberBox = tq::records::plainDecimal(n); }
    std::optional<double> pageCount() const override { return tq::number::parse(pages); }
    void showWholeMemory(qint64 records, qint64, qint64 p) override
    {
        count = QString::number(records);
        pages = QString::number(p);
    }
    // The counters and the messages told are kept.
    void clearTexts() override { data.clear(), done.clear(); }
    void showProgress(bool shown) override { progress = shown; }
    // The counter as the window shows it.
    void showCounter(double number) override
    {
        counters << tq::records::plainDecimal(number);
        // Runs once the number is in counters, so the handler already finds it there.
        if (onCounter)
            onCounter(counters.last());
    }
    // The address as the window shows it.
    void showAddress(double number) override { shownAddress = tq::records::plainDecimal(number); }
    void appendData(const QString &text) override { data += text; }
    bool fillGap(qint64 address, int bytes, const QString &text) override
    {
        const auto filled = tq::records::fillGap(data, address, bytes, text);
        // Without a result the data stays as it was and the caller gets false.
        if (filled)
            data = *filled;
        return bool(filled);
    }
    // Blanks at both ends of the old data go; those of the new text stay.
    void trimAndAppendData(const QString &text) override { data = data.trimmed() + text; }
    // Returns the whole text so far, not just the line added.
    QString appendDone(const QString &line) override { return done += line; }
    void startSteps(int ms) override { stepMs = ms; }
    void stopSteps() override { stepMs = 0; }
    void tell(const QString &text) override { told << text; }
};
