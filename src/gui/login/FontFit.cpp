/*
 * Finds how far a form must grow for its captions to fit, then scales its geometry by that factor.
 * Fonts stay as they are, so the controls gain room around unchanged text.
 */
#include "gui/login/FontFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tq::fontfit {

namespace {
// The size a control needs to show its caption whole.
QSize needed(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->wordWrap() ? QSize() : label->minimumSizeHint();
    // Must come before the QAbstractButton case, since a QCheckBox is one too and would be
    // measured with a push button's frame.
    if (auto *check = qobject_cast<const QCheckBox *>(w))
        return check->sizeHint();
    if (auto *button = qobject_cast<const QAbstractButton *>(w)) {
        // The caption plus the button's own frame and margins; a style's
        // minimum width for buttons is no part of it.
        QStyleOptionButton opt;
        opt.initFrom(button);
        const QRect contents = w->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, w);
        return QFontMetrics(w->font()).size(Qt::TextShowMnemonic, button->text()) +
               (w->size() - contents.size());
    }
    return {};
}

int down(double v)
{
    return int(std::floor(v));
}

int up(double v)
{
    return int(std::ceil(v));
}
} // namespace

double growthNeeded(const QWidget *form)
{
    double growth = 1.0;
    for (const QWidget *w : form->findChildren<QWidget *>()) {
        // An empty size means nothing to fit, as for wrapped labels and other widgets. A caption
        // needing 90 pixels in a width of 60 asks for 1.5.
        const QSize need = needed(w);
        if (need.isEmpty() || w->width() <= 0 || w->height() <= 0)
            continue;
        growth = std::max(
            {growth, double(need.width()) / w->width(), double(need.height()) / w->height()});
    }
    return growth;
}

void grow(QWidget *form, double factor)
{
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QRect r = w->geometry();
        // Edges are rounded outwards, so no control ends up smaller than its scaled size: x 10,
        // width 33 at 1.25 gives left 12, right edge 54, width 42.
        const int left = down(r.x() * factor), top = down(r.y() * factor);
        w->setGeometry(left, top, up((r.x() + r.width()) * factor) - left,
                       up((r.y() + r.height()) * factor) - top);
    }
    form->resize(up(form->width() * factor), up(form->height() * factor));
}

} // namespace tq::fontfit
