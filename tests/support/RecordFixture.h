#pragma once

#include <QString>
#include <QStringList>

// Downloaded text as the processing tests feed it.
namespace fixture {

// " 5B 5D 15 07 30 08 44 24" and the words as they stand: the start of a
// record, each byte with its leading blank.
inline QString partialRecord(const QString &time, const QStringList &words)
{
    QString text = QStringLiteral(" 5B 5D ") + time;
    for (const QString &w : words)
        text += u' ' + w.left(2) + u' ' + w.mid(2);
    return text;
}

// A stored record as a page download shows it: the words given, then FFFF
// (no reading) up to its ten.
inline QString record(const QString &time, QStringList words)
{
    while (words.size() < 10)
        words << QStringLiteral("FFFF");
    return partialRecord(time, words);
}

inline const QString kTime = QStringLiteral("15 07 30 08 44 24");
inline const QString kTimeText = QStringLiteral("2015年07月30日08时44分24秒");

// The ten words of a complete record: 25.30 60.20 -1.20 0.00 125.43 -529.92,
// no reading (FFFF) …
inline const QStringList kTen = {
    QStringLiteral("09E2"), QStringLiteral("1784"), QStringLiteral("FF88"), QStringLiteral("0000"),
    QStringLiteral("30FF"), QStringLiteral("3100"), QStringLiteral("FFFF"), QStringLiteral("0001"),
    QStringLiteral("0212"), QStringLiteral("2710")};
inline const QStringList kTenTexts = {QStringLiteral("25.30"),  QStringLiteral("60.20"),
                                      QStringLiteral("-01.20"), QStringLiteral("00.00"),
                                      QStringLiteral("125.43"), QStringLiteral("-529.92"),
                                      QStringLiteral("--"),     QStringLiteral("00.01"),
                                      QStringLiteral("05.30"),  QStringLiteral("100.00")};

// The index of the word FFFF in kTen: no reading.
inline constexpr int kNoReading = 6;

} // namespace fixture
