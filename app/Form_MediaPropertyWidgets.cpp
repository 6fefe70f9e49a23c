/*
 * Runs the media property page as a modal dialog with OK and Cancel. Execute prepares the page,
 * gives it the item, waits for the dialog to end and passes the page's copy with the outcome to
 * MediaPropertyApplyResult, which updates the caller's item. OK first makes the page gather its
 * values and keeps the dialog open if that raises. Every ending passes through done(), which
 * stores the settings. One dialog can serve many calls, as the main window's hook does, so Execute
 * sets up everything that depends on the item or the mode each time.
 */
#include "app/Form_MediaPropertyWidgets.h"

#include "app/Class_Settings.h"
#include "app/Dialog_ButtonsWidgets.h"
#include "app/Form_TallyvoxWidgets.h"
#include "app/Frame_VisualFadeWidgets.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "framework/Exception_Functions.h"
#include "framework/FormStyles.h"
#include "framework/Lang.h"
#include "framework/OVButtonEdits.h"
#include "framework/OVListView.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

TIniFile32 *UserIni()
{
    return ::Settings ? ::Settings->IniFile_User : nullptr;
}

// Made once and shared, so that the page's settings and the dialog's place use the same section
// name when loaded and when saved.
const QString &StateSectionName()
{
    static const QString Name = QString::fromLatin1(TFormMediaProperty::StateSection);
    return Name;
}

} // namespace

TFormMediaProperty::TFormMediaProperty(QWidget *AOwner)
    : QDialog(AOwner ? AOwner->window() : nullptr, Qt::Dialog | Qt::WindowTitleHint |
                                                       Qt::WindowSystemMenuHint |
                                                       Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormMediaProperty"));
    setWindowTitle(QStringLiteral("Properties"));
    CreateLanguage(this, QString::fromLatin1(LanguageSection));
    CreateControls();
    TranslateFormIfPossible(this);
    // Taken after the translation; any earlier, OnChangeMedia would fall back to the untranslated
    // title.
    FDefaultCaption = windowTitle();
    const QSize Wanted = UncappedSize();
    SetFormSizeLimited(this, Wanted.width(), Wanted.height(), 0.9, true);
    CenterFormOnOwner(this, AOwner);
}

TFormMediaProperty::~TFormMediaProperty() = default;

QSize TFormMediaProperty::UncappedSize() const
{
    // The fade page's value editors need more room than the default size
    // gives them in some languages: their captions decide. Its trim row
    // shares the width in three equal columns, the auto-load check box the
    // widest of them.
    const int TrimRow = 3 * (FrameMediaProperty->FrameFade->Check_AutoLoad->sizeHint().width() +
                             ScaleByDPI(this, 16));
    // For example, at 96 DPI a check box 200 pixels wide gives a trim row of 3 * (200 + 16) = 648,
    // so the dialog becomes wider than its default 600. Up to 184 pixels the row fits into 600.
    // The row has a say in the width only, hence its height of 0.
    return QSize(ScaleByDPI(this, DefaultWidth), ScaleByDPI(this, DefaultHeight))
        .expandedTo(sizeHint())
        .expandedTo(QSize(TrimRow, 0));
}

void TFormMediaProperty::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    auto *Page = new QWidget(this);
    Page->setObjectName(QStringLiteral("Panel_Frame"));
    auto *PageLayout = new QVBoxLayout(Page);
    PageLayout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Page, 1);
    FrameMediaProperty = new TFrameMediaProperty(Page);
    FrameMediaProperty->OnChangeMedia = [this](QObject *) { OnChangeMedia(); };

    Panel_Buttons = new QWidget(this);
    Panel_Buttons->setObjectName(QStringLiteral("Panel_Buttons"));
    QHBoxLayout *Buttons = NewOkCancelRow(Panel_Buttons, Button_Ok, Button_Cancel);
    Buttons->setContentsMargins(0, 0, 0, 0);
    Panel_Buttons->setLayout(Buttons);
    connect(Button_Ok, &QPushButton::clicked, this, [this] { Button_OkClick(); });
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Space on a button plays instead of pressing it.
    Button_Ok->installEventFilter(this);
    Button_Cancel->installEventFilter(this);
    Layout->addWidget(Panel_Buttons);
}

bool TFormMediaProperty::Execute(QWidget *AOwner, TMedia &AMedia, bool AReadOnly, bool AStartPlay,
                                 TMediaPropertyPages AVisiblePages)
{
    // The dialog may have shown another item before, so the page is reset and its settings are
    // loaded before the new item goes in.
    FrameMediaProperty->UpdateTimeEditors();
    FrameMediaProperty->ClearFadeView();
    FrameMediaProperty->SettingsLoad(StateSectionName());
    if (TIniFile32 *Ini = UserIni())
        Ini->StateRead(StateSectionName(), this, {TStateOption::soAll}, Panel_Buttons, AOwner);

    // Pages, item and read-only state are all set before UpdateFrame, so that one update shows
    // them together; playing starts only after that.
    FrameMediaProperty->SetVisiblePages(AVisiblePages);
    FrameMediaProperty->SetMedia(AMedia);
    FrameMediaProperty->SetReadOnly(AReadOnly);
    FrameMediaProperty->UpdateFrame();
    if (AStartPlay)
        FrameMediaProperty->StartPlay();

    // Set on each call, because a dialog used again may have been read-only the last time.
    Button_Ok->setVisible(!AReadOnly);
    Button_Cancel->setText(
        Hooks::GetVar(AReadOnly ? QStringLiteral("Close") : QStringLiteral("Cancel")));

    const bool Ok = ShowModalNormalized(this) == QDialog::Accepted;
    // Also called after Cancel, when a level curve read while playing may still go to the caller's
    // item. The flags carry the outcome and the mode; the values were already gathered in
    // Button_OkClick, so the copy is fetched with false.
    MediaPropertyApplyResult(AMedia, FrameMediaProperty->GetMedia(false),
                             FrameMediaProperty->LevelCurve(), {Ok, AReadOnly, AStartPlay});
    FrameMediaProperty->ClearFadeView();
    return Ok;
}

bool TFormMediaProperty::CreateExecute(QWidget *AOwner, TMedia &AMedia, bool AReadOnly,
                                       bool AStartPlay, TMediaPropertyPages AVisiblePages)
{
    // The dialog lives only for this call; done() has stored its settings before it is destroyed.
    TFormMediaProperty Form(AOwner);
    return Form.Execute(AOwner, AMedia, AReadOnly, AStartPlay, AVisiblePages);
}

void TFormMediaProperty::UpdateForm()
{
    FrameMediaProperty->UpdateFrame();
}

void TFormMediaProperty::OnDataUpdate(TDataType DataType)
{
    FrameMediaProperty->OnDataUpdate(DataType);
}

void TFormMediaProperty::Button_OkClick()
{
    // The button is hidden in read-only mode, and this method is public: such a call must not
    // accept the dialog.
    if (!Button_Ok->isVisible())
        return;
    // Gathered here, so that what the page refuses keeps the dialog open.
    try {
        // The returned item is not used here; what matters is whether the call raises. Execute
        // fetches the copy again once the dialog has closed.
        FrameMediaProperty->GetMedia(true);
    } catch (...) {
        ExceptionUtil().Show(this, std::current_exception(), true);
        return;
    }
    accept();
}

// Runs on each change the page reports. An empty caption brings back the default one, so the title
// of an earlier item does not stay on a dialog used again.
void TFormMediaProperty::OnChangeMedia()
{
    const QString Caption = MediaPropertyCaption(FrameMediaProperty->GetMedia(false));
    setWindowTitle(Caption.isEmpty() ? FDefaultCaption : Caption);
}

// accept(), reject(), Escape and the title bar's close button all end here, so the settings are
// kept after Cancel as well. They are written before the base class hides the dialog, while its
// place and size are still those on the screen.
void TFormMediaProperty::done(int Result)
{
    FrameMediaProperty->ClearFadeView();
    WriteSettings();
    QDialog::done(Result);
}

void TFormMediaProperty::WriteSettings()
{
    FrameMediaProperty->SettingsSave(StateSectionName());
    if (TIniFile32 *Ini = UserIni())
        Ini->StateWrite(StateSectionName(), this, {TStateOption::soAll}, Panel_Buttons);
}

// Both the press and the release of Space are held back, since a button reacts to the pair; only
// the press starts playing. The event type is checked before the cast, because only key events are
// a QKeyEvent.
bool TFormMediaProperty::eventFilter(QObject *Watched, QEvent *Event)
{
    const bool OnButton = Watched == Button_Ok || Watched == Button_Cancel;
    const bool KeyEvent = Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease;
    if (OnButton && KeyEvent && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Space) {
        if (Event->type() == QEvent::KeyPress)
            FrameMediaProperty->StartPlay();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TFormMediaProperty::keyPressEvent(QKeyEvent *Event)
{
    if (HandleDialogKeys(Event, Button_Ok, Button_Cancel))
        return;
    // F5 with a modifier is not taken here and goes on to the base class.
    if (Event->key() == Qt::Key_F5 && Event->modifiers() == Qt::NoModifier) {
        FrameMediaProperty->ReloadWaveForm();
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

// Runs each time the dialog is shown, so a dialog used again starts in the file name too. If that
// editor is hidden or disabled, the focus stays where Qt put it.
void TFormMediaProperty::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    QWidget *FileName = FrameMediaProperty->Edit_Main_FileName->Edit();
    if (FileName->isVisible() && FileName->isEnabled())
        FileName->setFocus();
}

void BindMediaPropertyDialog(TTallyvoxForm &MainForm)
{
    // Made on first use: most sessions never open it.
    auto Dialog = std::make_shared<QPointer<TFormMediaProperty>>();
    // Copies of the hook share one QPointer through the shared_ptr, so they also share one dialog.
    // The main window owns the dialog; should it be freed, the pointer turns null and the next
    // call makes a new one.
    TallyvoxFormHooks().Properties = [&MainForm, Dialog](TMedia &Media) {
        if (Dialog->isNull())
            *Dialog = new TFormMediaProperty(&MainForm);
        return (*Dialog)->Execute(MainForm.ListView_Media, Media, false, false,
                                  AllMediaPropertyPages());
    };
    // The hook refers to MainForm, so it is emptied when the form is destroyed.
    QObject::connect(&MainForm, &QObject::destroyed, [] { TallyvoxFormHooks().Properties = {}; });
}
