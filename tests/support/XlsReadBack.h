#pragma once

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>

// Reads a saved .xls with an independent reader: Debian's python3-xlrd,
// run as /usr/bin/python3 (a python3 earlier on PATH may lack it).
struct XlsContent {
    bool ok = false;
    QString error; // why it could not be read, or the reader's warnings
    int sheets = 0;
    QString sheetName;
    bool allText = true;                  // every non-empty cell is a text cell
    bool extSstOk = false;                // the EXTSST buckets point at their strings
    QMap<QPair<int, int>, QString> cells; // (row, column) from 1 -> text
};

XlsContent readXls(const QString &path);

// The stream of that name in a compound file, as xlrd's own compound file
// reader gives it; empty with *error when it cannot.
QByteArray readCompoundStream(const QString &path, const QString &name, QString *error);
