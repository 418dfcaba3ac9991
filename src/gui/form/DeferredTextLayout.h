#pragma once

#include <QPlainTextDocumentLayout>

class QPlainTextEdit;

namespace tq {

// The layout of a text box that nobody sees is left until it is seen.
//
// A plain text box lays out a paragraph again on every change to it. The
// downloads append their data text to one paragraph without line breaks,
// so while the box lies on a tab that is not shown, each append would cost
// as much as the whole text so far. This layout records that something
// changed and catches up once, when the box is shown.
class DeferredTextLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT
public:
    // Gives the box a document with this layout; its text moves along.
    static void install(QPlainTextEdit *box);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DeferredTextLayout(QTextDocument *document, QPlainTextEdit *box);
    void catchUp();

    QPlainTextEdit *m_box;
    bool m_behind = false;
};

} // namespace tq
