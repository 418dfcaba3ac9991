#pragma once

#include "FakeLogger.h"
#include "HexBytes.h"

#include "core/link/Hex.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

// The record memory the download tests read: every byte tells its address,
// and record n was taken at 15-07-30 08:44 and 24 + n seconds, its last value
// n.00.
namespace downloadfixture {

inline QByteArray record(int n)
{
    const int s = 24 + n;
    QByteArray time = hex("15 07 30 08 44");
    time.append(char((s / 10) << 4 | (s % 10)));
    return FakeLogger::makeRecord(
        time, {0x09E2, 0x1784, 0x0005, 0x2710, 0xFFFF, 0, 0, 0, 0, quint16(n * 100)});
}

// Its decoded line.
inline QString line(int n)
{
    return QStringLiteral("15年07月30日08时44分%1秒：25.30  60.20  00.05  100.00  --  "
                          "00.00  00.00  00.00  00.00  %2.00  ")
        .arg(24 + n)
        .arg(n, 2, 10, QLatin1Char('0'));
}

// The memory of the fake, with records 1 to 4 at its start.
inline void fillMemory(FakeLogger &logger)
{
    for (int i = 0; i < logger.memory.size(); ++i)
        logger.memory[i] = char((i * 7 + i / 256) & 0xFF);
    for (int n = 1; n <= 4; ++n)
        logger.storeRecord(n, record(n));
}

// The data text of the memory from a byte address (FF past its end, as the
// logger answers).
inline QString memoryText(const FakeLogger &logger, int address, int bytes)
{
    QByteArray b = logger.memory.mid(address, bytes);
    return tq::replyEcho(b + QByteArray(bytes - b.size(), char(0xFF)));
}

// The byte address of every function-4 request sent.
inline QList<int> addresses(const FakeLogger &logger)
{
    QList<int> out;
    for (const QByteArray &f : logger.frames())
        if (f.size() == 8 && f.at(1) == 4)
            out.append(quint8(f.at(2)) << 8 | quint8(f.at(3)));
    return out;
}

// The lines of a file's bytes, without their LF.
inline QList<QByteArray> linesOf(const QByteArray &file)
{
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A line of page.txt as linesOf() gives it.
inline QByteArray pageLine(const QString &text)
{
    return '"' + text.toLatin1() + "\"\r";
}

// Every line of page.txt as the program writes it: a quoted data text.
inline bool wholeLines(const QByteArray &file)
{
    static const QRegularExpression item(QStringLiteral("^\"( [0-9A-F]{2})*\"\r$"));
    const QList<QByteArray> lines = file.split('\n');
    if (!file.isEmpty() && !file.endsWith("\r\n"))
        return false;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (!item.match(QString::fromLatin1(lines[i])).hasMatch())
            return false;
    return true;
}

} // namespace downloadfixture
