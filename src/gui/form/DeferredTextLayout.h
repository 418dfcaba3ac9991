#pragma once

#include <QElapsedTimer>
#include <QPlainTextDocumentLayout>
#include <QTimer>

class QPlainTextEdit;

namespace tq {

// The layout of a text box that grows faster than it can be seen.
//
// A plain text box lays out a paragraph again on every change to it. The
// downloads append their data text to one paragraph without line breaks,
// so each append costs as much as the whole text so far. While the box lies
// on a tab that is not shown, this layout only records that something
// changed and catches up once, when the box is shown. While it is shown, it
// lays out at most every two seconds, and less often when laying out would
// take more than a hundredth of the time: appends that come faster than that
// (pages read back to back) are shown together a moment later, each slower
// one at once as before. The text itself never waits: only its layout does.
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
    // The time between two layouts of a shown box: a multiple of what the
    // last one cost, and never less than two seconds, so that a download
    // coming at the pace of the wire costs the processor next to nothing.
    static constexpr qint64 kPauseForCost = 100;
    static constexpr qint64 kShortestPauseNs = qint64(2000) * 1000 * 1000;

    DeferredTextLayout(QTextDocument *document, QPlainTextEdit *box);
    // Lays out what changed, and everything when it is behind; notes the cost.
    void layOut(int from, int charsRemoved, int charsAdded);
    void catchUp();

    QPlainTextEdit *m_box;
    QWidget *m_viewport; // kept: the box cannot be asked for it while it is destroyed
    bool m_behind = false;
    QElapsedTimer m_sinceLayout;
    qint64 m_layoutNs = 0; // what the last layout of the shown box cost
    QTimer m_later;        // the layout of the shown box that was put off
};

} // namespace tq
