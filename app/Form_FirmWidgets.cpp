/*
 * Edits a firm on four tab pages and writes the controls back to it only after OK. The FirmEdits
 * table drives the plain text fields: it creates the edits, and LoadFrom and SaveTo find them
 * again by object name. The logo is kept as a path in FLogoFile and a full-size picture in FLogo;
 * choosing one changes just these, and the file is copied into the logo folder when SaveTo runs.
 * Execute ties the steps together and reopens the dialog when saving raises, so the user's entries
 * are not lost.
 */
#include "app/Form_FirmWidgets.h"

#include "app/Class_Settings.h"
#include "app/Dialog_ButtonsWidgets.h"
#include "app/Form_Firm.h"
#include "core/Color_Functions.h"
#include "core/Extension_Functions.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "data/Class_BasicIDPropList.h"
#include "framework/Exception_Functions.h"
#include "framework/Lang.h"
#include "framework/MessageBox_Functions.h"
#include "framework/Shape.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_Media.h"
#include "reports/Class_Firm.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// At 96 DPI.
constexpr int MinWidth = 520;
constexpr int MinHeight = 420;
// The section of the user settings file that keeps the dialog's place.
const char StateSection[] = "FormFirm";

// A text field of the firm: its edit, label and page.
struct TFirmEdit
{
    // The object name of the edit. It must be unique in the dialog and begin with the five
    // characters "Edit_", which AddTextEdits cuts off to name the label.
    const char *Name;
    const char *Caption;
    // A pointer to the member of TFirm, so one loop can load or save every field in the table.
    QString TFirm::*Field;
    bool OnBankPage;
};

// A new text field of TFirm needs just a row here: creation, loading and saving all walk this
// table. The order of the rows is the order of the fields on their page.
constexpr TFirmEdit FirmEdits[] = {
    {"Edit_FirmName", "Name", &TFirm::FirmName, false},
    {"Edit_Address", "Address", &TFirm::Address, false},
    {"Edit_AddressPost", "Postal address", &TFirm::AddressPost, false},
    {"Edit_Phone", "Phone", &TFirm::Phone, false},
    {"Edit_Email", "E-mail", &TFirm::Email, false},
    {"Edit_Director", "Director", &TFirm::Director, false},
    {"Edit_Accountant", "Chief accountant", &TFirm::Accountant, false},
    {"Edit_Cashier", "Cashier", &TFirm::Cashier, false},
    {"Edit_Person", "Contact person", &TFirm::Person, false},
    {"Edit_Bank", "Bank", &TFirm::Bank, true},
    {"Edit_INN", "INN", &TFirm::INN, true},
    {"Edit_KPP", "KPP", &TFirm::KPP, true},
    {"Edit_OKPO", "OKPO", &TFirm::OKPO, true},
    {"Edit_OKONH", "OKONH", &TFirm::OKONH, true},
    {"Edit_OGRN", "OGRN", &TFirm::OGRN, true},
    {"Edit_Account", "Account", &TFirm::Account, true},
    {"Edit_BIK", "BIK", &TFirm::BIK, true},
    {"Edit_BankAccount", "Correspondent account", &TFirm::BankAccount, true},
};

// The text fields of one page, each under its label ("Label_" and the field's name).
void AddTextEdits(QWidget *Page, QFormLayout *Form, bool BankPage)
{
    // Called once with false and once with true, so each row gets exactly one edit. LoadFrom and
    // SaveTo rely on this, as they use the result of findChild without a null test.
    for (const TFirmEdit &Edit : FirmEdits)
        if (Edit.OnBankPage == BankPage) {
            auto *Line = new QLineEdit(Page);
            Line->setObjectName(QLatin1String(Edit.Name));
            // Skipping five characters turns "Edit_INN" into "INN", which gives the label the name
            // "Label_INN".
            Form->addRow(NewNamedLabel(Page, QStringLiteral("Label_") + (Edit.Name + 5),
                                       QString::fromLatin1(Edit.Caption)),
                         Line);
        }
}

QWidget *NewPage(QTabWidget *Pages, const char *Name, const QString &Caption)
{
    auto *Page = new QWidget(Pages);
    Page->setObjectName(QLatin1String(Name));
    Pages->addTab(Page, Caption);
    return Page;
}

// Where the firms' logos live: the folder that the firms' own logo paths use.
QString LogoFolder()
{
    // Without media settings the folder is empty, and StoreFirmLogo then returns the bare file
    // name and copies nothing.
    const TCommonSettingsMedia *Settings = MediaSettings();
    return Settings ? Settings->Folder_Logo : QString();
}

} // namespace

TFormFirm::TFormFirm(QWidget *AOwner, IIDPropList *DataList)
    : QDialog(AOwner ? AOwner->window() : nullptr, Qt::Dialog | Qt::WindowTitleHint |
                                                       Qt::WindowSystemMenuHint |
                                                       Qt::WindowCloseButtonHint),
      FDataList(DataList)
{
    setObjectName(QStringLiteral("FormFirm"));
    setWindowTitle(QStringLiteral("Firm"));
    CreateLanguage(this, QString::fromLatin1(LanguageSection));
    CreateControls();
    // The captions are translated before the minimum size is taken, so the layout is measured with
    // the texts the user will see.
    TranslateFormIfPossible(this);
    setMinimumSize(QSize(ScaleByDPI(this, MinWidth), ScaleByDPI(this, MinHeight))
                       .expandedTo(layout()->minimumSize()));
    resize(minimumSize());
}

TFormFirm::~TFormFirm() = default;

void TFormFirm::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The order of these calls is the order of the tabs. OkClicked and Execute select index 0 to
    // reach the short name, so the main page has to stay first.
    CreateMainPage();
    CreateLogoPage();
    CreateBankPage();
    CreateInfoPage();
    Layout->addWidget(PageControl, 1);

    QHBoxLayout *Buttons = NewOkCancelRow(this, Button_Ok, Button_Cancel);
    connect(Button_Ok, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Layout->addLayout(Buttons);
}

QWidget *TFormFirm::CreateMainPage()
{
    QWidget *Page = NewPage(PageControl, "Firm_Main", QStringLiteral("Firm"));
    auto *Form = new QFormLayout(Page);
    // The identifier has its own edit outside the table because it is read and written through ID
    // and SetID, not through a plain QString member.
    Edit_Firm = new QLineEdit(Page);
    Edit_Firm->setObjectName(QStringLiteral("Edit_Firm"));
    Edit_Color = new TShape(Page);
    Edit_Color->setObjectName(QStringLiteral("Edit_Color"));
    Edit_Color->setFixedSize(ScaleByDPI(this, 40), ScaleByDPI(this, 22));
    Button_Random = new QPushButton(QStringLiteral("Random colour"), Page);
    Button_Random->setObjectName(QStringLiteral("Button_Random"));
    Button_Random->setAutoDefault(false);
    // The colour sample doubles as a button: a click on it opens the colour dialog. The shape
    // itself holds the chosen colour until SaveTo reads it.
    connect(Edit_Color, &TShape::clicked, this, [this] { ChooseColor(); });
    connect(Button_Random, &QPushButton::clicked, this, [this] { ChooseRandomColor(); });
    auto *IDRow = new QHBoxLayout;
    IDRow->addWidget(Edit_Firm, 1);
    IDRow->addWidget(Edit_Color);
    IDRow->addWidget(Button_Random);
    Form->addRow(NewNamedLabel(Page, QStringLiteral("Label_Firm"), QStringLiteral("Short name")),
                 IDRow);
    AddTextEdits(Page, Form, false);
    return Page;
}

QWidget *TFormFirm::CreateLogoPage()
{
    QWidget *Page = NewPage(PageControl, "Firm_Logo", QStringLiteral("Logo"));
    auto *Layout = new QVBoxLayout(Page);
    Image_Firm = new QLabel(Page);
    Image_Firm->setObjectName(QStringLiteral("Image_Firm"));
    Image_Firm->setAlignment(Qt::AlignCenter);
    Image_Firm->setMinimumSize(ScaleByDPI(this, 64), ScaleByDPI(this, 64));
    // With the Ignored policy the label's size hint, which follows its pixmap, has no say in the
    // layout. Otherwise a large logo could push the dialog wider, and each redraw could change the
    // room it is scaled to.
    Image_Firm->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Image_Firm->setFrameShape(QFrame::StyledPanel);
    Button_Logo = new QPushButton(QStringLiteral("Choose a picture..."), Page);
    Button_Logo->setObjectName(QStringLiteral("Button_Logo"));
    Button_Logo->setAutoDefault(false);
    connect(Button_Logo, &QPushButton::clicked, this, [this] { ChooseLogo(); });
    Layout->addWidget(Image_Firm, 1);
    auto *Row = new QHBoxLayout;
    Row->addStretch(1);
    Row->addWidget(Button_Logo);
    Layout->addLayout(Row);
    return Page;
}

QWidget *TFormFirm::CreateBankPage()
{
    QWidget *Page = NewPage(PageControl, "Firm_Bank", QStringLiteral("Bank"));
    auto *Form = new QFormLayout(Page);
    AddTextEdits(Page, Form, true);
    return Page;
}

QWidget *TFormFirm::CreateInfoPage()
{
    QWidget *Page = NewPage(PageControl, "Firm_Info", QStringLiteral("Notes"));
    auto *Layout = new QVBoxLayout(Page);
    Memo_Info = new QPlainTextEdit(Page);
    Memo_Info->setObjectName(QStringLiteral("Memo_Info"));
    Layout->addWidget(Memo_Info);
    return Page;
}

void TFormFirm::LoadFrom(const TFirm &Firm)
{
    Edit_Firm->setText(Firm.ID());
    SetShapeColor(Edit_Color, Firm.Color);
    // The lookup depends on CreateControls having built an edit for each row, which the
    // constructor does.
    for (const TFirmEdit &Edit : FirmEdits)
        findChild<QLineEdit *>(QLatin1String(Edit.Name))->setText(Firm.*Edit.Field);
    Memo_Info->setPlainText(Firm.Info.join(u'\n'));
    // Takes the firm's logo as a file path, where TFirm::Logo is written by SaveTo as a bare name.
    SetLogoFile(Firm.GetLogoFileName());
}

void TFormFirm::SaveTo(TFirm &Firm) const
{
    // The logo first: a copy that fails leaves the firm as it was.
    const QString Logo = StoreFirmLogo(FLogoFile, LogoFolder());
    // From here on the firm is changed field by field, so anything that is expected to raise
    // belongs above this line.
    Firm.SetID(Edit_Firm->text());
    Firm.Color = GetShapeColor(Edit_Color);
    for (const TFirmEdit &Edit : FirmEdits)
        Firm.*Edit.Field = findChild<QLineEdit *>(QLatin1String(Edit.Name))->text();
    Firm.Logo = Logo;
    // Splitting an empty memo gives one empty line, and "a\n\n" gives "a" and two empty ones.
    // Trailing empty lines are dropped, leaving no lines and just "a"; empty lines between others
    // are kept.
    QStringList Lines = Memo_Info->toPlainText().split(u'\n');
    while (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    Firm.Info = Lines;
}

void TFormFirm::SetAllowSave(bool Value)
{
    // The flag is kept beside the button's visibility because OkClicked tests it as well.
    FAllowSave = Value;
    Button_Ok->setVisible(Value);
}

void TFormFirm::SetLogoFile(const QString &FileName)
{
    // The path is kept even when the file is missing or unreadable, so saving the firm again still
    // stores the logo's name.
    FLogoFile = FileName;
    FLogo = QImage();
    if (!FileName.isEmpty() && QFileInfo::exists(FileName)) {
        QImageReader Reader(FileName);
        // Applies the orientation recorded in the picture, so a photo taken sideways is shown
        // upright.
        Reader.setAutoTransform(true);
        // Drawn as a 32-bit picture with its transparency.
        FLogo = Reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    ShowLogo();
}

void TFormFirm::ShowLogo()
{
    // Clearing matters when a logo that could be read is followed by one that cannot: the old
    // picture would stay in view otherwise.
    if (FLogo.isNull()) {
        Image_Firm->clear();
        return;
    }
    const qreal Ratio = devicePixelRatioF();
    // The room is counted in device pixels to keep the picture sharp on scaled screens. With a
    // ratio of 2, a label of 200 by 100 offers 400 by 200 pixels; a logo of 800 by 800 becomes 200
    // by 200 pixels and takes up 100 by 100 in the label.
    const QSize Room = Image_Firm->contentsRect().size() * Ratio;
    QImage Shown = FLogo;
    // Only a logo too large in either direction is scaled, so small ones are not blurred by
    // enlarging. Scaling starts from FLogo each time, so repeated resizing loses no quality.
    if (FLogo.width() > Room.width() || FLogo.height() > Room.height())
        Shown = FLogo.scaled(Room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap Picture = QPixmap::fromImage(Shown);
    Picture.setDevicePixelRatio(Ratio);
    Image_Firm->setPixmap(Picture);
}

void TFormFirm::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    // The room for the logo changes with the dialog, so the picture is fitted again.
    ShowLogo();
}

void TFormFirm::ChooseColor()
{
    const QColor Chosen = QColorDialog::getColor(ColorToQColor(GetShapeColor(Edit_Color)), this);
    // A cancelled colour dialog returns an invalid colour, which leaves the shown one alone.
    if (Chosen.isValid())
        SetShapeColor(Edit_Color, QColorToColor(Chosen));
}

void TFormFirm::ChooseRandomColor()
{
    IPropList *List = FDataList ? FDataList->AsList() : nullptr;
    // The function passed in answers whether a colour is already taken. Without a list it answers
    // false for any colour, and list items that are not a TColorProp are passed over.
    SetShapeColor(Edit_Color, IDPropListDetail::RandomColor([List](TColor Color) {
                      for (int I = 0; List && I < List->Count(); ++I)
                          if (auto *Item = dynamic_cast<TColorProp *>(List->PropByIndex(I)))
                              if (ColorUtil().SameColor(Item->Color, Color, 15))
                                  return true;
                      return false;
                  }));
}

void TFormFirm::ChooseLogo()
{
    const QString Filter = TExtension::QtFilter(
        TExtension::Filters({TExtensionType::extImage, TExtensionType::extAll}));
    // Starts at the current logo when there is one, else in the logo folder.
    const QString Start = FLogoFile.isEmpty() ? LogoFolder() : FLogoFile;
    const QString FileName = QFileDialog::getOpenFileName(this, QString(), Start, Filter);
    // Cancelling gives an empty name and keeps the present logo.
    if (!FileName.isEmpty())
        SetLogoFile(FileName);
}

void TFormFirm::OkClicked()
{
    if (!FAllowSave)
        return;
    if (Edit_Firm->text().trimmed().isEmpty()) {
        TMessageBox::Warning(this, Hooks::GetVar(QStringLiteral("WarningEmpyTitle")));
        // The user may be on another tab, and an edit on a hidden page cannot take the focus, so
        // its page is brought up first.
        PageControl->setCurrentIndex(0);
        Edit_Firm->setFocus();
        return;
    }
    accept();
}

void TFormFirm::keyPressEvent(QKeyEvent *Event)
{
    if (HandleDialogKeys(Event, Button_Ok, Button_Cancel))
        return;
    QDialog::keyPressEvent(Event);
}

bool TFormFirm::Execute(QWidget *AOwner, TFirm &Firm, bool AllowSave, IIDPropList *DataList)
{
    TFormFirm Form(AOwner, DataList);
    TIniFile32 *Ini = ::Settings ? ::Settings->IniFile_User : nullptr;
    if (Ini)
        Ini->StateRead(QString::fromLatin1(StateSection), &Form, {TStateOption::soAll}, nullptr,
                       AOwner);
    Form.LoadFrom(Firm);
    Form.SetAllowSave(AllowSave);
    Form.PageControl->setCurrentIndex(0);
    Form.Edit_Firm->setFocus();
    bool Ok = false;
    // Each failed save shows the dialog again with its controls as the user left them. Cancel ends
    // the loop with Ok still false, and without AllowSave the loop ends after one showing and
    // SaveTo is not called.
    while (!Ok && Form.exec() == QDialog::Accepted && AllowSave) {
        try {
            Form.SaveTo(Firm);
            Ok = true;
        } catch (...) {
            // The logo could not be copied: say why and let the user choose again.
            ExceptionUtil().Show(&Form, std::current_exception(), true);
        }
    }
    // Reached after Cancel as well, so the dialog's place is remembered either way.
    if (Ini)
        Ini->StateWrite(QString::fromLatin1(StateSection), &Form, {TStateOption::soAll});
    return Ok;
}

bool ExecuteFirmDialog(QWidget *AOwner, TFirm *Firm, IIDPropList *DataList, bool AllowSave)
{
    // A null firm answers false and shows nothing. Note that Execute takes AllowSave before
    // DataList, the reverse of the order here.
    return Firm && TFormFirm::Execute(AOwner, *Firm, AllowSave, DataList);
}
