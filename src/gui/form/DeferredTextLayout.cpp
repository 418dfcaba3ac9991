/*
 * Puts off the costly layout of a text box while its text keeps growing. A change arrives in
 * documentChanged, which either lays it out or sets m_behind; a show event, a paint event or the
 * timer then calls catchUp. While m_behind is set, the base layout has missed at least one change,
 * so the next layOut covers the whole document. layOut also measures its own cost, from which the
 * next pause follows.
 */
#include "gui/form/DeferredTextLayout.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace tq {

DeferredTextLayout::DeferredTextLayout(QTextDocument *document, QPlainTextEdit *box)
    : QPlainTextDocumentLayout(document), m_box(box), m_viewport(box->viewport())
{
    // Show events are watched on the box itself, paint events on its viewport, so both need the
    // filter.
    box->installEventFilter(this);
    m_viewport->installEventFilter(this);
    m_later.setSingleShot(true);
    connect(&m_later, &QTimer::timeout, this, [this] {
        // If the box was hidden in the meantime, m_behind stays set and the next show event
        // catches up.
        if (m_box->isVisible())
            catchUp();
    });
}

void DeferredTextLayout::install(QPlainTextEdit *box)
{
    // Taken first, because setDocument below replaces the document that holds it.
    const QString text = box->toPlainText();
    auto *document = new QTextDocument(box);
    document->setDefaultFont(box->document()->defaultFont());
    document->setDefaultTextOption(box->document()->defaultTextOption());
    document->setDocumentMargin(box->document()->documentMargin());
    // QPlainTextEdit needs a document with a QPlainTextDocumentLayout, so the layout is set before
    // the box gets the document.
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
    // A layout of 5 ms asks for 500 ms and is raised to the 2 s minimum; one of 50 ms asks for 5
    // s.
    const qint64 pauseNs = qMax(kPauseForCost * m_layoutNs, kShortestPauseNs);
    if (m_sinceLayout.isValid() && m_sinceLayout.nsecsElapsed() < pauseNs) {
        m_behind = true;
        // A running timer is not restarted, or a steady stream of appends would push the layout
        // back for ever. The division rounds down, hence the added millisecond: 1.5 ms left
        // becomes 2.
        if (!m_later.isActive())
            m_later.start(int((pauseNs - m_sinceLayout.nsecsElapsed()) / 1000000 + 1));
        return;
    }
    layOut(from, charsRemoved, charsAdded);
}

bool DeferredTextLayout::eventFilter(QObject *watched, QEvent *event)
{
    // Shown again, or painted while behind: the box never shows a layout of
    // text it no longer holds.
    if ((event->type() == QEvent::Show && watched == m_box) ||
        (event->type() == QEvent::Paint && watched == m_viewport))
        catchUp();
    return QPlainTextDocumentLayout::eventFilter(watched, event);
}

void DeferredTextLayout::layOut(int from, int charsRemoved, int charsAdded)
{
    QElapsedTimer cost;
    cost.start();
    if (m_behind) {
        // Everything may have changed since the box was last laid out.
        m_behind = false;
        m_later.stop();
        // Reports the whole text as newly added, since the positions of the skipped changes were
        // not kept.
        QPlainTextDocumentLayout::documentChanged(0, 0, document()->characterCount());
    } else {
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }
    m_layoutNs = cost.nsecsElapsed();
    m_sinceLayout.restart();
}

void DeferredTextLayout::catchUp()
{
    if (m_behind)
        layOut(0, 0, 0);
}

} // namespace tq
