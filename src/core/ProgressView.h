#pragma once

namespace tq {

// The progress panel of a run over many pages or pieces: shown while it
// runs, with the number of the one under way. Downloads, processing and the
// export share the one panel.
class ProgressView
{
public:
    virtual ~ProgressView() = default;
    virtual void showProgress(bool shown) = 0;
    // The page, record or place under way; a page number given with a
    // fraction is shown with it.
    virtual void showCounter(double number) = 0;
};

} // namespace tq
