/*
 * Runs a modal editor for one fade preset, working on the page's own fade so that the caller's
 * preset takes the edits only after OK. Execute restores the window's place and the page's
 * settings, passes the preset in through LoadFrom, and assigns the page's fade back once OkClicked
 * has accepted it. OkClicked must gather the fields with GetFade before accepting, because Execute
 * reads Frame_VisualFade->Fade() without gathering again. Place and page settings are written back
 * after Cancel too.
 */
#include "app/Form_FadeWidgets.h"

#include "app/Class_Settings.h"
#include "app/Frame_VisualFadeWidgets.h"
#include "audio/Class_Fade.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "framework/Exception_Functions.h"
#include "framework/FormStyles.h"
#include "framework/Lang.h"
#include "framework/MessageBox_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// At 96 DPI.
constexpr int DefaultWidth = 820;
constexpr int DefaultHeight = 560;
// The section of the user settings file that keeps the dialog's place.
const char StateSection[] = "FormFade";

TIniFile32 *UserIni()
{
    // Null while no settings object exists; Execute then skips reading and writing the window's
    // place.
    return ::Settings ? ::Settings->IniFile_User : nullptr;
}

QPushButton *NewButton(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Button = new QPushButton(QString::fromUtf8(Caption), Parent);
    Button->setObjectName(QLatin1String(Name));
    // Dialog buttons otherwise become automatic defaults and take Enter themselves; here
    // keyPressEvent decides what Enter does.
    Button->setAutoDefault(false);
    Button->setMinimumWidth(ScaleByDPI(Parent, 80));
    return Button;
}

} // namespace

TFormFade::TFormFade(QWidget *AOwner, TUniPlayerEnvironment PlayerEnvironment)
    : QDialog(AOwner ? AOwner->window() : nullptr,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormFade"));
    setWindowTitle(QStringLiteral("Fade settings"));
    CreateLanguage(this, QString::fromLatin1(LanguageSection));

    auto *Layout = new QVBoxLayout(this);
    Frame_VisualFade = new TFrameVisualFade(this, std::move(PlayerEnvironment));
    Frame_VisualFade->setObjectName(QStringLiteral("Frame_VisualFade"));
    Layout->addWidget(Frame_VisualFade, 1);
    Panel_Buttons = new QWidget(this);
    Panel_Buttons->setObjectName(QStringLiteral("Panel_Buttons"));
    auto *Buttons = new QHBoxLayout(Panel_Buttons);
    Buttons->setContentsMargins(0, 0, 0, 0);
    Buttons->addStretch(1);
    Button_OK = NewButton(Panel_Buttons, "Button_OK", "OK");
    Button_Cancel = NewButton(Panel_Buttons, "Button_Cancel", "Cancel");
    Buttons->addWidget(Button_OK);
    Buttons->addWidget(Button_Cancel);
    Layout->addWidget(Panel_Buttons);
    connect(Button_OK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Translation comes after the controls are built so that it can reach them, and before the
    // resize below, whose minimum size depends on the caption widths.
    TranslateFormIfPossible(this);
    Frame_VisualFade->SetCreateMode();
    resize(QSize(ScaleByDPI(this, DefaultWidth), ScaleByDPI(this, DefaultHeight))
               .expandedTo(minimumSizeHint()));
}

TFormFade::~TFormFade() = default;

void TFormFade::LoadFrom(TFade &AValue)
{
    // Remembers the identifier the preset had on opening, so a rename can be told from it later.
    // This writes to the caller's preset even if the dialog is then cancelled.
    AValue.OldID = AValue.ID();
    Frame_VisualFade->SetFade(AValue);
    Frame_VisualFade->UpdateFromFade();
}

void TFormFade::SetAllowSave(bool Value)
{
    FAllowSave = Value;
    Button_OK->setVisible(Value);
}

void TFormFade::OkClicked()
{
    // Hiding the button is not the only guard: a view-only dialog cannot be accepted through this
    // method either.
    if (!FAllowSave)
        return;
    try {
        // Gathers the fields into the page's fade. Only EFadeIDError is handled here; any other
        // exception leaves the method and the dialog is not accepted.
        Frame_VisualFade->GetFade(false);
    } catch (const EFadeIDError &Error) {
        TMessageBox::Warning(this, Error.Message());
        Frame_VisualFade->Edit_FadeName->setFocus();
        return;
    }
    // A name of spaces alone, such as "   ", trims to nothing and is refused like an empty one.
    if (Frame_VisualFade->Fade().ID().trimmed().isEmpty()) {
        TMessageBox::Warning(this, Hooks::GetVar(QStringLiteral("WarningEmpyTitle")));
        Frame_VisualFade->Edit_FadeName->setFocus();
        return;
    }
    accept();
}

void TFormFade::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In a view-only dialog OK is hidden, so Enter does nothing, yet the event is still
        // accepted and goes no further.
        if (Button_OK->isVisible())
            Button_OK->click();
        Event->accept();
        return;
    case Qt::Key_Escape:
        Button_Cancel->click();
        Event->accept();
        return;
    case Qt::Key_F5:
        Frame_VisualFade->ToolButton_ReloadClick();
        Event->accept();
        return;
    default:
        QDialog::keyPressEvent(Event);
    }
}

bool TFormFade::Execute(QWidget *AOwner, TFade &AValue, bool AllowSave)
{
    TFormFade Form(AOwner);
    TIniFile32 *Ini = UserIni();
    if (Ini)
        Ini->StateRead(QString::fromLatin1(StateSection), &Form, {TStateOption::soAll},
                       Form.Panel_Buttons, AOwner);
    Form.Frame_VisualFade->SettingsLoad(QString::fromLatin1(StateSection));
    Form.LoadFrom(AValue);
    Form.SetAllowSave(AllowSave);
    // Without AllowSave the answer is false however the dialog was closed.
    const bool Ok = ShowModalNormalized(&Form) == QDialog::Accepted && AllowSave;
    if (Ok) {
        // Assign takes the page's whole fade, so the identifier noted by LoadFrom is held aside
        // and put back, whatever Assign does with OldID.
        const QString OldID = AValue.OldID;
        AValue.Assign(Form.Frame_VisualFade->Fade());
        AValue.OldID = OldID;
    }
    Form.Frame_VisualFade->SettingsSave(QString::fromLatin1(StateSection));
    if (Ini)
        Ini->StateWrite(QString::fromLatin1(StateSection), &Form, {TStateOption::soAll},
                        Form.Panel_Buttons);
    return Ok;
}
