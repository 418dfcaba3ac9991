#include "gui/form/DeferredTextLayout.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace tq {

DeferredTextLayout::DeferredTextLayout(QTextDocument *document, QPlainTextEdit *box)
    : QPlainTextDocumentLayout(document), m_box(box)
{
    box->installEventFilter(this);
}

void DeferredTextLayout::install(QPlainTextEdit *box)
{
    const QString text = box->toPlainText();
    auto *document = new QTextDocument(box);
    document->setDefaultFont(box->document()->defaultFont());
    document->setDefaultTextOption(box->document()->defaultTextOption());
    document->setDocumentMargin(box->document()->documentMargin());
    document->setDocumentLayout(new DeferredTextLayout(document, box));
    box->setDocument(document);
    box->setPlainText(text);
}

void DeferredTextLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    if (!m_box->isVisible()) {
        m_behind = true;
        return;
    }
    catchUp();
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}

bool DeferredTextLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::Show)
        catchUp();
    return QPlainTextDocumentLayout::eventFilter(watched, event);
}

// Everything may have changed since the box was last seen.
void DeferredTextLayout::catchUp()
{
    if (!m_behind)
        return;
    m_behind = false;
    QPlainTextDocumentLayout::documentChanged(0, 0, document()->characterCount());
}

} // namespace tq
