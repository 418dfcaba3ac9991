// The commands on the record memory: download and export.
#include "cli/Commands.h"
#include "cli/LoggerLink.h"
#include "cli/RecordFetch.h"
#include "cli/RecordOutput.h"

#include "core/files/TextFile.h"
#include "core/records/RecordText.h"

#include <QFile>

#include <cstdio>

namespace tq::cli {

namespace {
// Processing takes at most 32 values a record.
constexpr int kMaxValues = RecordProcessor::kMaxValues - 1;

std::optional<QString> outPath(const Context &ctx, Result *failure)
{
    const QString out = ctx.options.value(QStringLiteral("out"));
    if (out.isEmpty()) {
        *failure = fail(kUsage, QStringLiteral("需要 --out FILE（.xls、.csv 或 .json）"));
        return std::nullopt;
    }
    if (!records::kindOf(out)) {
        *failure = fail(kUsage,
                        QStringLiteral("输出文件 %1 的名字应以 .xls、.csv 或 .json 结尾").arg(out));
        return std::nullopt;
    }
    return out;
}

void warnRefusals(const records::Processed &p)
{
    for (const QString &line : records::refusals(p))
        terminal::errorLine(QStringLiteral("tq8860m-cli: ") + line);
}
} // namespace

Result download(Context &ctx)
{
    Result failure;
    const auto out = outPath(ctx, &failure);
    if (!out)
        return failure;
    const auto values = ctx.valuesPerRecord(0, kMaxValues, &failure);
    if (!values)
        return failure;
    const bool all = ctx.options.isSet(QStringLiteral("all"));
    const QString raw = ctx.options.value(QStringLiteral("raw"));
    if (Result r = ctx.connect(); !r.ok())
        return r;
    LoggerLink &logger = *ctx.logger;

    std::function<void()> stop;
    ctx.onInterrupt = [&stop] {
        if (stop)
            stop();
    };
    const Fetched fetched = fetchRecords(
        logger, all,
        [&ctx](qint64 page, qint64 pages) {
            ctx.progress.show(QStringLiteral("正在读取第 %1/%2 页").arg(page).arg(pages));
        },
        &stop);
    ctx.onInterrupt = nullptr;
    ctx.progress.clear();
    if (!fetched.result.ok())
        return fetched.result;

    if (!raw.isEmpty()) {
        QString error;
        if (!replaceFile(raw, fetched.dataText.toUtf8(), &error))
            return fail(kFile, QStringLiteral("原始数据文件无法写入：%1").arg(error));
    }
    // The window bounds processing by the record count it shows: the count
    // read, or for the whole memory every record it can hold.
    const records::Processed processed =
        records::process(fetched.dataText, *values, fetched.recordCount);
    if (Result r = records::writeOutput(*out, processed); !r.ok())
        return r;
    warnRefusals(processed);
    if (fetched.noRecords)
        terminal::errorLine(QStringLiteral("tq8860m-cli: 记录仪中没有记录"));
    if (!fetched.missedPages.isEmpty()) {
        QList<qint64> pages = fetched.missedPages;
        std::sort(pages.begin(), pages.end());
        return fail(kReply,
                    QStringLiteral("共 %1 页，其中 %2 页没有读到：第 %3 页；它们的记录不在 %4 中")
                        .arg(fetched.pages)
                        .arg(pages.size())
                        .arg(tq::records::numberRanges(pages), *out));
    }
    return {};
}

Result exportRaw(Context &ctx)
{
    Result failure;
    const QStringList positional = ctx.options.positionalArguments();
    if (positional.isEmpty())
        return fail(kUsage, QStringLiteral("需要原始数据文件 RAW（page.txt，或“-”为标准输入）"));
    const QString rawPath = positional.first();
    const auto out = outPath(ctx, &failure);
    if (!out)
        return failure;
    const auto values = ctx.valuesPerRecord(0, kMaxValues, &failure);
    if (!values)
        return failure;

    QByteArray bytes;
    if (rawPath == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return fail(kFile, QStringLiteral("标准输入无法读取：%1").arg(in.errorString()));
        bytes = in.readAll();
    } else {
        QString error;
        if (!readFile(rawPath, &bytes, &error))
            return fail(kFile, QStringLiteral("原始数据文件无法读取：%1").arg(error));
    }
    const QString text = records::rawText(bytes);
    if (text.trimmed().isEmpty())
        return fail(kFile, QStringLiteral("原始数据文件 %1 是空的").arg(rawPath));
    const records::Processed processed = records::process(text, *values, 0);
    if (processed.pieces <= 0)
        return fail(kFile, QStringLiteral("原始数据文件 %1 中没有记录（没有 5B 5D）").arg(rawPath));
    if (Result r = records::writeOutput(*out, processed); !r.ok())
        return r;
    warnRefusals(processed);
    return {};
}

} // namespace tq::cli
