#pragma once

#include "core/export/XlsWriter.h"

#include <QString>
#include <memory>

class QTemporaryFile;

namespace tq {

// The spreadsheet application as the export drives it: create it, make it
// visible, open the workbook, take its first worksheet, write cells, run the
// auto-close macros, close saving, quit. No such application exists here, so
// the workbook is our own XlsWriter and closing it writes the .xls file.
class SpreadsheetWorkbook
{
public:
    enum AutoMacro { xlAutoClose = 2 };

    ~SpreadsheetWorkbook();

    // Worksheets(item): the workbook has one sheet, item 1.
    XlsWriter &worksheet(int item);
    // A workbook written here carries no macros, so there is nothing to run.
    void runAutoMacros(AutoMacro) {}
    // Close with SaveChanges: the file is written whole to the temporary file
    // and renamed to the name opened, or, when something took that name in
    // the meantime or before, to the same name with " (2)", " (3)" … before
    // ".xls". An existing file is never replaced. False with error() when
    // nothing could be saved; no half-written file is left behind then.
    bool close(bool saveChanges);

    // The file the workbook was saved as.
    QString savedPath() const { return m_savedPath; }
    QString error() const { return m_error; }

private:
    friend class SpreadsheetApplication;
    SpreadsheetWorkbook() = default;

    QString m_path;
    XlsWriter m_sheet;
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_savedPath;
    QString m_error;
};

class SpreadsheetApplication
{
public:
    // Nothing to show: there is no application window.
    void setVisible(bool) {}
    // Workbooks.Open(path). The workbook starts empty: what the application
    // would have opened is a seed file of one empty line. The temporary file
    // the workbook will be written to is made now, beside path, so a folder
    // that cannot take the file shows at once. Nothing, with *error, then.
    std::unique_ptr<SpreadsheetWorkbook> open(const QString &path, QString *error);
    void quit() {}

    // path, or for n >= 2 path with " (n)" before its ".xls".
    static QString numberedName(const QString &path, int n);
};

} // namespace tq
