#include "gui/form/BoxText.h"

#include "core/records/RecordText.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace tq::records {

namespace {
void insertAtEnd(QTextCursor &cursor, const QString &text)
{
    if (text.isEmpty())
        return;
    // Moving a cursor outside an edit block measures where it stands, which
    // lays out the whole paragraph: a download's text is one paragraph.
    QTextDocument *doc = cursor.document();
    cursor.beginEditBlock();
    cursor.setPosition(doc->characterCount() - 1); // before the closing paragraph mark
    cursor.insertText(text);
    cursor.endEditBlock();
}
} // namespace

void appendText(QPlainTextEdit *box, const QString &text)
{
    QTextCursor cursor(box->document());
    insertAtEnd(cursor, text);
}

void trimAndAppend(QPlainTextEdit *box, const QString &text)
{
    QTextDocument *doc = box->document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();

    const QChar blank = QLatin1Char(' ');
    int lead = 0;
    const int end = doc->characterCount() - 1; // the last character is the closing paragraph mark
    while (lead < end && doc->characterAt(lead) == blank)
        ++lead;
    if (lead > 0) {
        cursor.setPosition(0);
        cursor.setPosition(lead, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    const int last = doc->characterCount() - 1;
    int keep = last;
    while (keep > 0 && doc->characterAt(keep - 1) == blank)
        --keep;
    if (keep < last) {
        cursor.setPosition(keep);
        cursor.setPosition(last, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }

    insertAtEnd(cursor, text);
    cursor.endEditBlock();
}

bool fillGapInBox(QPlainTextEdit *box, qint64 address, int bytes, const QString &text)
{
    const auto gap = findGap(box->toPlainText(), address, bytes);
    if (!gap)
        return false;
    // Plain-text positions are document positions: a line break is one
    // character in both.
    QTextCursor cursor(box->document());
    cursor.beginEditBlock();
    cursor.setPosition(int(gap->first));
    cursor.setPosition(int(gap->first + gap->second), QTextCursor::KeepAnchor);
    cursor.insertText(text.startsWith(QLatin1Char(' ')) ? text.mid(1) : text);
    cursor.endEditBlock();
    return true;
}

} // namespace tq::records
