/*
 * Shows a text in a dialog whose font size follows a slider, and routes keys between the text box,
 * the buttons and a caller's callback. Both Execute overloads go through Open, which builds the
 * form and restores its saved state, then fill FFile and the box, and end in Run, which shows the
 * window. The slider holds the current font size, and SetRichFont works through it. FPreviewed
 * links the box's event filter with keyPressEvent, so a key passed up from the box is not
 * previewed twice. WriteState saves window state and font size once, on closing or at the latest
 * in the destructor.
 */
#include "app/Form_TextViewWidgets.h"

#include "app/Class_Settings.h"
#include "core/IniFiles32.h"
#include "framework/Exception_Functions.h"
#include "framework/FormStyles.h"
#include "framework/Lang.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// At 96 DPI.
constexpr int DefaultWidth = 560;
constexpr int DefaultHeight = 420;
const char StateSection[] = "TextViewForm";
const char FontSizeKey[] = "FontSize";

// Null while there are no settings; the form then keeps its defaults and saves nothing.
TIniFile32 *UserIni()
{
    return ::Settings ? ::Settings->IniFile_User : nullptr;
}

// Tahoma where it is installed, else the sans font fontconfig gives the desktop.
QFont ViewerFont()
{
    QFont font(QFontDatabase::hasFamily(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma")
                                                                  : QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QPushButton *NewButton(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *button = new QPushButton(QString::fromUtf8(Caption), Parent);
    button->setObjectName(QLatin1String(Name));
    // Buttons in a QDialog are auto-default, so a plain Enter reaching the dialog could otherwise
    // press one.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TTextViewForm::TTextViewForm(QWidget *AOwner)
    : QDialog(AOwner ? AOwner->window() : nullptr,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TextViewForm"));
    setWindowTitle(QStringLiteral("Text view"));
    CreateLanguage(this, QString::fromLatin1(LanguageSection));
    CreateControls();
    TranslateFormIfPossible(this);
    resize(ScaleByDPI(this, DefaultWidth), ScaleByDPI(this, DefaultHeight));
}

TTextViewForm::~TTextViewForm()
{
    // Covers a form destroyed without a close event, for example together with its owner; after a
    // close it does nothing.
    WriteState();
}

void TTextViewForm::CreateControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    RichEdit = new QTextEdit(this);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setAcceptRichText(false);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The document's default font applies to the whole text without changing its content.
    RichEdit->document()->setDefaultFont(ViewerFont());
    // The window sees keys before the box does.
    RichEdit->installEventFilter(this);
    top->addWidget(RichEdit, 1);

    Group_Font = new QGroupBox(QStringLiteral("Font"), this);
    Group_Font->setObjectName(QStringLiteral("Group_Font"));
    auto *groupLayout = new QVBoxLayout(Group_Font);
    TrackBar_FontSize = new QSlider(Qt::Vertical, Group_Font);
    TrackBar_FontSize->setObjectName(QStringLiteral("TrackBar_FontSize"));
    TrackBar_FontSize->setRange(0, TextViewTrackMax);
    TrackBar_FontSize->setPageStep(5);
    TrackBar_FontSize->setTickPosition(QSlider::TicksBothSides);
    TrackBar_FontSize->setTickInterval(5);
    // The bar's top is its maximum here, the largest size: the scale is inverted.
    TrackBar_FontSize->setInvertedAppearance(true);
    // Position 0 now sits at the top and means size 38, position 30 at the bottom means 8. With
    // the controls inverted too, Page Up moves towards 0 and so enlarges the text.
    TrackBar_FontSize->setInvertedControls(true);
    groupLayout->addWidget(TrackBar_FontSize, 0, Qt::AlignHCenter);
    top->addWidget(Group_Font);
    layout->addLayout(top, 1);

    Panel_Buttons = new QWidget(this);
    Panel_Buttons->setObjectName(QStringLiteral("Panel_Buttons"));
    auto *buttons = new QHBoxLayout(Panel_Buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    Button_Save = NewButton(Panel_Buttons, "Button_Save", "Save");
    Button_Save->hide();
    Button_Ok = NewButton(Panel_Buttons, "Button_Ok", "Next");
    Button_Ok->hide();
    Button_Cancel = NewButton(Panel_Buttons, "Button_Cancel", "Cancel");
    buttons->addWidget(Button_Save);
    buttons->addStretch(1);
    buttons->addWidget(Button_Ok);
    buttons->addWidget(Button_Cancel);
    layout->addWidget(Panel_Buttons);

    connect(TrackBar_FontSize, &QSlider::valueChanged, this,
            [this](int Position) { SetRichFont(TextViewFontSize(TextViewTrackMax, Position)); });
    connect(Button_Ok, &QPushButton::clicked, this, &TTextViewForm::Button_OkClick);
    connect(Button_Cancel, &QPushButton::clicked, this, &TTextViewForm::Button_CancelClick);
    connect(Button_Save, &QPushButton::clicked, this, &TTextViewForm::Button_SaveClick);
    // Must follow the connection above: the bar stands at 0 and moves to 28 for size 10, and its
    // signal is what sets the font.
    SetRichFont(TextViewDefaultFontSize);
}

void TTextViewForm::SetRichFont(int FontSize)
{
    // Sizes outside the scale are pulled in: 50 becomes position 0 and shows as 38. The nested
    // call finds the bar already in place and sets the font, which ends the recursion.
    const int position = TextViewTrackPosition(TextViewTrackMax, FontSize);
    if (TrackBar_FontSize->value() != position) {
        TrackBar_FontSize->setValue(position); // comes back here through the bar
        return;
    }
    QFont font = RichEdit->document()->defaultFont();
    font.setPointSize(TextViewFontSize(TextViewTrackMax, position));
    RichEdit->document()->setDefaultFont(font);
    RichEdit->viewport()->update();
}

int TTextViewForm::FontSize() const
{
    return TextViewFontSize(TextViewTrackMax, TrackBar_FontSize->value());
}

TTextViewForm *TTextViewForm::Open(QWidget *AOwner, const TNotifyEvent &AOnNextClick,
                                   const TKeyEvent &AOnKeyDown)
{
    auto *form = new TTextViewForm(AOwner);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->Button_Ok->setVisible(bool(AOnNextClick));
    form->FOnNextClick = AOnNextClick;
    form->FOnKeyDown = AOnKeyDown;
    if (TIniFile32 *ini = UserIni()) {
        ini->StateRead(QString::fromLatin1(StateSection), form, {TStateOption::soAll},
                       form->Panel_Buttons, AOwner);
        form->SetRichFont(ini->IntegerRead(QString::fromLatin1(StateSection),
                                           QString::fromLatin1(FontSizeKey),
                                           TextViewDefaultFontSize));
    }
    return form;
}

TTextViewForm *TTextViewForm::Run(TTextViewForm *Form, bool Modal)
{
    if (Modal) {
        ShowModalNormalized(Form);
        return nullptr;
    }
    // Changing a window flag hides a window already shown, so this comes before show().
    Form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Form->setModal(false);
    Form->show();
    return Form;
}

TTextViewForm *TTextViewForm::Execute(QWidget *AOwner, const QString &AFileName,
                                      const TNotifyEvent &AOnNextClick, const TKeyEvent &AOnKeyDown,
                                      bool AllowSave, bool Modal)
{
    TTextViewForm *form = Open(AOwner, AOnNextClick, AOnKeyDown);
    form->Button_Save->setVisible(AllowSave);
    form->FFile.Load(AFileName);
    form->ShowText(form->FFile.Text());
    // Last, because a modal run returns only after the window has closed, when the form must no
    // longer be used.
    return Run(form, Modal);
}

TTextViewForm *TTextViewForm::Execute(QWidget *AOwner, const QStringList &AText,
                                      const TNotifyEvent &AOnNextClick, const TKeyEvent &AOnKeyDown,
                                      bool Modal)
{
    TTextViewForm *form = Open(AOwner, AOnNextClick, AOnKeyDown);
    // FFile stays unloaded, so its Save would answer false; Button_Save also stays hidden on this
    // path.
    form->FFile.SetLines(AText.join(u'\n'));
    form->ShowText(form->FFile.Text());
    return Run(form, Modal);
}

void TTextViewForm::ShowText(const QString &Text)
{
    RichEdit->setPlainText(Text);
    QTextCursor cursor = RichEdit->textCursor();
    cursor.movePosition(QTextCursor::Start);
    RichEdit->setTextCursor(cursor);
}

void TTextViewForm::Button_OkClick()
{
    // Ctrl+Enter arrives here even when no callback was given and the button is hidden.
    if (!Button_Ok->isVisible())
        return;
    // Further mouse clicks are ignored while the callback runs. The window closes only afterwards,
    // so the callback still receives a live form.
    Button_Ok->setEnabled(false);
    if (FOnNextClick)
        FOnNextClick(this);
    close();
}

void TTextViewForm::Button_CancelClick()
{
    close();
}

void TTextViewForm::Button_SaveClick()
{
    // Exceptions must not travel out through Qt's event handling, so a failed write is dealt with
    // here and the window stays open with the user's text.
    try {
        FFile.Save(RichEdit->toPlainText());
    } catch (...) {
        TExceptionUtil::HandleException(this, std::current_exception());
    }
}

bool TTextViewForm::PreviewKey(QKeyEvent *Event)
{
    const int key = Event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The modifiers must be exactly Ctrl. Plain Enter returns false, so the box can insert its
        // line break, and FOnKeyDown does not hear of it.
        if (Event->modifiers() != Qt::ControlModifier)
            return false;
        Button_OkClick();
        return true;
    }
    // Taken before QDialog's own Esc handling, so the window leaves through close() and
    // closeEvent.
    if (key == Qt::Key_Escape) {
        Button_CancelClick();
        return true;
    }
    if (!FOnKeyDown)
        return false;
    // The callback gets this copy by reference and sets it to 0 to use up the key; with another
    // value the original event goes on unchanged.
    int handed = key;
    FOnKeyDown(this, handed, Event->modifiers());
    return handed == 0;
}

bool TTextViewForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == RichEdit && Event->type() == QEvent::KeyPress) {
        // Qt passes an ignored key event up to the parent as the same object, so keyPressEvent can
        // recognise it by its address. The pointer is only compared, never dereferenced.
        FPreviewed = Event;
        if (PreviewKey(static_cast<QKeyEvent *>(Event))) {
            FPreviewed = nullptr;
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TTextViewForm::keyPressEvent(QKeyEvent *Event)
{
    // A key the box did not use comes up here once more: hand it on only once.
    const bool previewed = Event == FPreviewed;
    FPreviewed = nullptr;
    // Keys that come up from the slider or a button have not been through the filter and get their
    // preview here.
    if (previewed || !PreviewKey(Event))
        QDialog::keyPressEvent(Event);
}

void TTextViewForm::closeEvent(QCloseEvent *Event)
{
    WriteState();
    QDialog::closeEvent(Event);
}

void TTextViewForm::WriteState()
{
    if (FStateWritten)
        return;
    // Set before writing, so the destructor that follows a close does not write again.
    FStateWritten = true;
    if (TIniFile32 *ini = UserIni()) {
        ini->StateWrite(QString::fromLatin1(StateSection), this, {TStateOption::soAll},
                        Panel_Buttons);
        ini->IntegerWrite(QString::fromLatin1(StateSection), QString::fromLatin1(FontSizeKey),
                          FontSize());
    }
}
