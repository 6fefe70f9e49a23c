/*
 * Turns the many ways of asking for a message box into one call on a TDialogMessage. The
 * convenience methods pick buttons, icon and title and pass down to an overload that takes
 * TMessageBoxButtons; those overloads, like the timer and spin methods, go through WithDialog,
 * which creates, shows and frees the dialog on the main thread. The answer travels back as a modal
 * result, which OkCancel and YesNo reduce to a bool. Standard captions and the icons' default
 * titles are looked up through Hooks::GetVar on each call, so they are not cached here.
 */
#include "framework/MessageBox_Functions.h"

#include "core/Extension_Functions.h"
#include "core/Hooks.h"
#include "core/Thread_Functions.h"
#include "core/Type_Functions.h"
#include "framework/Dialog_Message.h"

#include <QCheckBox>
#include <QGuiApplication>

#include <memory>

namespace {

struct TStandardButton
{
    TMessageBoxButton Button;
    // Key for Hooks::GetVar, not the caption itself.
    const char *Key;
    // The modal result the button stands for; OkCancel and YesNo compare against these values.
    int ID;
};

// AddButtons walks this table from top to bottom, so its order is the order of the buttons in a
// box.
const TStandardButton StandardButtons[] = {
    {TMessageBoxButton::mbxOK, "Ok", mrOk},
    {TMessageBoxButton::mbxYes, "Yes", mrYes},
    {TMessageBoxButton::mbxNo, "No", mrNo},
    {TMessageBoxButton::mbxCancel, "Cancel", mrCancel},
};

// Every box is built and shown on the main thread; a worker hands the whole box over and
// waits for its answer.
template <typename TShow> int OnMainThread(TShow show)
{
    if (TThreadUtil::IsMainThread())
        return show();
    DebugOutput(QStringLiteral("TMessageBox. Non main thread"));
    // Remains the answer if show never runs; mrNone matches no standard button, so OkCancel and
    // YesNo then return false.
    int result = mrNone;
    // The lambda writes to a local of this function by reference, which works only because the
    // call does not return before show has finished.
    TThreadUtil::SynchronizePassingBack([&] { result = show(); });
    return result;
}

// An empty title means that the caller wants the one belonging to the icon; there is no way to ask
// for a blank title.
QString TitleOr(const QString &title, TMessageBoxIcon icon)
{
    return title.isEmpty() ? TMessageBox::DefaultTitle(icon) : title;
}

// Leaves DefaultID at -1, so a caller that wants a default button sets it afterwards, as InfoTimer
// does.
TMessageBoxButtons ButtonsOf(const TMessageBoxButtonSet &set)
{
    TMessageBoxButtons buttons;
    buttons.Fill(set);
    return buttons;
}

TMessageBoxButtons ButtonsOf(const QVariantList &pairs, int defaultID = -1)
{
    TMessageBoxButtons buttons;
    buttons.Fill(pairs);
    // Must follow Fill, which clears the structure and with it resets DefaultID to -1.
    buttons.DefaultID = defaultID;
    return buttons;
}

// Runs one dialog made over the owner and frees it, also when the owner goes first.
template <typename TShow> int WithDialog(QWidget *owner, TShow show)
{
    return OnMainThread([&] {
        // The owner, as parent, may delete the dialog while it is being shown. QPointer then turns
        // null, and the delete in TFree does nothing instead of freeing the dialog twice.
        QPointer<TDialogMessage> dialog = new TDialogMessage(owner);
        struct TFree
        {
            QPointer<TDialogMessage> &Dialog;
            // Being a destructor, it also runs when show throws. On a normal return the result has
            // been computed before the dialog goes.
            ~TFree() { delete Dialog.data(); }
        } free{dialog};
        return show(*dialog);
    });
}

// Adapts TMessageBox::Error to the one-argument form of the error display; there is no window to
// own the box. It is registered while the program's static objects are initialized, so no explicit
// call is needed.
void ShowExtensionError(const QString &text)
{
    TMessageBox::Error(nullptr, text);
}

// The file-kind registration of core shows its errors in a message box.
const bool gExtensionErrorsShown = (TExtension::SetErrorDisplay(&ShowExtensionError), true);

} // namespace

// --- TMessageBoxButtons -----------------------------------------------------------------

void TMessageBoxButtons::AddButton(const QString &Caption, int ID)
{
    // IDs and Captions are parallel lists: the same index means the same button, so both must grow
    // and shrink together.
    IDs.append(ID);
    Captions.append(Caption);
}

// Loops over the table rather than the set, so the set's own order has no influence: Cancel and OK
// come out as OK, Cancel. Buttons already present are kept, and the new ones follow them.
void TMessageBoxButtons::AddButtons(const TMessageBoxButtonSet &AButtons)
{
    for (const TStandardButton &standard : StandardButtons)
        if (AButtons.Contains(standard.Button))
            AddButton(Hooks::GetVar(QLatin1String(standard.Key)), standard.ID);
}

void TMessageBoxButtons::Clear()
{
    IDs.clear();
    Captions.clear();
    DefaultID = -1;
}

// Replaces what was there, including the default button, whereas AddButtons only appends.
void TMessageBoxButtons::Fill(const TMessageBoxButtonSet &AButtons)
{
    Clear();
    AddButtons(AButtons);
}

void TMessageBoxButtons::Fill(const QVariantList &AButtons)
{
    Clear();
    // Stepping by two with a look-ahead needs a full pair. With three elements, i = 0 adds a
    // button and i = 2 fails the test 3 < 3, so the last caption is dropped. An ID that does not
    // convert to a number becomes 0, which equals mrNone.
    for (qsizetype i = 0; i + 1 < AButtons.size(); i += 2)
        AddButton(AButtons[i].toString(), AButtons[i + 1].toInt());
}

// --- TMessageBox -----------------------------------------------------------------------------

QString TMessageBox::DefaultTitle(TMessageBoxIcon DialogIcon)
{
    switch (DialogIcon) {
    case TMessageBoxIcon::mbiWarning:
        return Hooks::GetVar(QStringLiteral("Warning"));
    // Both error levels share one title; they differ only in the icon passed on to the dialog.
    case TMessageBoxIcon::mbiError:
    case TMessageBoxIcon::mbiCriticalError:
        return Hooks::GetVar(QStringLiteral("Error"));
    case TMessageBoxIcon::mbiInformation:
        return Hooks::GetVar(QStringLiteral("Information"));
    case TMessageBoxIcon::mbiQuestion:
        return Hooks::GetVar(QStringLiteral("Question"));
    // mbiNone and mbiDefault have no title of their own and show the application's name.
    default:
        return QGuiApplication::applicationDisplayName();
    }
}

// The other Custom overloads end here. The title is resolved inside the lambda, hence on the main
// thread, even for a call from a worker.
int TMessageBox::Custom(QWidget *AOwner, const QString &MsgText, const TMessageBoxButtons &Buttons,
                        TMessageBoxIcon DialogIcon, const TCheckBoxes &ACheckBox,
                        const QString &Title)
{
    return WithDialog(AOwner, [&](TDialogMessage &dialog) {
        return dialog.ShowMessage(TitleOr(Title, DialogIcon), MsgText, Buttons, DialogIcon,
                                  ACheckBox);
    });
}

// Builds the button list before the hand-over, so the captions are looked up on the caller's
// thread.
int TMessageBox::Custom(QWidget *AOwner, const QString &MsgText, const QString &Title,
                        const TMessageBoxButtonSet &Buttons, TMessageBoxIcon DialogIcon,
                        const TCheckBoxes &ACheckBox)
{
    return Custom(AOwner, MsgText, ButtonsOf(Buttons), DialogIcon, ACheckBox, Title);
}

// The variant for custom captions and IDs; DefaultID should be one of the IDs in the list, or -1
// for no stated default.
int TMessageBox::Custom(QWidget *AOwner, const QString &MsgText, const QVariantList &Buttons,
                        TMessageBoxIcon DialogIcon, const TCheckBoxes &ACheckBox,
                        const QString &Title, int DefaultID)
{
    return Custom(AOwner, MsgText, ButtonsOf(Buttons, DefaultID), DialogIcon, ACheckBox, Title);
}

// The result is dropped, since a box with a single button has nothing to decide.
void TMessageBox::Ok(QWidget *AOwner, const QString &MsgText, TMessageBoxIcon DialogIcon,
                     const TCheckBoxes &ACheckBox, const QString &Title)
{
    Custom(AOwner, MsgText, Title, {TMessageBoxButton::mbxOK}, DialogIcon, ACheckBox);
}

void TMessageBox::Error(QWidget *AOwner, const QString &MsgText, const TCheckBoxes &ACheckBox,
                        const QString &Title)
{
    Ok(AOwner, MsgText, TMessageBoxIcon::mbiError, ACheckBox, Title);
}

void TMessageBox::Info(QWidget *AOwner, const QString &MsgText, const QString &Title)
{
    Ok(AOwner, MsgText, TMessageBoxIcon::mbiInformation, {}, Title);
}

void TMessageBox::Warning(QWidget *AOwner, const QString &MsgText)
{
    Ok(AOwner, MsgText, TMessageBoxIcon::mbiWarning);
}

// Unlike the overload without buttons, this one returns the ID of the chosen button, as given in
// the list.
int TMessageBox::Warning(QWidget *AOwner, const QString &MsgText, const QVariantList &Buttons,
                         const TCheckBoxes &ACheckBox, const QString &Title)
{
    return Custom(AOwner, MsgText, ButtonsOf(Buttons), TMessageBoxIcon::mbiWarning, ACheckBox,
                  Title);
}

// True only for mrOk; any other result, mrNone included, counts as a refusal.
bool TMessageBox::OkCancel(QWidget *AOwner, const QString &MsgText, const TCheckBoxes &ACheckBox,
                           TMessageBoxIcon DialogIcon, const QString &Title)
{
    return Custom(AOwner, MsgText, Title, {TMessageBoxButton::mbxOK, TMessageBoxButton::mbxCancel},
                  DialogIcon, ACheckBox) == mrOk;
}

bool TMessageBox::OkCancel(QWidget *AOwner, const QString &MsgText, TMessageBoxIcon DialogIcon,
                           const QString &Title)
{
    return OkCancel(AOwner, MsgText, TCheckBoxes(), DialogIcon, Title);
}

// False covers every result other than mrYes, so it does not prove that No was pressed;
// YesNoCancel returns the result itself and keeps the cases apart.
bool TMessageBox::YesNo(QWidget *AOwner, const QString &MsgText, const TCheckBoxes &ACheckBox,
                        TMessageBoxIcon DialogIcon, const QString &Title)
{
    return Custom(AOwner, MsgText, Title, {TMessageBoxButton::mbxYes, TMessageBoxButton::mbxNo},
                  DialogIcon, ACheckBox) == mrYes;
}

bool TMessageBox::YesNo(QWidget *AOwner, const QString &MsgText, TMessageBoxIcon DialogIcon,
                        const QString &Title)
{
    return YesNo(AOwner, MsgText, TCheckBoxes(), DialogIcon, Title);
}

int TMessageBox::YesNoCancel(QWidget *AOwner, const QString &MsgText, const TCheckBoxes &ACheckBox,
                             TMessageBoxIcon DialogIcon, const QString &Title)
{
    return Custom(
        AOwner, MsgText, Title,
        {TMessageBoxButton::mbxYes, TMessageBoxButton::mbxNo, TMessageBoxButton::mbxCancel},
        DialogIcon, ACheckBox);
}

int TMessageBox::YesNoCancel(QWidget *AOwner, const QString &MsgText, TMessageBoxIcon DialogIcon,
                             const QString &Title)
{
    return YesNoCancel(AOwner, MsgText, TCheckBoxes(), DialogIcon, Title);
}

int TMessageBox::Question(QWidget *AOwner, const QString &MsgText, const QVariantList &Buttons,
                          const TCheckBoxes &ACheckBox, const QString &Title)
{
    return Question(AOwner, MsgText, ButtonsOf(Buttons), ACheckBox, Title);
}

int TMessageBox::Question(QWidget *AOwner, const QString &MsgText,
                          const TMessageBoxButtons &Buttons, const TCheckBoxes &ACheckBox,
                          const QString &Title)
{
    return Custom(AOwner, MsgText, Buttons, TMessageBoxIcon::mbiQuestion, ACheckBox, Title);
}

int TMessageBox::InfoTimer(QWidget *AOwner, const QString &MsgText, int ReactionTime,
                           const QString &Title)
{
    TMessageBoxButtons buttons = ButtonsOf({TMessageBoxButton::mbxOK});
    // Set after ButtonsOf, which leaves no default. The same mrOk is passed below as the timeout
    // result, so a caller cannot tell a click from an expired countdown.
    buttons.DefaultID = mrOk;
    const TMessageBoxIcon icon = TMessageBoxIcon::mbiInformation;
    return WithDialog(AOwner, [&](TDialogMessage &dialog) {
        return dialog.ShowMessageTimer(TitleOr(Title, icon), MsgText, buttons, icon, mrOk,
                                       ReactionTime, {});
    });
}

// DefaultModalResult and TimerModalResult are independent: the default button may be Yes while the
// timeout answers No. The first travels inside the button list, the second goes to the dialog as
// its own argument.
int TMessageBox::Timer(QWidget *AOwner, const QString &MsgText, const QVariantList &Buttons,
                       TMessageBoxIcon DialogIcon, int DefaultModalResult, int TimerModalResult,
                       int ReactionTime, const TCheckBoxes &ACheckBox, const QString &Title)
{
    const TMessageBoxButtons buttons = ButtonsOf(Buttons, DefaultModalResult);
    return WithDialog(AOwner, [&](TDialogMessage &dialog) {
        return dialog.ShowMessageTimer(TitleOr(Title, DialogIcon), MsgText, buttons, DialogIcon,
                                       TimerModalResult, ReactionTime, ACheckBox);
    });
}

// InText is handed to the dialog by reference and serves as both input and output, so it must stay
// alive until the call returns, also when a worker asks.
int TMessageBox::Text(QWidget *AOwner, const QString &MsgText, TMessageBoxIcon DialogIcon,
                      QString &InText, const TMessageBoxButtons &Buttons,
                      const TCheckBoxes &ACheckBox, const QString &Title)
{
    return WithDialog(AOwner, [&](TDialogMessage &dialog) {
        return dialog.ShowStringInput(TitleOr(Title, DialogIcon), MsgText, InText, Buttons,
                                      DialogIcon, ACheckBox);
    });
}

int TMessageBox::Text(QWidget *AOwner, const QString &MsgText, TMessageBoxIcon DialogIcon,
                      QString &InText, const QVariantList &Buttons, const TCheckBoxes &ACheckBox,
                      const QString &Title)
{
    return Text(AOwner, MsgText, DialogIcon, InText, ButtonsOf(Buttons), ACheckBox, Title);
}

int TMessageBox::Spin(QWidget *AOwner, const QString &MsgText, TMessageBoxIcon DialogIcon,
                      double &Value, double MinValue, double MaxValue, double Increment,
                      const QVariantList &Buttons, const TCheckBoxes &ACheckBox,
                      const QString &Title)
{
    // No default button is passed on, because ButtonsOf is called without an ID and leaves -1.
    const TMessageBoxButtons buttons = ButtonsOf(Buttons);
    return WithDialog(AOwner, [&](TDialogMessage &dialog) {
        return dialog.ShowSpinEditInput(TitleOr(Title, DialogIcon), MsgText, Value, MinValue,
                                        MaxValue, Increment, buttons, ACheckBox);
    });
}

TCheckBoxes TMessageBox::Checks(std::initializer_list<QCheckBox *> AValues)
{
    // The size is tested first because an empty list has no first element to read. Only the first
    // pointer decides: a null there gives an empty list, while later entries are taken over
    // unchecked.
    if (AValues.size() == 0 || *AValues.begin() == nullptr)
        return {};
    return TCheckBoxes(AValues);
}
