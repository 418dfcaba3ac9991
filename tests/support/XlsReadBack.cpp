/*
 * Reads a written .xls file back through Python's xlrd, so the check does not rest on the
 * program's own code. run() starts the interpreter with one of two embedded scripts: one prints
 * the first sheet as JSON, which readXls() turns into an XlsContent, and the other copies a named
 * stream out byte for byte for readCompoundStream(). Both pass a failure on as the text that run()
 * put together.
 */
#include "XlsReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

const char *const kPython = "/usr/bin/python3";

// Prints the first sheet's cells as JSON, and checks the EXTSST record
// against the SST strings it indexes (xlrd itself ignores it).
const char *const kReadScript = R"PY(
import json, struct, sys, xlrd
from xlrd import compdoc

path = sys.argv[1]
book = xlrd.open_workbook(path, logfile=sys.stderr)
sheet = book.sheet_by_index(0)
cells, all_text = [], True
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            continue
        all_text = all_text and cell.ctype == xlrd.XL_CELL_TEXT
        cells.append([r + 1, c + 1, cell.value])

data = open(path, 'rb').read()
stream = compdoc.CompDoc(data, logfile=sys.stderr).get_named_stream('Workbook')
records, pos = [], 0
while pos + 4 <= len(stream):
    rid, size = struct.unpack_from('<HH', stream, pos)
    records.append((rid, pos, stream[pos + 4:pos + 4 + size]))
    pos += 4 + size
    if rid == 0x000A:
        break
starts, ext_ok, i = [], False, 0
while i < len(records):
    rid, at, body = records[i]
    if rid == 0x00FC:
        unique = struct.unpack_from('<i', body, 4)[0]
        part, off, left, chars, wide = [(at, body)], 8, unique, 0, 1
        while left > 0 or chars > 0:
            rat, rbody = part[-1]
            if off >= len(rbody):
                i += 1
                part.append((records[i][1], records[i][2]))
                off = 0
                if chars > 0:
                    wide = part[-1][1][0] & 1
                    off = 1
                continue
            if chars == 0:
                n, flags = struct.unpack_from('<HB', rbody, off)
                starts.append((rat + 4 + off, 4 + off))
                off += 3
                chars, wide, left = n, flags & 1, left - 1
                if n == 0:
                    continue
            take = min(chars, (len(rbody) - off) // (2 if wide else 1))
            if take == 0:
                off = len(rbody)
                continue
            off += take * (2 if wide else 1)
            chars -= take
    if rid == 0x00FF:
        per = struct.unpack_from('<H', body, 0)[0]
        buckets = [struct.unpack_from('<IH', body, 2 + 8 * k) for k in range((len(body) - 2) // 8)]
        want = [starts[k] for k in range(0, len(starts), per)]
        ext_ok = per >= 8 and [tuple(b) for b in buckets] == want
    i += 1

json.dump({'sheets': book.nsheets, 'name': sheet.name, 'allText': all_text,
           'extSstOk': ext_ok, 'cells': cells}, sys.stdout)
)PY";

// Writes to the binary buffer below sys.stdout, since the text layer would take only strings.
const char *const kStreamScript = R"PY(
import sys
from xlrd import compdoc
data = open(sys.argv[1], 'rb').read()
sys.stdout.buffer.write(compdoc.CompDoc(data, logfile=sys.stderr).get_named_stream(sys.argv[2]))
)PY";

// Runs a script with the arguments from sys.argv[1] on. It succeeds only on exit code 0 with
// nothing on standard error; on failure, *error is set and *out must not be relied on.
bool run(const char *script, const QStringList &args, QByteArray *out, QString *error)
{
    QProcess p;
    p.start(QString::fromLatin1(kPython),
            QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    // Allows two minutes; an interpreter that does not start also ends up here.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("reader failed: %1 %2")
                     .arg(p.errorString(), QString::fromUtf8(p.readAllStandardError()));
        return false;
    }
    *out = p.readAllStandardOutput();
    // The scripts send xlrd's log to standard error, so a file that xlrd reads but complains about
    // counts as failed.
    const QString warnings = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (!warnings.isEmpty()) {
        *error = QStringLiteral("reader warnings: ") + warnings;
        return false;
    }
    return true;
}

} // namespace

// On failure, ok keeps its initial value and error holds the reason.
XlsContent readXls(const QString &path)
{
    XlsContent c;
    QByteArray out;
    if (!run(kReadScript, {path}, &out, &c.error))
        return c;
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    c.sheets = o.value(QStringLiteral("sheets")).toInt();
    c.sheetName = o.value(QStringLiteral("name")).toString();
    // Blank cells are skipped, so a sheet without any filled cell also gives true.
    c.allText = o.value(QStringLiteral("allText")).toBool();
    // True only if an EXTSST record lists the place of every n-th string, with n at least 8: for n
    // = 8 and 20 strings, those at index 0, 8 and 16. Each place is a position in the stream and
    // one within its record, header included. With the SST record at P, the first string is at (P
    // + 12, 12): 4 bytes of header and 8 of counts come before it.
    c.extSstOk = o.value(QStringLiteral("extSstOk")).toBool();
    for (const QJsonValue &v : o.value(QStringLiteral("cells")).toArray()) {
        const QJsonArray a = v.toArray();
        // Row and column count from 1, so the top left cell is {1, 1}. A number would come out as
        // an empty string here; allText tells whether that can have happened.
        c.cells.insert({a.at(0).toInt(), a.at(1).toInt()}, a.at(2).toString());
    }
    c.ok = true;
    return c;
}

// An empty result can also be an empty stream; only a failure writes to *error.
QByteArray readCompoundStream(const QString &path, const QString &name, QString *error)
{
    QByteArray out;
    if (!run(kStreamScript, {path, name}, &out, error))
        return {};
    return out;
}
