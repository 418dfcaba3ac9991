#pragma once

#include <QString>

class QPlainTextEdit;

// Appends to the download boxes through a cursor, so that each append costs
// what it adds, not what the box already holds (a full download holds some
// 200 000 characters).
namespace tq::records {

// The box's text followed by text.
void appendText(QPlainTextEdit *box, const QString &text);

// The box's text without the blanks at its very start and end, followed by
// text; blanks inside it, and tabs and line breaks anywhere, stay.
void trimAndAppend(QPlainTextEdit *box, const QString &text);
// Puts the data text of a block in the place of its gap mark in the box.
// False, with the box untouched, when the box holds no such mark.
bool fillGapInBox(QPlainTextEdit *box, qint64 address, int bytes, const QString &text);

} // namespace tq::records
