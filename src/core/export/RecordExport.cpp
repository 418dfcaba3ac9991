#include "core/export/RecordExport.h"

#include "core/export/RecordProcessor.h"
#include "core/export/Spreadsheet.h"
#include "core/export/WorkbookSheet.h"
#include "core/files/FileWriting.h"
#include "core/link/CommandGate.h"
#include "core/link/NumberText.h"
#include "core/link/RequestCycle.h"
#include "core/records/RecordMessages.h"
#include "core/settings/ProgramFolder.h"
#include "core/settings/ProgramState.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace tq {

namespace {

const QString kEmptySource = QStringLiteral("数据源为空，请先读取记录仪数据!");
const QString kWorkbookInUse = QStringLiteral("EXCEL已打开");
const QString kExported = QStringLiteral("EXCEL数据表已成功生成，文件所在位置为");
const QString kNotExported = QStringLiteral("EXCEL数据表未能生成：");

QString sheetFullText(int row, int column)
{
    return kNotExported + QStringLiteral("第%1行第%2列超出了工作表的范围（最多%3行、%4列）。")
                              .arg(row)
                              .arg(column)
                              .arg(XlsWriter::kMaxRows)
                              .arg(XlsWriter::kMaxColumns);
}

// Why the folder is missing after CreateNewDirectory: the nearest folder
// above it that exists tells why nothing could be made in it (no write
// permission, a read-only disk). Empty when no cause shows.
QString whyFolderMissing(const QString &folder)
{
    QFileInfo info(folder);
    for (;;) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return {};
        info = QFileInfo(parent);
        if (!info.exists())
            continue;
        return files::whyNotWritable(parent);
    }
}

// The workbook could not be opened. When the data folder was not made, the
// file's own reason ("No such file or directory") hides the first cause.
QString workbookNotOpened(const QString &folder, const QString &path, const QString &why)
{
    const QString file = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink()) {
        const QString cause = whyFolderMissing(folder);
        if (!cause.isEmpty())
            return QStringLiteral("文件夹“%1”无法创建（%2），文件“%3”无法写入。")
                .arg(QDir::toNativeSeparators(folder), cause, file);
    }
    return QStringLiteral("文件“%1”无法写入（%2）。").arg(file, why);
}

} // namespace

void CreateNewDirectory(const QString &DirName)
{
    QDir().mkpath(DirName);
}

QString workbookName(const QDateTime &at)
{
    return QStringLiteral("%1-%2-%3-%4.xls")
        .arg(at.date().month())
        .arg(at.date().day())
        .arg(at.time().hour())
        .arg(at.time().minute());
}

RecordExport::RecordExport(CoreContext &ctx, ExportView &view) : m_ctx(ctx), m_view(view) {}

RecordExport::~RecordExport() = default;

bool RecordExport::running() const
{
    return m_ctx.gate.running(CommandGate::Activity::Processing);
}

bool RecordExport::mayRun() const
{
    return !running() && !m_ctx.link.waiter().stopped();
}

void RecordExport::letEventsIn()
{
    m_ctx.link.DelayMs(0);
}

// Empties the decoded lines, shows the progress panel and takes the records
// of the data text. False, after the message, when there is no data text at all.
bool RecordExport::beginRun()
{
    m_stopped = false;
    m_limit = 0;
    m_view.clearLines();
    m_view.showProgress(true);
    m_tables =
        std::make_unique<RecordProcessor>(m_view.sourceRecords(), m_ctx.state.valuesPerRecord);
    m_view.showProcessing(m_tables->lastPiece());
    m_view.showCounter(1);
    if (m_tables->lastPiece() == -1) {
        m_view.tell(kEmptySource, ExportView::Tone::Note);
        m_view.showProgress(false);
        return false;
    }
    return true;
}

// The place loop shared by processing and export: one line per record and,
// with a sheet, one row.
RecordExport::RunEnd RecordExport::runPieces(XlsWriter *sheet)
{
    const RecordProcessor &tables = *m_tables;
    for (int j = 1; j <= tables.lastPiece(); ++j) {
        m_piece = j;
        m_view.showCounter(j);
        const auto limit = m_view.limit();
        if (!limit)
            return RunEnd::BadLimit;
        const double L = std::trunc(*limit);
        m_limit = L;
        if (L > 0 && j > L)
            break;

        const auto row = tables.take(j);
        if (!row)
            continue;
        if (sheet && !workbook::writeRow(*sheet, j, *row))
            return RunEnd::SheetFull;
        m_view.appendLine(RecordProcessor::line(*row, j));
        letEventsIn();
        if (m_stopped || m_ctx.link.waiter().stopped())
            return RunEnd::Stopped;
    }
    return RunEnd::Done;
}

QString RecordExport::readingText() const
{
    const qsizetype places = m_tables->reading().places.size();
    const records::ReadingTally tally =
        m_tables->reading().tally(m_limit > double(places) ? 0 : qint64(m_limit));
    QStringList parts;
    for (const QString &part : records::message::leftOut(tally))
        parts.append(part + u'。');
    if (tally.gapMarks > 0)
        parts.append(QStringLiteral("可用“单页”补读那些页后再处理。"));
    if (const QString mixed = records::message::mixed(tally); !mixed.isEmpty())
        parts.append(mixed + u'。');
    return parts.join(u'\n');
}

void RecordExport::process()
{
    if (!mayRun())
        return;
    RunEnd end = RunEnd::Stopped;
    {
        const CommandGate::Mark processing(m_ctx.gate, CommandGate::Activity::Processing);
        if (beginRun()) {
            end = runPieces(nullptr);
            m_view.showProgress(false);
        }
    }
    // A stopped run, or one that could not read its record limit, went
    // through only part of the text.
    if (end == RunEnd::Stopped || end == RunEnd::BadLimit)
        return;
    if (const QString told = readingText(); !told.isEmpty())
        m_view.tell(told, ExportView::Tone::Warning);
}

void RecordExport::exportFailed(const QString &why)
{
    m_view.tell(kNotExported + why, ExportView::Tone::Failure);
}

void RecordExport::exportWorkbook()
{
    if (!mayRun())
        return;
    // Half a download is no table: the pages still to come would be missing
    // from a workbook that says it was made.
    if (m_ctx.gate.download() != CommandGate::Download::None) {
        m_view.tell(kNotExported +
                        QStringLiteral("正在读取记录，请等读取结束（或按“停止”）后再导出。"),
                    ExportView::Tone::Warning);
        return;
    }
    const CommandGate::Mark processing(m_ctx.gate, CommandGate::Activity::Processing);
    if (!beginRun())
        return;
    QString path;
    const std::unique_ptr<SpreadsheetWorkbook> book = openWorkbook(&path);
    if (!book)
        return;

    const RunEnd end = runPieces(&book->worksheet(1));
    m_view.showProgress(false);
    switch (end) {
    case RunEnd::Done:
        break;
    case RunEnd::Stopped:
        return; // nothing is saved, nothing shown
    case RunEnd::BadLimit:
        exportFailed(badBoxText(QStringLiteral("条数"), QStringLiteral("记录条数")));
        return;
    case RunEnd::SheetFull:
        exportFailed(sheetFullText(m_piece + workbook::kFirstDataRow, 1));
        return;
    }
    saveWorkbook(*book, path);
}

std::unique_ptr<SpreadsheetWorkbook> RecordExport::openWorkbook(QString *path)
{
    const QString dataFolder = m_ctx.folder.file(QStringLiteral("data"));
    if (!QFileInfo::exists(dataFolder))
        CreateNewDirectory(dataFolder);
    if (!QFileInfo(dataFolder).isDir())
        CreateNewDirectory(dataFolder + u'/');

    m_view.showCounter(1);
    m_view.showProgress(true);
    // Another program has the workbook open; it owns this marker.
    if (QFileInfo::exists(m_ctx.folder.file(QStringLiteral("excel.bz")))) {
        m_view.tell(kWorkbookInUse, ExportView::Tone::Note);
        letEventsIn();
        m_view.showProgress(false);
        return nullptr;
    }

    *path = QDir(dataFolder).filePath(workbookName(m_ctx.now()));
    // Where the spreadsheet application would open a seed file of one empty
    // line, the workbook starts empty in memory; it reaches the disk whole
    // under a name no other file has (never the seed's name over an older
    // export), so no seed file is written.
    SpreadsheetApplication excel;
    excel.setVisible(true);
    QString why;
    std::unique_ptr<SpreadsheetWorkbook> book = excel.open(*path, &why);
    if (!book) {
        m_view.showProgress(false);
        exportFailed(workbookNotOpened(dataFolder, *path, why));
        return nullptr;
    }

    workbook::writeHeadings(book->worksheet(1), m_tables->valuesPerRecord());
    return book;
}

void RecordExport::saveWorkbook(SpreadsheetWorkbook &book, const QString &path)
{
    book.runAutoMacros(SpreadsheetWorkbook::xlAutoClose);
    if (book.close(true)) {
        QString told = kExported + QDir::toNativeSeparators(book.savedPath());
        if (const QString reading = readingText(); !reading.isEmpty())
            told += u'\n' + reading;
        m_view.tell(told, ExportView::Tone::Note);
    } else {
        exportFailed(QStringLiteral("文件“%1”无法写入（%2）。")
                         .arg(QDir::toNativeSeparators(path), book.error()));
    }
    letEventsIn();
    m_view.showProgress(false);
}

} // namespace tq
