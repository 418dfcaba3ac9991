#pragma once

#include "core/ProgressView.h"

namespace tq {

class MainForm;

// The progress panel of the form: PicCounter and its counter lblCountIC.
class ProgressPanel : public virtual ProgressView
{
public:
    explicit ProgressPanel(MainForm &form) : m_form(form) {}

    void showProgress(bool shown) override;
    void showCounter(double number) override;

private:
    MainForm &m_form;
};

} // namespace tq
