/*
 * Takes stay-on-top away from the program's other windows around a modal dialog and gives it back
 * afterwards. NormalizeForms records each window's old state in a frame before changing it, and
 * RestoreForms undoes the newest frame. The frames share one static stack without a lock, so calls
 * must pair up, last in first out, on the GUI thread.
 */
#include "framework/FormStyles.h"

#include "framework/VCL_FunctionsWidgets.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

struct TSetAside
{
    // Becomes null if the window is destroyed during the modal loop; RestoreForms then skips it.
    QPointer<QWidget> Form;
    bool StayOnTop = false;
    int Tag = 0;
};

using TFrame = std::vector<TSetAside>;

std::vector<TFrame> &Frames()
{
    static std::vector<TFrame> frames;
    return frames;
}

bool IsForm(const QWidget *w)
{
    // Compares the whole window type, so tool windows, popups and tooltips are left alone.
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

void SetStayOnTop(QWidget *form, bool on)
{
    if (form->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    // Changing window flags hides a window; show it again without taking the focus.
    const bool visible = form->isVisible();
    const bool noActivate = form->testAttribute(Qt::WA_ShowWithoutActivating);
    form->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) {
        form->setAttribute(Qt::WA_ShowWithoutActivating, true);
        form->show();
        form->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    }
}

} // namespace

void TFromStyles::NormalizeForms(QWidget *ExceptForm)
{
    TFrame frame;
    for (QWidget *form : QApplication::topLevelWidgets()) {
        if (form == ExceptForm || !IsForm(form))
            continue;
        // Must be read before the two changes below. A window already set aside by an outer frame
        // is recorded as false and -1, so the inner restore leaves it set aside.
        TSetAside entry{form, form->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                        ControlTag(form)};
        SetStayOnTop(form, false);
        SetControlTag(form, -1);
        frame.push_back(entry);
    }
    Frames().push_back(std::move(frame));
}

void TFromStyles::RestoreForms()
{
    if (Frames().empty())
        return;
    const TFrame frame = std::move(Frames().back());
    Frames().pop_back();
    for (const TSetAside &entry : frame) {
        if (!entry.Form)
            continue;
        try {
            SetStayOnTop(entry.Form, entry.StayOnTop);
            SetControlTag(entry.Form, entry.Tag);
        } catch (...) {
            // One window that cannot be restored must not keep the others set aside.
        }
    }
}

int TFromStyles::Depth()
{
    return static_cast<int>(Frames().size());
}

int ShowModalNormalized(QDialog *Form)
{
    struct TRestore
    {
        ~TRestore() { TFromStyles::RestoreForms(); }
    };
    TFromStyles::NormalizeForms(Form);
    // Constructed after the frame is pushed: if NormalizeForms throws, no destructor runs to pop
    // an outer dialog's frame.
    TRestore restore;
    return Form->exec();
}
