/*
 * Builds the Chinese texts the operator reads when a record command is refused, fails or ends with
 * something left unread. The functions keep no state and show nothing themselves: callers pass
 * counts, lists or ready-made text and get the finished wording back. Wrong box input is worded
 * through badBoxText from the box name and what the box expects. Lists of pages and records go
 * through numberRanges, and the last two functions turn the counts of a ReadingTally into
 * sentences.
 */
#include "core/records/RecordMessages.h"

#include "core/link/NumberText.h"
#include "core/records/RecordReading.h"
#include "core/records/RecordText.h"

namespace tq::records::message {

QString portClosed()
{
    return QStringLiteral("串口没有打开，无法读取记录。请先打开串口。");
}

QString downloadRunning()
{
    return QStringLiteral("正在读取记录。请等本次读取结束，或先按“停止”。");
}

QString linkBusy()
{
    return QStringLiteral("正在与记录仪通讯，请稍后再试。");
}

QString noRecords()
{
    return QStringLiteral("记录仪中没有记录");
}

QString portLost()
{
    return QStringLiteral("串口已关闭，读取已中止。");
}

QString lineSilent(int pages)
{
    return QStringLiteral("线路没有应答：连续 %1 页没有收到任何字节，读取已停止。"
                          "请检查接线、设备地址和波特率。")
        .arg(pages);
}

QString badStation()
{
    return badBoxText(QStringLiteral("设备地址"), QStringLiteral("0 到 255 的设备地址"));
}

QString badWriteStation()
{
    return badBoxText(QStringLiteral("设备地址"),
                      QStringLiteral("1 到 255 的设备地址（写命令不发往广播地址 0）"));
}

QString badRecordCount()
{
    return badBoxText(QStringLiteral("条数"),
                      QStringLiteral("记录条数（数字），可先按“读记录信息”"));
}

QString badRecordNumber()
{
    return badBoxText(QStringLiteral("正在读取第…页"),
                      QStringLiteral("要读取的页号或记录号（数字）"));
}

QString badPageCount()
{
    return badBoxText(QStringLiteral("页数"), QStringLiteral("页数（数字），可先按“读记录信息”"));
}

QString pageOutOfRange(const QString &page, const QString &address)
{
    return QStringLiteral("第 %1 页的起始地址 %2 超出记录存储器的范围（0～65535），没有读取。")
        .arg(page, address);
}

QString recordOutOfRange(const QString &record, const QString &address)
{
    return QStringLiteral("第 %1 条记录的起始地址 %2 超出记录存储器的范围（0～65535），没有读取。")
        .arg(record, address);
}

// The limit of 328 follows from pages of 200 bytes and start addresses up to 65535: page 328
// starts at 327 * 200 = 65400, page 329 would start at 65600. It is written into the text, so it
// must change together with kPageBytes or kLastByteAddress.
QString tooManyPages(const QString &pages)
{
    return QStringLiteral(
               "页数 %1 超出记录存储器的范围：最多 328 页（起始地址 0～65535），没有读取。")
        .arg(pages);
}

namespace {
QString recordsNamed(const QList<qint64> &records)
{
    // An empty list adds nothing, so pagesMissed reads on without naming a record range that does
    // not exist.
    if (records.isEmpty())
        return {};
    return QStringLiteral("这些页上的记录（第 %1 条）不完整，处理数据和导出时会被略去，"
                          "不会与别的记录拼接。")
        .arg(numberRanges(records));
}
} // namespace

QString pagesMissed(const QList<qint64> &pages, const QList<qint64> &records)
{
    // Both arg calls bind to the first literal alone, before the + joins the rest. Pages 2, 5, 6
    // and 7 give the count 4 and the list 2、5～7.
    return QStringLiteral(
               "读取结束，但有 %1 页没有读到（无应答或数据损坏），页号从 1 数起：第 %2 页。"
               "它们在数据源中以 [GAP:地址+字节数] 标出。")
               .arg(pages.size())
               .arg(numberRanges(pages)) +
           recordsNamed(records) +
           QStringLiteral("可在“正在读取第…页”中填入页号，按“单页”补读，补读的页会放回原处。");
}

QString pagesNotAskedFor(const QList<qint64> &pages, const QList<qint64> &records)
{
    return QStringLiteral("读取已中止，第 %1 页没有读取。").arg(numberRanges(pages)) +
           (records.isEmpty() ? QString()
                              : QStringLiteral("这些页上的记录（第 %1 条）没有读取。")
                                    .arg(numberRanges(records)));
}

QString pageFileFailed(const QString &reason)
{
    return QStringLiteral("无法写入 page.txt：%1。读取已中止。").arg(reason);
}

QString recordsMissed(const QList<qint64> &records)
{
    return QStringLiteral("按条读取结束，但有 %1 条记录没有读到（无应答或数据损坏）：第 %2 条。")
        .arg(records.size())
        .arg(numberRanges(records));
}

QString pageNotRead(const QString &page)
{
    return QStringLiteral("第 %1 页没有读到（无应答或数据损坏）。它在数据源中以 [GAP:地址+字节数] "
                          "标出，可再按“单页”补读。")
        .arg(page);
}

QString recordNotRead(const QString &record)
{
    return QStringLiteral("第 %1 条记录没有读到（无应答或数据损坏）。").arg(record);
}

QString dataFileFailed(const QString &reason)
{
    return QStringLiteral("无法写入 data.txt：%1。").arg(reason);
}

QString recordDownloadCut()
{
    return QStringLiteral("按条读取已中止。");
}

QStringList leftOut(const ReadingTally &tally)
{
    QStringList parts;
    // A cut record can be counted with no gap mark beside it: readRecords books the mark that cuts
    // a record on the next place, or after the last one, and a tally with a limit may end before
    // that. With a limit of 1 and the first record cut, cut is 1 and gapMarks 0, and the else
    // branch words it alone.
    if (tally.gapMarks > 0)
        parts.append(QStringLiteral("数据源中有 %1 处没有读到的数据（[GAP:地址+字节数]），"
                                    "那里的记录无法处理")
                         .arg(tally.gapMarks) +
                     (tally.cut > 0 ? QStringLiteral("，被它截断的 %1 条记录已略去").arg(tally.cut)
                                    : QString()));
    else if (tally.cut > 0)
        parts.append(QStringLiteral("有 %1 条记录被没有读到的数据截断，已略去").arg(tally.cut));
    if (tally.incomplete > 0)
        parts.append(QStringLiteral("有 %1 条记录不完整（字节不全，夹有不是字节的内容或另一条记录的"
                                    "开头，或数据源在记录中间结束），已略去")
                         .arg(tally.incomplete));
    if (tally.badTime > 0)
        parts.append(
            QStringLiteral("有 %1 条记录的日期时间无效（日期不存在，或时、分、秒超出范围），"
                           "已略去")
                .arg(tally.badTime));
    if (tally.strayFields > 0)
        parts.append(QStringLiteral("有 %1 个字节或字段不属于任何完整的记录（前面没有记录开头 5B "
                                    "5D），已略去")
                         .arg(tally.strayFields));
    return parts;
}

QString mixed(const ReadingTally &tally)
{
    QStringList parts;
    if (tally.sameTime > 0)
        parts.append(
            QStringLiteral("有 %1 条记录与前面另一条不同的记录时间相同").arg(tally.sameTime));
    if (tally.timeBack > 0)
        parts.append(QStringLiteral("记录时间有 %1 处倒退").arg(tally.timeBack));
    // Both counts share one explanation, so it is added once behind whichever parts exist, and not
    // at all when neither does.
    if (parts.isEmpty())
        return {};
    return parts.join(QStringLiteral("，")) +
           QStringLiteral("：数据源可能含有不止一台记录仪的数据（或记录仪清空过、时钟调回过），"
                          "这些记录都已保留");
}

} // namespace tq::records::message
