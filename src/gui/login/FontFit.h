#pragma once

class QWidget;

namespace tq {

// A form placed control by control in pixels fits the font it was drawn
// for. At the fonts of another platform its captions can outgrow their
// controls; the whole form then grows by one factor, so that it keeps its
// proportions.
namespace fontfit {

// The factor by which the form must grow for every label, button and check
// box caption to fit its control at its font; 1 when all fit already.
double growthNeeded(const QWidget *form);

// Scales the form and every control on it by factor.
void grow(QWidget *form, double factor);

} // namespace fontfit
} // namespace tq
