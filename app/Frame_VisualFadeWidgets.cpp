#include "app/Frame_VisualFadeWidgets.h"

#include "app/Class_Settings.h"
#include "audio/Control_WaveFormViewWidgets.h"
#include "core/Color_Functions.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "core/Time_Functions.h"
#include "framework/DataComboBox.h"
#include "framework/Exception_Functions.h"
#include "framework/Lang.h"
#include "framework/MessageBox_Functions.h"
#include "framework/Shape.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_CommonData.h"
#include "media/Class_Media.h"
#include "tags/Class_TagData.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using enum TWaveMarkType;

namespace {

// At 96 DPI.
constexpr int EditorWidth = 215;
constexpr int EditorHeight = 21;

} // namespace

// Raises the page's lock for the life of the object: the change handlers
// then leave the fade alone while the page sets its own controls.
class TFrameVisualFade::TLock
{
public:
    explicit TLock(TFrameVisualFade &Frame) : FFrame(Frame) { ++FFrame.FLockUpdates; }
    ~TLock() { --FFrame.FLockUpdates; }
    TLock(const TLock &) = delete;
    TLock &operator=(const TLock &) = delete;

private:
    TFrameVisualFade &FFrame;
};

namespace {

// A mark editor of the page: where it sits and what it shows.
struct TEditorDef
{
    const char *Name;
    TWaveMarkType Kind;
    const char *Caption;
    bool Percent; // a volume: whole percent, no set-from-cursor button
};

constexpr TEditorDef TrimEditors[] = {
    {"Edit_TrimStart", wmTrimStart, "Trim at the start", false},
    {"Edit_TrimEnd", wmTrimEnd, "Trim at the end", false},
};
constexpr TEditorDef IntroOutroEditors[] = {
    {"Edit_Fade_Volume", wmVolume, "Volume, %", true},
    {"Edit_Intro", wmIntro, "Intro", false},
    {"Edit_Outro", wmOutro, "Outro", false},
};
constexpr TEditorDef InEditors[] = {
    {"Edit_Fade_In_Start", wmInStart, "Start", false},
    {"Edit_Fade_In_Volume", wmInVolume, "Volume, %", true},
    {"Edit_Fade_In_Length", wmInLength, "Length", false},
    {"Edit_Fade_In_Mix", wmInMix, "Mix", false},
};
constexpr TEditorDef OutEditors[] = {
    {"Edit_Fade_Out_Length", wmOutLength, "Length", false},
    {"Edit_Fade_Out_Volume", wmOutVolume, "Volume, %", true},
    {"Edit_Fade_Out_Mix", wmOutMix, "Mix", false},
    {"Edit_Fade_Out_Start", wmOutStart, "Start from the end", false},
};
constexpr TEditorDef StopEditors[] = {
    {"Edit_Fade_Stop_Length", wmStopLength, "Length", false},
    {"Edit_Fade_Stop_Volume", wmStopVolume, "Volume, %", true},
    {"Edit_Fade_Stop_Mix", wmStopMix, "Mix", false},
};
constexpr TEditorDef AutoFadeEditors[] = {
    {"Edit_AutoFade_Length", wmAutoLength, "Length", false},
    {"Edit_AutoFade_Volume", wmAutoVolume, "Volume, %", true},
    {"Edit_AutoFade_Delay", wmAutoDelay, "Delay", false},
    {"Edit_AutoFade_DelayOn", wmAutoDelayOn, "Delay on", false},
};

// The value a clear button brings back: the fade record's default of the kind.
double DefaultValueOf(TWaveMarkType Kind)
{
    if (!TSimpleFade::Contains(TWaveMarkTypes{Kind}))
        return 0;
    return double(TSimpleFade::DefaultValues()[std::size_t(Kind)]) / 1000.0;
}

QToolButton *NewToolButton(QToolBar *Bar, const char *Name, QStyle::StandardPixmap Icon,
                           const char *Hint)
{
    auto *Button = new QToolButton(Bar);
    Button->setObjectName(QLatin1String(Name));
    Button->setIcon(Bar->style()->standardIcon(Icon));
    Button->setToolTip(QString::fromUtf8(Hint));
    Button->setAutoRaise(true);
    Bar->addWidget(Button);
    return Button;
}

// A tool button that says what it does in words: no stock picture fits it.
QToolButton *NewTextToolButton(QToolBar *Bar, const char *Name, const char *Caption,
                               const char *Hint)
{
    auto *Button = new QToolButton(Bar);
    Button->setObjectName(QLatin1String(Name));
    Button->setText(QString::fromUtf8(Caption));
    Button->setToolTip(QString::fromUtf8(Hint));
    Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Button->setAutoRaise(true);
    Bar->addWidget(Button);
    return Button;
}

QToolBar *NewToolBar(QWidget *Parent, const char *Name)
{
    auto *Bar = new QToolBar(Parent);
    Bar->setObjectName(QLatin1String(Name));
    Bar->setIconSize(QSize(16, 16));
    Bar->setFloatable(false);
    Bar->setMovable(false);
    return Bar;
}

QCheckBox *NewCheck(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Check = new QCheckBox(QString::fromUtf8(Caption), Parent);
    Check->setObjectName(QLatin1String(Name));
    return Check;
}

QWidget *NewPanel(QWidget *Parent, const char *Name)
{
    auto *Panel = new QWidget(Parent);
    Panel->setObjectName(QLatin1String(Name));
    return Panel;
}

QGroupBox *NewGroup(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Group = new QGroupBox(QString::fromUtf8(Caption), Parent);
    Group->setObjectName(QLatin1String(Name));
    auto *Layout = new QVBoxLayout(Group);
    Layout->setContentsMargins(6, 4, 6, 6);
    Layout->setSpacing(3);
    return Group;
}

// A bold framed label of the tool bar row.
QLabel *NewInfoPanel(QWidget *Parent, const char *Name, const char *Hint)
{
    auto *Label = new QLabel(Parent);
    Label->setObjectName(QLatin1String(Name));
    Label->setToolTip(QString::fromUtf8(Hint));
    Label->setFrameShape(QFrame::StyledPanel);
    Label->setAlignment(Qt::AlignCenter);
    Label->setMargin(2);
    QFont Font = Label->font();
    Font.setBold(true);
    Label->setFont(Font);
    return Label;
}

TIniFile32 *UserIni()
{
    return ::Settings ? ::Settings->IniFile_User : nullptr;
}

const TCommonSettingsMedia *PlaySettings()
{
    return MediaSettings();
}

TFadeIDList *PresetList()
{
    return FadeHooks::Presets();
}

// The preset an item follows when the list has none to offer.
TFade &BlankPreset()
{
    static TFade Blank;
    return Blank;
}

// Whether the editor shows another value than the view holds at the editor's
// precision: only then has the user typed something. Writing every editor
// back would round the fade's finer values to the editing accuracy.
bool EditorDiffersFromView(const TWaveFormEdit &Edit, TWaveFormView &View)
{
    const TWaveMarkType Kind = Edit.MarkType();
    double Seconds = 0;
    if (TSimpleFade::Contains(TWaveMarkTypes{Kind}))
        Seconds = View.SimpleFade().GetValueSec(Kind);
    else if (View.ExtraMarks().IsValid(TWaveMarkTypes{Kind}))
        Seconds = View.ExtraMarks().GetDoubleValue(Kind);
    else
        return false;
    const double Scale = std::pow(10.0, Edit.DecimalDigits());
    return std::llround(Seconds * Scale) != std::llround(Edit.Value() * Scale);
}

// The page's shortcuts; the tag ones act only while their button is enabled.
struct TPageKey
{
    int Key;
    bool Ctrl;
    void (TFrameVisualFade::*Action)();
    QToolButton *TFrameVisualFade::*Gate;
};

const TPageKey PageKeys[] = {
    {Qt::Key_F5, false, &TFrameVisualFade::ToolButton_ReloadClick, nullptr},
    {Qt::Key_Space, true, &TFrameVisualFade::ToolButton_PlayClick, nullptr},
    {Qt::Key_D, true, &TFrameVisualFade::ToolButton_Tag_ClearClick,
     &TFrameVisualFade::ToolButton_Tag_Clear},
    {Qt::Key_F, true, &TFrameVisualFade::ToolButton_TrimFadeClick, nullptr},
    {Qt::Key_L, true, &TFrameVisualFade::ToolButton_Tag_LoadClick,
     &TFrameVisualFade::ToolButton_Tag_Load},
    {Qt::Key_S, true, &TFrameVisualFade::ToolButton_Tag_SaveClick,
     &TFrameVisualFade::ToolButton_Tag_Save},
    {Qt::Key_T, true, &TFrameVisualFade::ToolButton_TrimClick, nullptr},
    {Qt::Key_W, true, &TFrameVisualFade::ToolButton_ReloadClick, nullptr},
    {Qt::Key_X, true, &TFrameVisualFade::ToolButton_ClearClick, nullptr},
};

} // namespace

TFrameVisualFade::TFrameVisualFade(QWidget *AOwner, TUniPlayerEnvironment PlayerEnvironment)
    : QWidget(AOwner), FFade(std::make_unique<TFade>())
{
    TLock Lock(*this);
    setObjectName(QStringLiteral("FrameVisualFade"));
    setProperty("HelpKeyword", QStringLiteral("Common.Frame.MediaProperty.Play"));
    WaveFormView = new TWaveFormView(this, std::move(PlayerEnvironment));
    WaveFormView->setObjectName(QStringLiteral("WaveFormView"));
    CreateLanguage(this, QString::fromLatin1(LanguageSection));
    CreateControls();
    TranslateFormIfPossible(this);
    FitEditors();
    WatchKeys(this);

    if (TFadeIDList *Presets = PresetList())
        Combo_Fade->SetData(Presets, {});
    WaveFormView->SetPaintOnLoad(true);
    WaveFormView->SetFileDurationMs(0);
    WaveFormView->OnFadeChanged = [this](QObject *, const TWaveMarkTypes &Kinds) {
        OnFadeChanged(Kinds);
    };
    Combo_Device->addItem(Hooks::GetVar(QStringLiteral("Default")));
    if (const TCommonSettingsMedia *Settings = PlaySettings())
        Settings->Devices_Play().FillCombo(Combo_Device, true);
    FixGridColumns();
    Image_Warning->hide();
    GridPanel_Advanced->hide();
    UpdateAccuracy();
    UpdateVisibility();
}

TFrameVisualFade::~TFrameVisualFade()
{
    // The view closes its player and drops a read that still runs.
    WaveFormView->OnFadeChanged = nullptr;
    WaveFormView->ResetData();
}

// --- building ----------------------------------------------------------------------------

void TFrameVisualFade::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(4);

    Panel_FadeName = NewPanel(this, "Panel_FadeName");
    auto *NameRow = new QHBoxLayout(Panel_FadeName);
    NameRow->setContentsMargins(0, 0, 0, 0);
    auto *NameLabel = new QLabel(QStringLiteral("Name"), Panel_FadeName);
    NameLabel->setObjectName(QStringLiteral("Label_FadeName"));
    Edit_FadeName = new QLineEdit(Panel_FadeName);
    Edit_FadeName->setObjectName(QStringLiteral("Edit_FadeName"));
    Shape_Color = new TShape(Panel_FadeName);
    Shape_Color->setObjectName(QStringLiteral("Shape_Color"));
    Shape_Color->setFixedSize(ScaleByDPI(this, 40), ScaleByDPI(this, 22));
    Shape_Color->setToolTip(QStringLiteral("Colour of the fade"));
    Button_Random = new QPushButton(QStringLiteral("Random colour"), Panel_FadeName);
    Button_Random->setObjectName(QStringLiteral("Button_Random"));
    Button_Random->setAutoDefault(false);
    NameRow->addWidget(NameLabel);
    NameRow->addWidget(Edit_FadeName, 1);
    NameRow->addWidget(Shape_Color);
    NameRow->addWidget(Button_Random);
    connect(Shape_Color, &TShape::clicked, this, [this] { Shape_ColorClick(); });
    connect(Button_Random, &QPushButton::clicked, this, [this] { Button_RandomClick(); });
    Layout->addWidget(Panel_FadeName);

    Panel_Device = NewPanel(this, "Panel_Device");
    auto *DeviceRow = new QHBoxLayout(Panel_Device);
    DeviceRow->setContentsMargins(0, 0, 0, 0);
    auto *DeviceLabel = new QLabel(QStringLiteral("Output device"), Panel_Device);
    DeviceLabel->setObjectName(QStringLiteral("Label_Device"));
    Combo_Device = new QComboBox(Panel_Device);
    Combo_Device->setObjectName(QStringLiteral("Combo_Device"));
    DeviceRow->addWidget(DeviceLabel);
    DeviceRow->addWidget(Combo_Device, 1);
    connect(Combo_Device, &QComboBox::currentIndexChanged, this, [this] {
        if (!Locked())
            MakePersonal();
    });
    Layout->addWidget(Panel_Device);

    Panel_FadeType = NewPanel(this, "Panel_FadeType");
    auto *TypeRow = new QHBoxLayout(Panel_FadeType);
    TypeRow->setContentsMargins(0, 0, 0, 0);
    auto *TypeLabel = new QLabel(QStringLiteral("Fade"), Panel_FadeType);
    TypeLabel->setObjectName(QStringLiteral("Label_Fade"));
    Combo_Fade = new TDataComboBox(Panel_FadeType);
    Combo_Fade->setObjectName(QStringLiteral("Combo_Fade"));
    Button_Fade_Edit = new QPushButton(QStringLiteral("Edit"), Panel_FadeType);
    Button_Fade_Edit->setObjectName(QStringLiteral("Button_Fade_Edit"));
    Button_Fade_Edit->setAutoDefault(false);
    Button_Fade_Add = new QPushButton(QStringLiteral("Add"), Panel_FadeType);
    Button_Fade_Add->setObjectName(QStringLiteral("Button_Fade_Add"));
    Button_Fade_Add->setAutoDefault(false);
    Check_Personal = NewCheck(Panel_FadeType, "Check_Personal", "Personal fade");
    TypeRow->addWidget(TypeLabel);
    TypeRow->addWidget(Combo_Fade, 1);
    TypeRow->addWidget(Button_Fade_Edit);
    TypeRow->addWidget(Button_Fade_Add);
    TypeRow->addWidget(Check_Personal);
    connect(Combo_Fade, &QComboBox::currentIndexChanged, this, [this] { Combo_FadeChange(); });
    connect(Check_Personal, &QCheckBox::clicked, this, [this] { Check_PersonalClick(); });
    connect(Button_Fade_Add, &QPushButton::clicked, this, [this] {
        TCommonData *Registry = CommonData();
        if (TBasicProp *Added = Registry ? Registry->Add(this, TDataType::dtFade) : nullptr) {
            Combo_Fade->UpdateData(Added);
            UpdateSelectedFade();
        }
    });
    connect(Button_Fade_Edit, &QPushButton::clicked, this, [this] {
        TCommonData *Registry = CommonData();
        TBasicProp *Selected = Combo_Fade->SelectedData();
        if (Registry && Selected && Registry->Edit(this, Selected, TDataType::dtFade)) {
            Combo_Fade->UpdateData(Selected);
            UpdateSelectedFade();
        }
    });
    Layout->addWidget(Panel_FadeType);

    Panel_Fade = NewPanel(this, "Panel_Fade");
    auto *FadeLayout = new QVBoxLayout(Panel_Fade);
    FadeLayout->setContentsMargins(0, 0, 0, 0);
    FadeLayout->setSpacing(4);
    auto *Panel_WaveForm = NewPanel(Panel_Fade, "Panel_WaveForm");
    auto *WaveLayout = new QVBoxLayout(Panel_WaveForm);
    WaveLayout->setContentsMargins(0, 0, 0, 0);
    WaveLayout->setSpacing(2);
    WaveLayout->addWidget(CreateToolBarRow());
    WaveFormView->setParent(Panel_WaveForm);
    WaveFormView->setMinimumHeight(ScaleByDPI(this, 120));
    WaveLayout->addWidget(WaveFormView, 1);
    FadeLayout->addWidget(Panel_WaveForm, 1);
    FadeLayout->addWidget(CreateValuePanel());
    Layout->addWidget(Panel_Fade, 1);
}

QWidget *TFrameVisualFade::CreateToolBarRow()
{
    QWidget *Row = NewPanel(this, "Panel_ToolBar");
    auto *Layout = new QHBoxLayout(Row);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(2);

    ToolBar_Play = NewToolBar(Row, "ToolBar_Play");
    ToolButton_Play = NewToolButton(ToolBar_Play, "ToolButton_Play", QStyle::SP_MediaPlay,
                                    "Play from the start [Ctrl+Space]");
    ToolButton_Play_Start =
        NewToolButton(ToolBar_Play, "ToolButton_Play_Start", QStyle::SP_MediaSkipBackward,
                      "Play from the start of the fade-in");
    ToolButton_Play_End =
        NewToolButton(ToolBar_Play, "ToolButton_Play_End", QStyle::SP_MediaSkipForward,
                      "Play from a second before the fade-out");
    ToolButton_Stop = NewToolButton(ToolBar_Play, "ToolButton_Stop", QStyle::SP_MediaStop, "Stop");

    ToolBar_Tag = NewToolBar(Row, "ToolBar_Tag");
    ToolButton_Tag_Load =
        NewToolButton(ToolBar_Tag, "ToolButton_Tag_Load", QStyle::SP_DialogOpenButton,
                      "Take the fade from the file's tags [Ctrl+L]");
    ToolButton_Tag_Save =
        NewToolButton(ToolBar_Tag, "ToolButton_Tag_Save", QStyle::SP_DialogSaveButton,
                      "Write the fade into the file's tags [Ctrl+S]");
    ToolButton_Tag_Clear =
        NewToolButton(ToolBar_Tag, "ToolButton_Tag_Clear", QStyle::SP_DialogDiscardButton,
                      "Remove the fade from the file's tags [Ctrl+D]");

    ToolBar_Fade = NewToolBar(Row, "ToolBar_Fade");
    ToolButton_Reload = NewToolButton(ToolBar_Fade, "ToolButton_Reload", QStyle::SP_BrowserReload,
                                      "Read the wave form again [F5]");
    ToolButton_Trim = NewTextToolButton(ToolBar_Fade, "ToolButton_Trim", "Trim",
                                        "Find the silence at the start and the end [Ctrl+T]");
    ToolButton_TrimFade = NewTextToolButton(ToolBar_Fade, "ToolButton_TrimFade", "Trim fade",
                                            "Find the silence and fit the fade to it [Ctrl+F]");
    ToolButton_Clear = NewToolButton(ToolBar_Fade, "ToolButton_Clear", QStyle::SP_DialogResetButton,
                                     "Clear the fade [Ctrl+X]");

    Image_Warning = new QLabel(Row);
    Image_Warning->setObjectName(QStringLiteral("Image_Warning"));
    Image_Warning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));

    Label_MixDuration = NewInfoPanel(Row, "Label_MixDuration", "Duration between the mix points");
    Label_Duration = NewInfoPanel(Row, "Label_Duration", "Duration of the file");

    Layout->addWidget(ToolBar_Play);
    Layout->addWidget(ToolBar_Tag);
    Layout->addWidget(ToolBar_Fade);
    Layout->addWidget(Image_Warning);
    Layout->addStretch(1);
    Layout->addWidget(Label_MixDuration);
    Layout->addWidget(Label_Duration);

    const std::pair<QToolButton *, void (TFrameVisualFade::*)()> Actions[] = {
        {ToolButton_Play, &TFrameVisualFade::ToolButton_PlayClick},
        {ToolButton_Play_Start, &TFrameVisualFade::ToolButton_Play_StartClick},
        {ToolButton_Play_End, &TFrameVisualFade::ToolButton_Play_EndClick},
        {ToolButton_Stop, &TFrameVisualFade::ToolButton_StopClick},
        {ToolButton_Tag_Load, &TFrameVisualFade::ToolButton_Tag_LoadClick},
        {ToolButton_Tag_Save, &TFrameVisualFade::ToolButton_Tag_SaveClick},
        {ToolButton_Tag_Clear, &TFrameVisualFade::ToolButton_Tag_ClearClick},
        {ToolButton_Reload, &TFrameVisualFade::ToolButton_ReloadClick},
        {ToolButton_Trim, &TFrameVisualFade::ToolButton_TrimClick},
        {ToolButton_TrimFade, &TFrameVisualFade::ToolButton_TrimFadeClick},
        {ToolButton_Clear, &TFrameVisualFade::ToolButton_ClearClick},
    };
    for (const auto &[Button, Action] : Actions)
        connect(Button, &QToolButton::clicked, this, [this, Action] { (this->*Action)(); });
    return Row;
}

QWidget *TFrameVisualFade::CreateValuePanel()
{
    Panel_FadeParams = NewPanel(Panel_Fade, "Panel_FadeParams");
    auto *Layout = new QVBoxLayout(Panel_FadeParams);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(2);
    const auto NewGrid = [this, Layout](const char *Name) {
        QWidget *Grid = NewPanel(Panel_FadeParams, Name);
        auto *GridLayout = new QGridLayout(Grid);
        GridLayout->setContentsMargins(0, 0, 0, 0);
        GridLayout->setHorizontalSpacing(6);
        GridLayout->setVerticalSpacing(2);
        Layout->addWidget(Grid);
        return Grid;
    };
    GridPanel_Trim = NewGrid("GridPanel_Trim");
    GridPanel_IntroOutro = NewGrid("GridPanel_IntroOutro");
    GridPanel_Fades = NewGrid("GridPanel_Fades");
    GridPanel_Advanced = NewGrid("GridPanel_Advanced");

    Group_In = NewGroup(GridPanel_Fades, "Group_In", "Fade-in");
    Group_Out = NewGroup(GridPanel_Fades, "Group_Out", "Fade-out");
    Group_Stop = NewGroup(GridPanel_Fades, "Group_Stop", "Stop fade");
    Group_Additional = NewGroup(GridPanel_Advanced, "Group_Additional", "Additional");
    Group_Autofade = NewGroup(GridPanel_Advanced, "Group_Autofade", "Automatic fade");

    Check_AutoLoad = NewCheck(GridPanel_Trim, "Check_AutoLoad", "Load the wave form at once");
    Check_AutoLoad->setChecked(true);
    Check_ShowStopFade = NewCheck(Group_Stop, "Check_ShowStopFade", "Show");
    Check_ShowStopFade->setChecked(true);
    Check_DoNotUsePlugins =
        NewCheck(Group_Additional, "Check_DoNotUsePlugins", "Do not use plug-ins");
    Check_UseTagFade = NewCheck(Group_Additional, "Check_UseTagFade", "Use the fade of the tags");
    Check_DeleteFromPlayer = NewCheck(Group_Additional, "Check_DeleteFromPlayer",
                                      "Delete from the player after playing");
    Check_DeleteFromDisk =
        NewCheck(Group_Additional, "Check_DeleteFromDisk", "Delete from the disk after playing");
    Check_AutoFade = NewCheck(Group_Autofade, "Check_AutoFade", "Automatic fade");
    connect(Check_AutoFade, &QCheckBox::clicked, this, [this] { MakePersonal(); });
    connect(Check_ShowStopFade, &QCheckBox::clicked, this, [this] { UpdateVisibility(); });
    for (QCheckBox *Flag :
         {Check_DoNotUsePlugins, Check_UseTagFade, Check_DeleteFromPlayer, Check_DeleteFromDisk})
        connect(Flag, &QCheckBox::clicked, this, [this] { MakePersonal(); });
    Group_Additional->layout()->addWidget(Check_DoNotUsePlugins);
    Group_Additional->layout()->addWidget(Check_UseTagFade);
    Group_Additional->layout()->addWidget(Check_DeleteFromPlayer);
    Group_Additional->layout()->addWidget(Check_DeleteFromDisk);
    Group_Autofade->layout()->addWidget(Check_AutoFade);

    CreateEditors();

    auto *Grid = static_cast<QGridLayout *>(GridPanel_Trim->layout());
    Grid->addWidget(Editor(wmTrimStart), 0, 0);
    Grid->addWidget(Editor(wmTrimEnd), 0, 1);
    Grid->addWidget(Check_AutoLoad, 0, 2);
    Grid = static_cast<QGridLayout *>(GridPanel_IntroOutro->layout());
    Grid->addWidget(Editor(wmVolume), 0, 0);
    Grid->addWidget(Editor(wmIntro), 0, 1);
    Grid->addWidget(Editor(wmOutro), 0, 2);
    Grid = static_cast<QGridLayout *>(GridPanel_Fades->layout());
    Grid->addWidget(Group_In, 0, 0);
    Grid->addWidget(Group_Out, 0, 1);
    Grid->addWidget(Group_Stop, 0, 2);
    Group_Stop->layout()->addWidget(Check_ShowStopFade);
    Grid = static_cast<QGridLayout *>(GridPanel_Advanced->layout());
    Grid->addWidget(Group_Additional, 0, 0);
    Grid->addWidget(Group_Autofade, 0, 1);
    return Panel_FadeParams;
}

void TFrameVisualFade::CreateEditors()
{
    const auto Make = [this](QWidget *Parent, const TEditorDef &Def) {
        auto *Edit = new TWaveFormEdit(Parent);
        Edit->setObjectName(QLatin1String(Def.Name));
        // The caption is the editor's label: the language files reach it by its name.
        Edit->Label()->setObjectName(QStringLiteral("Label_") + QLatin1String(Def.Name + 5));
        Edit->SetCaption(QString::fromUtf8(Def.Caption));
        Edit->setMinimumSize(ScaleByDPI(this, EditorWidth), ScaleByDPI(this, EditorHeight));
        Edit->SetMinValue(0);
        Edit->SetDefaultValue(DefaultValueOf(Def.Kind));
        if (Def.Percent) {
            Edit->SetDecimalDigits(0);
            Edit->SetIncrement(1);
            Edit->SetMaxValue(100);
        }
        Edit->SetShowClearButton(true);
        Edit->SetShowSetButton(!Def.Percent || Def.Kind == wmAutoVolume);
        Edit->SetWaveForm(WaveFormView);
        Edit->SetMarkType(Def.Kind);
        FEditors.push_back(Edit);
        if (Parent->layout() && qobject_cast<QGroupBox *>(Parent))
            Parent->layout()->addWidget(Edit);
        return Edit;
    };
    for (const TEditorDef &Def : TrimEditors)
        Make(GridPanel_Trim, Def);
    for (const TEditorDef &Def : IntroOutroEditors)
        Make(GridPanel_IntroOutro, Def);
    for (const TEditorDef &Def : InEditors)
        Make(Group_In, Def);
    for (const TEditorDef &Def : OutEditors)
        Make(Group_Out, Def);
    for (const TEditorDef &Def : StopEditors)
        Make(Group_Stop, Def);
    for (const TEditorDef &Def : AutoFadeEditors)
        Make(Group_Autofade, Def);
}

void TFrameVisualFade::FitEditors()
{
    // An editor's label is laid out by hand behind its edit and buttons: the
    // editor is made wide enough for the caption of the language shown.
    for (TWaveFormEdit *Edit : FEditors) {
        Edit->AlignChildren();
        Edit->setMinimumWidth(std::max(ScaleByDPI(this, EditorWidth),
                                       Edit->Label()->x() + Edit->Label()->sizeHint().width()));
    }
}

TWaveFormEdit *TFrameVisualFade::Editor(TWaveMarkType Kind) const
{
    for (TWaveFormEdit *Edit : FEditors)
        if (Edit->MarkType() == Kind)
            return Edit;
    return nullptr;
}

void TFrameVisualFade::FixGridColumns()
{
    for (QWidget *Grid : {GridPanel_Trim, GridPanel_IntroOutro, GridPanel_Fades})
        for (int Column = 0; Column < 3; ++Column)
            static_cast<QGridLayout *>(Grid->layout())->setColumnStretch(Column, 1);
    for (int Column = 0; Column < 2; ++Column)
        static_cast<QGridLayout *>(GridPanel_Advanced->layout())->setColumnStretch(Column, 1);
}

// --- keys ----------------------------------------------------------------------------------

void TFrameVisualFade::WatchKeys(QWidget *Root)
{
    Root->installEventFilter(this);
    for (QWidget *Child : Root->findChildren<QWidget *>())
        Child->installEventFilter(this);
}

bool TFrameVisualFade::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress && HandleKey(*static_cast<QKeyEvent *>(Event)))
        return true;
    return QWidget::eventFilter(Watched, Event);
}

bool TFrameVisualFade::HandleKey(const QKeyEvent &Key)
{
    const Qt::KeyboardModifiers Mods = Key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    for (const TPageKey &Page : PageKeys) {
        if (Key.key() != Page.Key ||
            Mods != (Page.Ctrl ? Qt::KeyboardModifiers(Qt::ControlModifier) : Qt::NoModifier))
            continue;
        // A read-only page hides its tag bar: its keys write no file either.
        if (!Page.Gate || (!FReadOnly && (this->*Page.Gate)->isEnabled()))
            (this->*Page.Action)();
        return true;
    }
    return false;
}

void TFrameVisualFade::Safely(const std::function<void()> &Work)
{
    try {
        Work();
    } catch (...) {
        ExceptionUtil().Show(this, std::current_exception(), true);
    }
}

// --- the fade --------------------------------------------------------------------------------

TFade *TFrameVisualFade::SelectedPreset() const
{
    if (auto *Chosen = dynamic_cast<TFade *>(Combo_Fade->SelectedData()))
        return Chosen;
    TFadeIDList *Presets = PresetList();
    TFade *Default = Presets ? Presets->DefaultFade() : nullptr;
    return Default ? Default : &BlankPreset();
}

void TFrameVisualFade::Gather()
{
    TVisualFadeControls C;
    C.IsCreateMode = FIsCreateMode;
    C.Preset = SelectedPreset();
    C.Personal = Check_Personal->isChecked();
    C.ViewExtraMarks = &WaveFormView->ExtraMarks();
    C.ViewSimple = WaveFormView->SimpleFade();
    C.NameReadOnly = Edit_FadeName->isReadOnly();
    C.Name = Edit_FadeName->text();
    C.ShapeColor = GetShapeColor(Shape_Color);
    C.UseTagFade = Check_UseTagFade->isChecked();
    C.DoNotUsePlugins = Check_DoNotUsePlugins->isChecked();
    C.DeleteFromDisk = Check_DeleteFromDisk->isChecked();
    C.DeleteFromPlayer = Check_DeleteFromPlayer->isChecked();
    C.DeviceIndex = std::max(0, Combo_Device->currentIndex());
    C.UseAutoFade = Check_AutoFade->isChecked();
    GatherVisualFade(*FFade, C);
}

void TFrameVisualFade::UpdateFromFade()
{
    if (const TCommonSettingsMedia *Settings = PlaySettings())
        WaveFormView->UniPlayer().SetDevice(Settings->Device_Play(TMixerDeviceID::midHeadphones));
    TLock Lock(*this);
    const TVisualFadeFill Fill =
        FillVisualFade(*FFade, FIsCreateMode, Hooks::GetVar(QStringLiteral("Default")),
                       WaveFormView->FileDurationMs());
    ApplyFill(Fill);
}

void TFrameVisualFade::ApplyFill(const TVisualFadeFill &Fill)
{
    Check_Personal->setChecked(Fill.Personal);
    Check_UseTagFade->setChecked(Fill.UseTagFade);
    Check_DoNotUsePlugins->setChecked(Fill.DoNotUsePlugins);
    Check_DeleteFromDisk->setChecked(Fill.DeleteFromDisk);
    Check_DeleteFromPlayer->setChecked(Fill.DeleteFromPlayer);
    Check_AutoFade->setChecked(Fill.UseAutoFade);
    Combo_Device->setCurrentIndex(
        Fill.DeviceIndex >= 0 && Fill.DeviceIndex < Combo_Device->count() ? Fill.DeviceIndex : 0);

    WaveFormView->SetSimpleFade(FFade->Simple);
    WaveFormView->ExtraMarks().AssignValues(FFade->ExtraMarks);
    WaveFormView->UpdateEditors();

    if (FIsCreateMode) {
        Edit_FadeName->setReadOnly(Fill.NameReadOnly);
        Edit_FadeName->setText(Fill.Name);
        // The fixed name shows on the button face, an editable one on the window colour.
        QPalette Palette;
        if (Fill.NameReadOnly)
            Palette.setColor(QPalette::Base, palette().color(QPalette::Button));
        Edit_FadeName->setPalette(Palette);
        SetShapeColor(Shape_Color, Fill.ShapeColor);
    } else
        Combo_Fade->SetSelectedDataID(Fill.PresetID);
    UpdateDurationLabels(Fill.MixDurationMs);
    WaveFormView->DelayedRepaint(true);
}

void TFrameVisualFade::UpdateDurationLabels(TDurationMs MixDurationMs)
{
    const TTimeAccuracy Accuracy = TimeUtil().AccuracyEdit;
    Label_Duration->setText(TimeUtil().MSecToStr(WaveFormView->FileDurationMs(), Accuracy));
    Label_MixDuration->setText(TimeUtil().MSecToStr(MixDurationMs, Accuracy));
}

void TFrameVisualFade::SetFade(const TFade &AFade)
{
    FFade->Assign(AFade);
    if (!FIsCreateMode && FFade->Simple.UseTagFade && FTagData && FTagData->HasFade)
        FFade->AssignFade(FTagData->Fade());
    UpdateFromFade();
    WaveFormView->SetAudioSamples(AFade.AudioSamples);
}

const TFade &TFrameVisualFade::GetFade(bool UpdateAudioSamples)
{
    for (TWaveFormEdit *Edit : FEditors)
        if (EditorDiffersFromView(*Edit, *WaveFormView))
            Edit->WriteToView();
    Gather();
    if (UpdateAudioSamples) {
        const int Rate = PlaySettings() ? PlaySettings()->Mode_SamplesPerSecondLow() : 100;
        WaveFormView->AudioSamples().ResampleTo(FFade->AudioSamples, Rate);
    }
    return *FFade;
}

void TFrameVisualFade::SetFadeID(const QString &AFadeID)
{
    FFade->AssignFadeID(AFadeID);
    UpdateFromFade();
}

void TFrameVisualFade::MakePersonal()
{
    if (FIsCreateMode || Locked())
        return;
    Check_Personal->setChecked(true);
}

void TFrameVisualFade::UpdateSelectedFade()
{
    if (FIsCreateMode)
        return;
    Gather();
    const TFade *Preset = SelectedPreset();
    FFade->SetID(Preset->ID());
    FFade->AssignFade(*Preset);
    UpdateFromFade();
}

void TFrameVisualFade::Combo_FadeChange()
{
    if (!Locked())
        UpdateSelectedFade();
}

void TFrameVisualFade::Check_PersonalClick()
{
    if (!Locked() && !Check_Personal->isChecked())
        UpdateSelectedFade();
}

void TFrameVisualFade::OnFadeChanged(const TWaveMarkTypes &MarkTypes)
{
    if (TSimpleFade::Contains(MarkTypes))
        MakePersonal();
    Gather();
    UpdateDurationLabels(FFade->GetMixDurationMs(WaveFormView->FileDurationMs()));
    if (!Locked())
        UpdateFromFade();
}

void TFrameVisualFade::UpdateFades()
{
    TLock Lock(*this);
    Combo_Fade->UpdateData(-1);
}

void TFrameVisualFade::UpdateFrame()
{
    UpdateFades();
    WaveFormView->DelayedRepaint(true);
    WaveFormView->update();
}

void TFrameVisualFade::OnDataUpdate(TDataType DataType)
{
    if (DataType == TDataType::dtFade)
        UpdateFades();
}

void TFrameVisualFade::UpdateAccuracy()
{
    TLock Lock(*this);
    const TTimeAccuracy Accuracy = TimeUtil().AccuracyEdit;
    WaveFormView->SetAccuracy(Accuracy);
    for (TWaveFormEdit *Edit : FEditors)
        if (!TWaveMarkTypes{wmVolume, wmInVolume, wmOutVolume, wmStopVolume, wmAutoVolume}.Contains(
                Edit->MarkType()))
            Edit->SetAccuracy(Accuracy);
}

// --- a media item ----------------------------------------------------------------------------

void TFrameVisualFade::LoadFromMedia(TMedia &Media, TNotifyEvent OnTagChange)
{
    SetFileName(Media.FileName());
    SetDuration(Media.GetDurationMs());
    SetTagData(&Media.TagData, std::move(OnTagChange));
    SetFade(Media.Fade);
}

void TFrameVisualFade::SaveToMedia(TMedia &Media, bool UpdateAudioSamples)
{
    const TFade &Edited = GetFade(UpdateAudioSamples);
    Media.ClearMixDuration();
    Media.AssignFade(Edited);
}

// --- the file ----------------------------------------------------------------------------------

void TFrameVisualFade::SetFileName(const QString &AFileName)
{
    if (AFileName != FFileName)
        WaveFormView->CloseMedia();
    FFileName = AFileName;
    WaveFormView->SetFileName(AFileName);
    if (const TCommonSettingsMedia *Settings = PlaySettings())
        WaveFormView->UniPlayer().SetDirectShowTypes(Settings->Mode_Play_DirectShowTypes());
    UpdateVisibility();
}

void TFrameVisualFade::SetDuration(TDurationMs ADurationMs)
{
    WaveFormView->SetFileDurationMs(ADurationMs);
}

TDurationMs TFrameVisualFade::Duration() const
{
    return WaveFormView->FileDurationMs();
}

bool TFrameVisualFade::HasFile() const
{
    return !FFileName.isEmpty();
}

void TFrameVisualFade::SetTagData(TTagData *TagData, TNotifyEvent OnTagChange)
{
    FTagData = TagData;
    FOnTagChange = std::move(OnTagChange);
    UpdateVisibility();
}

void TFrameVisualFade::LoadWaveForm(bool AutoLoad)
{
    WaveFormView->ResetZoom();
    if (AutoLoad && (!WaveFormView->AudioSamples().IsEmpty() || !Check_AutoLoad->isChecked()))
        return;
    if (!TFileUtil::FileExists(FFileName))
        return;
    const int Rate = PlaySettings() ? PlaySettings()->Mode_SamplesPerSecondHigh() : 2205;
    WaveFormView->LoadFromFile(FFileName, Rate);
    UpdateWarning();
}

void TFrameVisualFade::UpdateWarning()
{
    const QString Error = WaveFormView->LastError();
    Image_Warning->setToolTip(Error);
    Image_Warning->setVisible(!Error.isEmpty() && !FIsCreateMode);
}

void TFrameVisualFade::ClearFade(bool ClearWaveForm, bool ClearFade)
{
    if (ClearWaveForm)
        FFade->AudioSamples.Clear();
    if (ClearFade) {
        FFade->Simple.Clear();
        for (TWaveMarkType Kind : {wmIntro, wmOutro, wmTrimStart, wmTrimEnd})
            FFade->ExtraMarks.SetValue(Kind, 0);
    }
    UpdateFromFade();
    WaveFormView->ResetZoom();
}

void TFrameVisualFade::ClearFrame()
{
    WaveFormView->ResetData();
}

// --- modes --------------------------------------------------------------------------------------

void TFrameVisualFade::SetCreateMode()
{
    FIsCreateMode = true;
    UpdateVisibility();
}

void TFrameVisualFade::SetReadOnly(bool AReadOnly)
{
    FReadOnly = AReadOnly;
    UpdateVisibility();
}

void TFrameVisualFade::SetShowDevice(bool Value)
{
    FShowDevice = Value;
    UpdateVisibility();
}

void TFrameVisualFade::SetShowAdvanced(bool Value)
{
    GridPanel_Advanced->setVisible(Value);
}

void TFrameVisualFade::SetPlayerMode(bool Value)
{
    FPlayerMode = Value;
    UpdateVisibility();
}

void TFrameVisualFade::SetAllowEditFades(bool Value)
{
    FAllowEditFades = Value;
    // The first group then takes one column only.
    auto *Grid = static_cast<QGridLayout *>(GridPanel_Fades->layout());
    Grid->removeWidget(Group_In);
    Grid->addWidget(Group_In, 0, 0, 1, 1);
    UpdateVisibility();
}

void TFrameVisualFade::UpdateVisibility()
{
    TVisualFadeState State;
    State.IsCreateMode = FIsCreateMode;
    State.PlayerMode = FPlayerMode;
    State.ReadOnly = FReadOnly;
    State.ShowDevice = FShowDevice;
    State.HasFile = HasFile();
    State.ShowStopFade = Check_ShowStopFade->isChecked();
    State.HasTags = FTagData != nullptr;
    State.TagsHoldFade = FTagData && FTagData->HasFade;
    State.HasWritableTags = FTagData && FTagData->HasWritableTags(FFileName);
    const TVisualFadeVisibility V = VisualFadeVisibility(State);

    Panel_FadeName->setVisible(V.Panel_FadeName);
    Panel_FadeType->setVisible(V.Panel_FadeType);
    Panel_Device->setVisible(V.Panel_Device);
    for (QToolButton *Button : {ToolButton_Trim, ToolButton_TrimFade, ToolButton_Reload})
        Button->setEnabled(V.TrimEnabled);
    auto *Layout = static_cast<QVBoxLayout *>(layout());
    if (V.CurveFillsPage) {
        Panel_Fade->setMaximumHeight(QWIDGETSIZE_MAX);
        Layout->setStretchFactor(Panel_Fade, 1);
    } else {
        Panel_Fade->setMaximumHeight(ScaleByDPI(this, PlayerModeCurveHeight));
        Layout->setStretchFactor(Panel_Fade, 0);
        Layout->setAlignment(Panel_Fade, Qt::AlignTop);
    }
    WaveFormView->SetViewOptions(V.ViewOptions);
    Panel_FadeParams->setVisible(V.Panel_Values);
    for (TWaveMarkType Kind : {wmIntro, wmOutro})
        Editor(Kind)->setVisible(V.ItemEdits);
    GridPanel_Trim->setVisible(V.ItemEdits);
    ToolButton_Tag_Load->setEnabled(V.Tag_LoadEnabled);
    ToolButton_Tag_Save->setEnabled(V.Tag_SaveEnabled);
    ToolButton_Tag_Clear->setEnabled(V.Tag_SaveEnabled);
    ToolBar_Fade->setVisible(V.ToolBar_Fade);
    ToolBar_Tag->setVisible(V.ToolBar_Tag);
    for (QWidget *Panel : {Panel_FadeName, Panel_Device, Panel_FadeType, Panel_FadeParams})
        Panel->setEnabled(V.PanelsEnabled);
    const bool EditFades = FAllowEditFades && !FReadOnly;
    Button_Fade_Add->setVisible(EditFades);
    Button_Fade_Edit->setVisible(EditFades);
    WaveFormView->DelayedRepaint(true);
}

// --- play and load ------------------------------------------------------------------------------

bool TFrameVisualFade::CheckFileExists()
{
    if (TFileUtil::FileExists(FFileName))
        return true;
    TMessageBox::Warning(this, Hooks::GetVar(QStringLiteral("Error.FileNotFound")) +
                                   QStringLiteral("\r\n") + FFileName);
    return false;
}

void TFrameVisualFade::ToolButton_PlayClick()
{
    if (CheckFileExists())
        Safely([this] { WaveFormView->Play(0); });
}

void TFrameVisualFade::ToolButton_Play_StartClick()
{
    if (CheckFileExists())
        Safely([this] { WaveFormView->Play(FFade->Simple.GetValue(wmInStart)); });
}

void TFrameVisualFade::ToolButton_Play_EndClick()
{
    if (CheckFileExists())
        Safely([this] {
            WaveFormView->Play(VisualFadePlayEndMs(WaveFormView->FileDurationMs(), FFade->Simple));
        });
}

void TFrameVisualFade::ToolButton_StopClick()
{
    Safely([this] { WaveFormView->Stop(); });
}

void TFrameVisualFade::StartPlay()
{
    if (WaveFormView->hasFocus())
        return;
    Safely([this] {
        WaveFormView->Play(FFade->Simple.GetValue(wmInStart));
        if (const TCommonSettingsMedia *Settings = PlaySettings())
            WaveFormView->UniPlayer().SetMaxVolumePercent(
                Settings->Device_VolumePercent(TMixerDeviceID::midHeadphones));
    });
    WaveFormView->setFocus();
}

void TFrameVisualFade::Stop()
{
    Safely([this] { WaveFormView->Stop(); });
}

void TFrameVisualFade::ToolButton_ReloadClick()
{
    Safely([this] {
        const int Rate = PlaySettings() ? PlaySettings()->Mode_SamplesPerSecondHigh() : 2205;
        WaveFormView->ReloadFromFile(Rate);
    });
    UpdateWarning();
}

void TFrameVisualFade::ToolButton_TrimClick()
{
    Safely([this] { WaveFormView->TrimFade(false); });
}

void TFrameVisualFade::ToolButton_TrimFadeClick()
{
    Safely([this] { WaveFormView->TrimFade(true); });
}

void TFrameVisualFade::ToolButton_ClearClick()
{
    if (FIsCreateMode) {
        ClearFade(true, true);
        return;
    }
    Gather();
    QCheckBox WaveForm(Hooks::GetVar(QStringLiteral("Option.WaveForm")));
    WaveForm.setChecked(FClearWaveForm);
    QCheckBox Settings(Hooks::GetVar(QStringLiteral("Option.FadeSettings")));
    Settings.setChecked(FClearFade);
    if (!TMessageBox::OkCancel(this, Hooks::GetVar(QStringLiteral("Question.ClearFade")),
                               TMessageBox::Checks({&WaveForm, &Settings}),
                               TMessageBoxIcon::mbiQuestion))
        return;
    FClearWaveForm = WaveForm.isChecked();
    FClearFade = Settings.isChecked();
    ClearFade(FClearWaveForm, FClearFade);
    WaveFormView->SetAudioSamples(FFade->AudioSamples);
}

// --- tags
// ------------------------------------------------------------------------------------------

void TFrameVisualFade::ToolButton_Tag_LoadClick()
{
    if (FTagData && FTagData->HasFade)
        SetFade(FTagData->Fade());
}

void TFrameVisualFade::ToolButton_Tag_SaveClick()
{
    if (!FTagData)
        return;
    Safely([this] {
        // The fade text refuses a name it cannot carry before anything is written.
        const TFade &Edited = GetFade(false);
        Edited.ToTagString();
        TFade &Tagged = FTagData->Fade();
        Tagged.Assign(Edited);
        const int Rate = PlaySettings() ? PlaySettings()->Mode_SamplesPerSecondLow() : 100;
        WaveFormView->AudioSamples().ResampleTo(Tagged.AudioSamples, Rate);
        FTagData->ApplyFade();
        WriteTags();
    });
}

void TFrameVisualFade::ToolButton_Tag_ClearClick()
{
    if (!FTagData)
        return;
    Safely([this] {
        FTagData->ClearFade();
        WriteTags();
    });
}

void TFrameVisualFade::WriteTags()
{
    const TCommonSettingsMedia *Settings = PlaySettings();
    FTagData->SaveToFile(FFileName, Settings && Settings->Mode_MediaPlay.Tag_PreserveFileTime);
    if (FOnTagChange)
        FOnTagChange(this);
    UpdateVisibility();
}

// --- colour
// ---------------------------------------------------------------------------------------

void TFrameVisualFade::Shape_ColorClick()
{
    const QColor Chosen = QColorDialog::getColor(ColorToQColor(GetShapeColor(Shape_Color)), this);
    if (Chosen.isValid())
        SetShapeColor(Shape_Color, QColorToColor(Chosen));
}

void TFrameVisualFade::Button_RandomClick()
{
    if (TFadeIDList *Presets = PresetList())
        SetShapeColor(Shape_Color, Presets->RandomColor());
    else
        SetShapeColor(Shape_Color, IDPropListDetail::RandomColor([](TColor) { return false; }));
}

// --- settings
// ---------------------------------------------------------------------------------------

void TFrameVisualFade::SettingsLoad(const QString &ASection)
{
    const TIniFile32 *Ini = UserIni();
    if (!Ini)
        return;
    const QString Section = VisualFadeSettingsSection(ASection);
    TLock Lock(*this);
    Check_AutoLoad->setChecked(Ini->BooleanRead(Section, QStringLiteral("AutoLoad"), true));
    Check_ShowStopFade->setChecked(Ini->BooleanRead(Section, QStringLiteral("ShowStopFade"), true));
    FClearFade = Ini->BooleanRead(Section, QStringLiteral("Option_ClearFade"), true);
    FClearWaveForm = Ini->BooleanRead(Section, QStringLiteral("Option_ClearWaveForm"), true);
    UpdateVisibility();
}

void TFrameVisualFade::SettingsSave(const QString &ASection)
{
    TIniFile32 *Ini = UserIni();
    if (!Ini)
        return;
    const QString Section = VisualFadeSettingsSection(ASection);
    Ini->BooleanWrite(Section, QStringLiteral("AutoLoad"), Check_AutoLoad->isChecked());
    Ini->BooleanWrite(Section, QStringLiteral("ShowStopFade"), Check_ShowStopFade->isChecked());
    Ini->BooleanWrite(Section, QStringLiteral("Option_ClearFade"), FClearFade);
    Ini->BooleanWrite(Section, QStringLiteral("Option_ClearWaveForm"), FClearWaveForm);
}
