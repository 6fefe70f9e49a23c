// The fade page's controls: which there are, where they sit and what they say
// before the language files have their say.
#include "app/Frame_VisualFadeWidgets.h"

#include "audio/Control_WaveFormViewWidgets.h"
#include "framework/DataComboBox.h"
#include "framework/Shape.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_CommonData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using enum TWaveMarkType;

namespace {

// At 96 DPI.
constexpr int EditorWidth = 215;
// Both sizes go through ScaleByDPI before use and serve as minimums, so a layout may still make an
// editor larger.
constexpr int EditorHeight = 21;

// A mark editor of the page: where it sits and what it shows.
struct TEditorDef
{
    // Object name of the editor. It must begin with the five characters "Edit_", because
    // CreateEditors skips five characters to name the label: "Edit_Fade_In_Mix" gives
    // "Label_Fade_In_Mix". A shorter name would be read past its end.
    const char *Name;
    // Each kind stands in one table row only. Editor() looks an editor up by its kind and stops at
    // the first match, so a repeated kind would hide the later editor.
    TWaveMarkType Kind;
    const char *Caption;
    bool Percent; // a volume: whole percent, no set-from-cursor button
};

// The order here does not decide the place on the page: CreateValuePanel puts these editors into
// grid cells by kind. A row added here needs a matching line there.
constexpr TEditorDef TrimEditors[] = {
    {"Edit_TrimStart", wmTrimStart, "Trim at the start", false},
    {"Edit_TrimEnd", wmTrimEnd, "Trim at the end", false},
};
// Placed by kind in CreateValuePanel, like the trim editors.
constexpr TEditorDef IntroOutroEditors[] = {
    {"Edit_Fade_Volume", wmVolume, "Volume, %", true},
    {"Edit_Intro", wmIntro, "Intro", false},
    {"Edit_Outro", wmOutro, "Outro", false},
};
// These go into a group box, whose vertical layout stacks them from top to bottom in table order.
// The same holds for the three tables that follow.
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
// The group's "Show" check box is added after these rows are made and so ends up below them.
constexpr TEditorDef StopEditors[] = {
    {"Edit_Fade_Stop_Length", wmStopLength, "Length", false},
    {"Edit_Fade_Stop_Volume", wmStopVolume, "Volume, %", true},
    {"Edit_Fade_Stop_Mix", wmStopMix, "Mix", false},
};
// The group's check box is already in the layout when these rows are made, so it stays above them.
constexpr TEditorDef AutoFadeEditors[] = {
    {"Edit_AutoFade_Length", wmAutoLength, "Length", false},
    {"Edit_AutoFade_Volume", wmAutoVolume, "Volume, %", true},
    {"Edit_AutoFade_Delay", wmAutoDelay, "Delay", false},
    {"Edit_AutoFade_DelayOn", wmAutoDelayOn, "Delay on", false},
};

// The value a clear button brings back: the fade record's default of the kind.
double DefaultValueOf(TWaveMarkType Kind)
{
    // The test guards the array access below: a kind that is no part of the fade record has no
    // default there and clears to 0.
    if (!TSimpleFade::Contains(TWaveMarkTypes{Kind}))
        return 0;
    // The kind's own number is the index, so the order of the defaults must follow TWaveMarkType.
    // The record keeps thousandths while the editor takes whole units: a stored 2500 comes back as
    // 2.5.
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
    // The tool bar wraps the button in an action of its own, and that action governs whether the
    // button is seen. To hide a button, hide its action; hiding the widget alone does not last.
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
    Bar->setIconSize(QSize(ScaleByDPI(Parent, 16), ScaleByDPI(Parent, 16)));
    Bar->setFloatable(false);
    Bar->setMovable(false);
    return Bar;
}

// The parent owns the check box, but no layout has it yet: the caller must place it.
QCheckBox *NewCheck(QWidget *Parent, const char *Name, const char *Caption)
{
    auto *Check = new QCheckBox(QString::fromUtf8(Caption), Parent);
    Check->setObjectName(QLatin1String(Name));
    return Check;
}

// The panel comes without a layout; each caller installs the kind it needs.
QWidget *NewPanel(QWidget *Parent, const char *Name)
{
    auto *Panel = new QWidget(Parent);
    Panel->setObjectName(QLatin1String(Name));
    return Panel;
}

// Unlike NewPanel, this brings a vertical layout with it. CreateEditors and CreateValuePanel add
// children through layout() without installing one first. The group itself still has to be placed
// in its grid by the caller.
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
    // font() gives a copy, so the bold flag has no effect until the font is set back.
    QFont Font = Label->font();
    Font.setBold(true);
    Label->setFont(Font);
    return Label;
}

} // namespace

// --- building ----------------------------------------------------------------------------

void TFrameVisualFade::CreateControls()
{
    // The page is stacked from top to bottom: name, device, choice of fade, then the wave form
    // with its value editors. Each row is a panel of its own, so it can be shown or hidden as a
    // whole.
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
    // In a dialog a push button is an auto-default button unless told otherwise, and Enter in the
    // name field could then press it. The other push buttons of the page are set the same way.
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
    // This signal comes for a change made by code as well as for one made by the user. The
    // Locked() test keeps a device selected under the lock from making the fade personal.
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
    // No Locked() test is made here, so Combo_FadeChange is also entered when code moves the
    // selection.
    connect(Combo_Fade, &QComboBox::currentIndexChanged, this, [this] { Combo_FadeChange(); });
    // clicked comes from the user's click and not from setChecked, so code can set the box without
    // entering the handler.
    connect(Check_Personal, &QCheckBox::clicked, this, [this] { Check_PersonalClick(); });
    connect(Button_Fade_Add, &QPushButton::clicked, this, [this] {
        TCommonData *Registry = CommonData();
        // Without a registry, or when Add returns null, the handler ends here and the combo box
        // keeps its list and selection.
        if (TBasicProp *Added = Registry ? Registry->Add(this, TDataType::dtFade) : nullptr) {
            Combo_Fade->UpdateData(Added);
            UpdateSelectedFade();
        }
    });
    connect(Button_Fade_Edit, &QPushButton::clicked, this, [this] {
        TCommonData *Registry = CommonData();
        TBasicProp *Selected = Combo_Fade->SelectedData();
        // The order of the tests matters: Edit is reached only with a registry and a selected
        // fade. With nothing selected the button does nothing, and a false answer from Edit leaves
        // the page as it was.
        if (Registry && Selected && Registry->Edit(this, Selected, TDataType::dtFade)) {
            Combo_Fade->UpdateData(Selected);
            UpdateSelectedFade();
        }
    });
    Layout->addWidget(Panel_FadeType);

    // Must be set before CreateValuePanel is called below, which uses it as the parent of its
    // panel.
    Panel_Fade = NewPanel(this, "Panel_Fade");
    auto *FadeLayout = new QVBoxLayout(Panel_Fade);
    FadeLayout->setContentsMargins(0, 0, 0, 0);
    FadeLayout->setSpacing(4);
    auto *Panel_WaveForm = NewPanel(Panel_Fade, "Panel_WaveForm");
    auto *WaveLayout = new QVBoxLayout(Panel_WaveForm);
    WaveLayout->setContentsMargins(0, 0, 0, 0);
    WaveLayout->setSpacing(2);
    WaveLayout->addWidget(CreateToolBarRow());
    // The view is not made here: it must exist before this method runs. It is moved under the
    // panel, and CreateEditors later hands the same view to each editor.
    WaveFormView->setParent(Panel_WaveForm);
    WaveFormView->setMinimumHeight(ScaleByDPI(this, 120));
    WaveLayout->addWidget(WaveFormView, 1);
    // The stretch gives spare height to the wave form, while the value panel below keeps the
    // height it asks for.
    FadeLayout->addWidget(Panel_WaveForm, 1);
    FadeLayout->addWidget(CreateValuePanel());
    Layout->addWidget(Panel_Fade, 1);
}

QWidget *TFrameVisualFade::CreateToolBarRow()
{
    // The frame is only the first parent: CreateControls adds the row to the wave form panel's
    // layout, which takes it over as a child of that panel.
    QWidget *Row = NewPanel(this, "Panel_ToolBar");
    auto *Layout = new QHBoxLayout(Row);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(2);

    ToolBar_Play = NewToolBar(Row, "ToolBar_Play");
    // The keys in brackets are plain hint text, and nothing in this method binds them. Whoever
    // changes a shortcut must change its hint too.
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
    // The stretch takes up the spare width and so pushes the two duration labels to the right
    // edge.
    Layout->addStretch(1);
    Layout->addWidget(Label_MixDuration);
    Layout->addWidget(Label_Duration);

    // Pairs each button with its handler. A new button needs a row here, or its click does
    // nothing.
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
    // The method pointer is copied into the lambda because the table is gone once this method
    // returns; a captured reference would dangle by the first click.
    for (const auto &[Button, Action] : Actions)
        connect(Button, &QToolButton::clicked, this, [this, Click = Action] { (this->*Click)(); });
    return Row;
}

QWidget *TFrameVisualFade::CreateValuePanel()
{
    // The order of the steps counts: grids first, then the groups inside them, then check boxes
    // and editors, and the placing in cells last. Each step uses pointers set by the one before.
    Panel_FadeParams = NewPanel(Panel_Fade, "Panel_FadeParams");
    auto *Layout = new QVBoxLayout(Panel_FadeParams);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(2);
    // Adds a panel with a grid layout under the previous one, so the order of the calls is the
    // order on the page. The casts to QGridLayout below and in FixGridColumns rest on the layout
    // installed here.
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

    // The parent given here only settles ownership. The groups get their cells at the end of the
    // method.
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
    // No Locked() test is needed as for the device list: setChecked does not send clicked, so
    // filling the page from code does not make the fade personal.
    connect(Check_AutoFade, &QCheckBox::clicked, this, [this] { MakePersonal(); });
    // This box changes only what is shown, so it does not make the fade personal.
    connect(Check_ShowStopFade, &QCheckBox::clicked, this, [this] { UpdateVisibility(); });
    for (QCheckBox *Flag :
         {Check_DoNotUsePlugins, Check_UseTagFade, Check_DeleteFromPlayer, Check_DeleteFromDisk})
        connect(Flag, &QCheckBox::clicked, this, [this] { MakePersonal(); });
    Group_Additional->layout()->addWidget(Check_DoNotUsePlugins);
    Group_Additional->layout()->addWidget(Check_UseTagFade);
    Group_Additional->layout()->addWidget(Check_DeleteFromPlayer);
    Group_Additional->layout()->addWidget(Check_DeleteFromDisk);
    // Added before CreateEditors runs, which puts the check box above the automatic fade's
    // editors.
    Group_Autofade->layout()->addWidget(Check_AutoFade);

    // Needs the grids and groups made above as parents, and must come before the Editor() calls
    // below, which would otherwise return null.
    CreateEditors();

    auto *Grid = static_cast<QGridLayout *>(GridPanel_Trim->layout());
    // Trim and intro/outro editors are placed here by row and column, since CreateEditors leaves
    // them out of any layout.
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
    // Added after CreateEditors has filled the group, so the box stands under the stop fade's
    // editors.
    Group_Stop->layout()->addWidget(Check_ShowStopFade);
    Grid = static_cast<QGridLayout *>(GridPanel_Advanced->layout());
    Grid->addWidget(Group_Additional, 0, 0);
    Grid->addWidget(Group_Autofade, 0, 1);
    return Panel_FadeParams;
}

void TFrameVisualFade::CreateEditors()
{
    // Makes one editor from its table row. The parent owns the widget and FEditors keeps a plain
    // pointer to it. The list is not cleared first, so a second run would leave two editors of
    // each kind in it.
    const auto Make = [this](QWidget *Parent, const TEditorDef &Def) {
        auto *Edit = new TWaveFormEdit(Parent);
        Edit->setObjectName(QLatin1String(Def.Name));
        // The caption is the editor's label: the language files reach it by its name.
        Edit->Label()->setObjectName(QStringLiteral("Label_") + QLatin1String(Def.Name + 5));
        Edit->SetCaption(QString::fromUtf8(Def.Caption));
        Edit->setMinimumSize(ScaleByDPI(this, EditorWidth), ScaleByDPI(this, EditorHeight));
        // Time editors get a lower limit only; the upper limit of 100 is set just for percent
        // values.
        Edit->SetMinValue(0);
        Edit->SetDefaultValue(DefaultValueOf(Def.Kind));
        if (Def.Percent) {
            Edit->SetDecimalDigits(0);
            Edit->SetIncrement(1);
            Edit->SetMaxValue(100);
        }
        Edit->SetShowClearButton(true);
        // Volumes have no set button except the automatic fade's. So wmInStart shows it as it is
        // no percent value, wmInVolume does not, and wmAutoVolume does through the second test.
        Edit->SetShowSetButton(!Def.Percent || Def.Kind == wmAutoVolume);
        Edit->SetWaveForm(WaveFormView);
        // This is the key Editor() searches by, so an editor cannot be found before it is set.
        Edit->SetMarkType(Def.Kind);
        FEditors.push_back(Edit);
        // The grid panels have layouts too, hence the test for a group box. Without it the trim
        // and intro/outro editors would be added to their grids here and then again in
        // CreateValuePanel.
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
        // Must come before the width is worked out, because it moves the label whose x is read
        // next.
        Edit->AlignChildren();
        // The width is worked out afresh from the base width, so it can shrink again after a
        // shorter caption. At 96 DPI a label at x 120 that needs 60 ends at 180 and the minimum
        // stays 215; one that needs 130 ends at 250 and the minimum becomes 250. Call this again
        // whenever captions change.
        Edit->setMinimumWidth(std::max(ScaleByDPI(this, EditorWidth),
                                       Edit->Label()->x() + Edit->Label()->sizeHint().width()));
    }
}

TWaveFormEdit *TFrameVisualFade::Editor(TWaveMarkType Kind) const
{
    // Returns null for a kind without an editor, and for every kind before CreateEditors has run.
    for (TWaveFormEdit *Edit : FEditors)
        if (Edit->MarkType() == Kind)
            return Edit;
    return nullptr;
}

void TFrameVisualFade::FixGridColumns()
{
    // Equal factors share the width evenly among the three columns, as far as the minimum widths
    // of their contents allow. The grids must already have been made by CreateValuePanel.
    for (QWidget *Grid : {GridPanel_Trim, GridPanel_IntroOutro, GridPanel_Fades})
        for (int Column = 0; Column < 3; ++Column)
            static_cast<QGridLayout *>(Grid->layout())->setColumnStretch(Column, 1);
    // Handled apart because this grid fills two columns: a stretch on a third would give an empty
    // column a share of the width.
    for (int Column = 0; Column < 2; ++Column)
        static_cast<QGridLayout *>(GridPanel_Advanced->layout())->setColumnStretch(Column, 1);
}
