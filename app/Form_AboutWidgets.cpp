/*
 * Shows the about dialog and keeps the help menu that leads to it. The constructor builds the
 * controls and the menu pictures; the menu itself appears once Initialize hands over its QMenu,
 * and is rebuilt whenever the language loads or updates are enabled. Each menu item carries an
 * action that MenuItemClick carries out, one of them being Execute, which fills the information
 * rows from the global Settings once and runs the dialog modally. A timer asks for automatic
 * update checks through the same OnCheckUpdates handler the menu uses.
 */
#include "app/Form_AboutWidgets.h"

#include "app/Class_Settings.h"
#include "app/Form_WhatisNewWidgets.h"
#include "core/Exe_Functions.h"
#include "core/Hooks.h"
#include "core/IniFiles32.h"
#include "framework/FormStyles.h"
#include "framework/Lang.h"
#include "framework/Res_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace {

// At 96 DPI.
constexpr int DefaultWidth = 560;
constexpr int IconSize = 48;
// The group's frame and title around its rows.
constexpr int GroupChrome = 25;
const QString StateSection = QStringLiteral("AboutForm");

// Null until the settings object exists; Execute then neither restores nor saves the size.
TIniFile32 *UserIni()
{
    return ::Settings ? ::Settings->IniFile_User : nullptr;
}

// A value of the information grid: bold, cut with an ellipsis when too long,
// and a link to its folder when it names one.
class TInfoValue : public QLabel
{
public:
    TInfoValue(const QString &Value, QWidget *Parent, std::function<void()> OnClick)
        : QLabel(Parent), FValue(Value), FOnClick(std::move(OnClick))
    {
        // The bold font must be set before Elide, which measures the text with the label's current
        // font.
        QFont Bold = font();
        Bold.setBold(true);
        setFont(Bold);
        setToolTip(Value);
        setMinimumWidth(0);
        // With the width ignored, a long value cannot widen the dialog, and the text Elide sets
        // does not influence the width it was cut to.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        if (!AboutBox::FolderToOpen(Value).isEmpty())
            setCursor(Qt::PointingHandCursor);
        Elide();
    }

protected:
    void resizeEvent(QResizeEvent *Event) override
    {
        QLabel::resizeEvent(Event);
        // Cut again at every new width, so a wider dialog brings back text that was hidden.
        Elide();
    }
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        // Releasing the button outside the label cancels the click. Every value reports its
        // clicks; ValueClick sorts out those that name no folder.
        if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
            FOnClick();
        QLabel::mouseReleaseEvent(Event);
    }

private:
    // Starts from the full FValue and not from the shown text, which may already have lost its
    // end.
    void Elide() { setText(fontMetrics().elidedText(FValue, Qt::ElideRight, width())); }

    QString FValue;
    std::function<void()> FOnClick;
};

// An envelope: no standard picture of the style shows a mail.
QPixmap MailPicture(int Size, const QColor &Ink)
{
    QPixmap Picture(Size, Size);
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(QPen(Ink, 1.2));
    Painter.setBrush(Qt::white);
    // The fractions scale the envelope with Size while the 1.5 inset leaves room for the pen. For
    // Size 16 the body runs from 3.52 to 12.48 in height, and the flap's tip lies at (8, 8.8).
    const QRectF Body(1.5, Size * 0.22, Size - 3.0, Size * 0.56);
    Painter.drawRect(Body);
    Painter.drawPolyline(
        QPolygonF{Body.topLeft(), QPointF(Size / 2.0, Size * 0.55), Body.topRight()});
    return Picture;
}

} // namespace

// The order matters: controls and pictures exist before the language callback is set, and the
// callback is set before the first translation. BuildMenu does nothing until Initialize has
// supplied a menu, so an early call is harmless.
TAboutForm::TAboutForm(QWidget *AOwner)
    : QDialog(AOwner ? AOwner->window() : nullptr, Qt::Dialog | Qt::WindowTitleHint |
                                                       Qt::WindowSystemMenuHint |
                                                       Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    TLanguage *Language = CreateLanguage(this, QString::fromLatin1(LanguageSection));
    CreateControls();
    CreateMenuImages();
    // The menu's captions are messages of the interface language.
    Language->OnAfterLoadLanguage = [this](QObject *) { BuildMenu(); };
    TranslateFormIfPossible(this);
    // Only the width is chosen here; FitHeight sets the height from the contents.
    resize(ScaleByDPI(this, DefaultWidth), height());

    Timer_Updates = new QTimer(this);
    Timer_Updates->setObjectName(QStringLiteral("Timer_Updates"));
    Timer_Updates->setInterval(UpdatesInterval);
    // The checker itself keeps automatic checks to one a day, well after the start.
    connect(Timer_Updates, &QTimer::timeout, this, [this] {
        // Tested at each tick, because the timer starts here while updates may be enabled and the
        // handler assigned later. The argument is true for these automatic checks and false for
        // the menu's.
        if (FEnableUpdates && OnCheckUpdates)
            OnCheckUpdates(true);
    });
    Timer_Updates->start();
}

void TAboutForm::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    auto *Head = new QHBoxLayout;
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setFixedSize(IconSize, IconSize);
    Head->addWidget(Image, 0, Qt::AlignTop);
    auto *Names = new QVBoxLayout;
    Label_Software = new QLabel(this);
    Label_Software->setObjectName(QStringLiteral("Label_Software"));
    QFont Big = Label_Software->font();
    Big.setBold(true);
    Big.setPointSizeF(Big.pointSizeF() * 1.4);
    Label_Software->setFont(Big);
    Label_Version = new QLabel(this);
    Label_Version->setObjectName(QStringLiteral("Label_Version"));
    Label_Copyright = new QLabel(this);
    Label_Copyright->setObjectName(QStringLiteral("Label_Copyright"));
    for (QLabel *Label : {Label_Software, Label_Version, Label_Copyright}) {
        Label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        Names->addWidget(Label);
    }
    Head->addLayout(Names, 1);
    Layout->addLayout(Head);

    Group_Information = new QGroupBox(QStringLiteral("Information"), this);
    Group_Information->setObjectName(QStringLiteral("Group_Information"));
    auto *GroupLayout = new QVBoxLayout(Group_Information);
    GroupLayout->setContentsMargins(ScaleByDPI(this, 6), 0, ScaleByDPI(this, 6), 0);
    GridPanel_Info = new QWidget(Group_Information);
    GridPanel_Info->setObjectName(QStringLiteral("GridPanel_Info"));
    auto *Grid = new QGridLayout(GridPanel_Info);
    Grid->setContentsMargins(0, 0, 0, 0);
    // ShowInfo computes the panel's height as rows times row height, so any spacing or vertical
    // margin here would leave the rows too little room.
    Grid->setVerticalSpacing(0);
    // The value column takes all spare width; its labels ask for none themselves.
    Grid->setColumnStretch(1, 1);
    GroupLayout->addWidget(GridPanel_Info);
    Layout->addWidget(Group_Information);
    Layout->addStretch(1);

    auto *Buttons = new QHBoxLayout;
    Button_Copy = new QPushButton(QStringLiteral("Copy"), this);
    Button_Copy->setObjectName(QStringLiteral("Button_Copy"));
    // Keeps Enter for OK even while this button has the focus.
    Button_Copy->setAutoDefault(false);
    Button_Ok = new QPushButton(QStringLiteral("OK"), this);
    Button_Ok->setObjectName(QStringLiteral("Button_Ok"));
    Button_Ok->setDefault(true);
    Buttons->addWidget(Button_Copy);
    Buttons->addStretch(1);
    Buttons->addWidget(Button_Ok);
    Layout->addLayout(Buttons);
    connect(Button_Copy, &QPushButton::clicked, this, &TAboutForm::Button_CopyClick);
    connect(Button_Ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutForm::CreateMenuImages()
{
    QStyle *Style = style();
    const auto Picture = [this](const QIcon &Icon) {
        return Icon.pixmap(ImageList_Menu.Width(), ImageList_Menu.Height());
    };
    // The order is the numbering used by AboutBox::MenuItems: 0 home page, 1 support, 2 mail, 4
    // update check, 5 version. A picture inserted before the end shifts the icons after it.
    const std::array<QPixmap, 6> Pictures{
        Picture(Style->standardIcon(QStyle::SP_DirHomeIcon)),
        Picture(Style->standardIcon(QStyle::SP_DialogHelpButton)),
        MailPicture(ImageList_Menu.Width(), palette().color(QPalette::WindowText)),
        Picture(Style->standardIcon(QStyle::SP_FileDialogInfoView)),
        Picture(Style->standardIcon(QStyle::SP_BrowserReload)),
        Picture(Style->standardIcon(QStyle::SP_MessageBoxInformation)),
    };
    for (const QPixmap &Item : Pictures)
        ImageList_Menu.Add(Item);
}

void TAboutForm::Initialize(QMenuBar *Menu, QMenu *AboutItem)
{
    Q_UNUSED(Menu);
    // Kept because later rebuilds fill the same menu again.
    FAboutItem = AboutItem;
    BuildMenu();
}

void TAboutForm::EnableUpdates()
{
    FEnableUpdates = true;
    // The rebuild adds the two update items and a separator, taking the menu from five entries to
    // eight.
    BuildMenu();
}

void TAboutForm::BuildMenu()
{
    if (!FAboutItem)
        return;
    // Emptied first, since every rebuild adds the full set and would otherwise repeat the items.
    FAboutItem->clear();
    for (const TAboutMenuItem &Item : AboutBox::MenuItems(FEnableUpdates)) {
        if (Item.Key.isEmpty()) {
            FAboutItem->addSeparator();
            continue;
        }
        QAction *Action = FAboutItem->addAction(Hooks::GetVar(Item.Key));
        Action->setObjectName(Item.Key);
        if (Item.Image >= 0)
            Action->setIcon(QIcon(ImageList_Menu.Image(Item.Image)));
        // The action is captured by value because Item is gone once the loop ends, long before a
        // click.
        connect(Action, &QAction::triggered, this, [this, Do = Item.Action] { MenuItemClick(Do); });
    }
}

void TAboutForm::MenuItemClick(TAboutAction Action)
{
    switch (Action) {
    case TAboutAction::aaHomePage:
        if (::Settings)
            ShellOpenFile(::Settings->Info_WebSite);
        break;
    case TAboutAction::aaSupport:
        if (::Settings)
            ShellOpenFile(::Settings->Info_SupportSite);
        break;
    case TAboutAction::aaEmail:
        if (::Settings)
            SendMail(::Settings->Info_Email, AboutBox::MailSubject(::Settings->Info_FullProgramName,
                                                                   ::Settings->Info_Version));
        break;
    case TAboutAction::aaWhatsNew:
        TWhatisNew::Execute(QString());
        break;
    case TAboutAction::aaCheckUpdates:
        if (OnCheckUpdates)
            OnCheckUpdates(false);
        break;
    case TAboutAction::aaVersion:
        Execute();
        break;
    case TAboutAction::aaSeparator:
        break;
    }
}

void TAboutForm::FillInfo()
{
    // Without settings the flag stays false, so the next Execute tries again; after a successful
    // filling the rows are kept for the life of the form.
    if (FInfoFilled || !::Settings)
        return;
    FInfoFilled = true;
    QPixmap Icon;
    // A build without an icon of its own shows no empty square.
    Image->setVisible(
        LoadIconToPicture(Icon, QCoreApplication::applicationFilePath(), 0, IconSize, IconSize));
    Image->setPixmap(Icon);
    Label_Software->setText(::Settings->Info_FullProgramName);
    Label_Version->setText(QStringLiteral("v. ") + ::Settings->Info_Version);
    Label_Copyright->setText(::Settings->Info_Copyright);
    QStringList Info;
    ::Settings->Info_Fill(Info);
    ShowInfo(Info);
}

void TAboutForm::ShowInfo(const QStringList &SysInfo)
{
    // The raw lines are kept for the Copy button, including those that get no row.
    FSysInfo = SysInfo;
    auto *Grid = static_cast<QGridLayout *>(GridPanel_Info->layout());
    // takeAt hands over only the layout item; the label is still a child of the panel and would
    // stay visible unless deleted too.
    while (QLayoutItem *Item = Grid->takeAt(0)) {
        delete Item->widget();
        delete Item;
    }
    const QList<TAboutRow> Rows = AboutBox::Rows(SysInfo);
    const int Height = ScaleByDPI(this, RowHeight);
    for (int Row = 0; Row < Rows.size(); ++Row) {
        auto *Caption = new QLabel(Rows[Row].Caption + QStringLiteral(": "), GridPanel_Info);
        Caption->setObjectName(QStringLiteral("Label_Caption_%1").arg(Row));
        Caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const QString Value = Rows[Row].Value.trimmed();
        // The lambda holds its own copy of the trimmed value, so what is clicked matches what is
        // shown.
        auto *ValueLabel =
            new TInfoValue(Value, GridPanel_Info, [this, Value] { ValueClick(Value); });
        ValueLabel->setObjectName(QStringLiteral("Label_Value_%1").arg(Row));
        for (QLabel *Label : {Caption, static_cast<QLabel *>(ValueLabel)})
            Label->setFixedHeight(Height);
        Grid->addWidget(Caption, Row, 0);
        Grid->addWidget(ValueLabel, Row, 1);
    }
    GridPanel_Info->setFixedHeight(int(Rows.size()) * Height);
    // The group is the rows plus its frame and title: at 96 DPI, four rows need four times
    // RowHeight plus 25 pixels.
    Group_Information->setFixedHeight(int(Rows.size()) * Height + ScaleByDPI(this, GroupChrome));
    FitHeight();
}

void TAboutForm::FitHeight()
{
    // Activating the layout first makes the size hint take in rows just added or removed. The
    // height is then fixed, which leaves only the width for the user to change.
    layout()->activate();
    setFixedHeight(layout()->sizeHint().height());
}

void TAboutForm::Button_CopyClick()
{
    QApplication::clipboard()->setText(AboutBox::ClipboardText(FSysInfo));
}

void TAboutForm::ValueClick(const QString &Value)
{
    // Looked up again at the click, as the folder may have gone since the label was made; then
    // nothing opens.
    const QString Folder = AboutBox::FolderToOpen(Value);
    if (!Folder.isEmpty())
        ShellOpenFile(Folder);
}

// Each step relies on the ones before: the restored size is followed by FitHeight so that the
// contents decide the height, and centring comes after that because it needs the final size.
void TAboutForm::Execute()
{
    TranslateFormIfPossible(this);
    if (TIniFile32 *Ini = UserIni())
        Ini->StateRead(StateSection, this, {TStateOption::soSize});
    FillInfo();
    FitHeight();
    CenterFormOnOwner(this, ApplicationMainForm());
    ShowModalNormalized(this);
    // Reached once the dialog has closed, so the width the user left is what the next Execute
    // restores.
    if (TIniFile32 *Ini = UserIni())
        Ini->StateWrite(StateSection, this, {TStateOption::soSize});
}
