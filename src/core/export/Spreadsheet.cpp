#include "core/export/Spreadsheet.h"

#include "core/files/FileWriting.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>

namespace tq {

namespace {
constexpr int kMaxNumberedCopies = 9999;
} // namespace

QString SpreadsheetApplication::numberedName(const QString &path, int n)
{
    if (n < 2)
        return path;
    const QString suffix = QStringLiteral(".xls");
    const QString base =
        path.endsWith(suffix, Qt::CaseInsensitive) ? path.chopped(suffix.size()) : path;
    return QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
}

std::unique_ptr<SpreadsheetWorkbook> SpreadsheetApplication::open(const QString &path,
                                                                  QString *error)
{
    std::unique_ptr<SpreadsheetWorkbook> book(new SpreadsheetWorkbook);
    book->m_path = path;
    // Named after the workbook but without its ".xls" ending, so that an
    // export never takes a leftover temporary file for a workbook.
    book->m_file = std::make_unique<QTemporaryFile>(path + QStringLiteral(".XXXXXX"));
    if (!book->m_file->open()) {
        if (error)
            *error = book->m_file->errorString();
        return nullptr;
    }
    return book;
}

SpreadsheetWorkbook::~SpreadsheetWorkbook() = default;

XlsWriter &SpreadsheetWorkbook::worksheet(int)
{
    return m_sheet;
}

bool SpreadsheetWorkbook::close(bool saveChanges)
{
    if (!saveChanges) {
        m_file.reset();
        return true;
    }
    bool written = files::writeAll(*m_file, m_sheet.save());
    // On the disk before it gets its name: a crash never leaves a workbook
    // with the right name and half its bytes.
    if (written && !files::syncToDisk(*m_file, &m_error)) {
        m_file.reset(); // removes the temporary file
        return false;
    }
    if (written) {
        m_file->close();
        written = m_file->error() == QFileDevice::NoError;
    }
    if (!written) {
        m_error = m_file->errorString();
        m_file.reset();
        return false;
    }

    for (int n = 1; n <= kMaxNumberedCopies; ++n) {
        const QString candidate = SpreadsheetApplication::numberedName(m_path, n);
        if (files::pathTaken(candidate))
            continue;
        const int failure = files::renameNoReplace(m_file->fileName(), candidate);
        if (failure == 0) {
            m_file->setAutoRemove(false);
            m_file.reset();
            m_savedPath = candidate;
            return true;
        }
        if (failure != EEXIST) { // EEXIST: another program took the name just now
            m_error = qt_error_string(failure);
            m_file.reset();
            return false;
        }
    }
    m_error = QStringLiteral("no free name up to \"%1\"")
                  .arg(SpreadsheetApplication::numberedName(m_path, kMaxNumberedCopies));
    m_file.reset();
    return false;
}

} // namespace tq
