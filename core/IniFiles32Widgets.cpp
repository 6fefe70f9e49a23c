#include "core/IniFiles32Widgets.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/OVCrypt.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

constinit TControlStateServices gServices;

const QString PinButtonName = QStringLiteral("Button_PinButton");
// The marker of a line break inside a stored list of lines.
const QString LineBreakMarker = QStringLiteral("\\n");
const QString CRLF = QStringLiteral("\r\n");

int ScaleByDPI(const QWidget *Control, int Value)
{
    return gServices.ScaleByDPI ? gServices.ScaleByDPI(Control, Value) : Value;
}

int UnscaleByDPI(const QWidget *Control, int Value)
{
    return gServices.UnscaleByDPI ? gServices.UnscaleByDPI(Control, Value) : Value;
}

void SetActivePageSafe(QTabWidget *PageControl, int Index)
{
    if (gServices.SetActivePageSafe)
        gServices.SetActivePageSafe(PageControl, Index);
    else if (PageControl->count() > 0)
        PageControl->setCurrentIndex(qBound(0, Index, PageControl->count() - 1));
}

QString StateKey(const QString &Ident, const QString &Suffix)
{
    return TIniFile32Common::Merge({Ident, Suffix}, QStringLiteral("."));
}

TStateOptions Expanded(TStateOptions Options)
{
    if (Options.Contains(TStateOption::soAll))
        return {TStateOption::soPosition, TStateOption::soSize};
    return Options;
}

// Window states as stored: 0 normal, 1 minimised, 2 maximised.
constexpr Qt::WindowState StoredStates[] = {Qt::WindowNoState, Qt::WindowMinimized,
                                            Qt::WindowMaximized};

int StoredState(const QWidget *Form)
{
    if (Form->isMinimized())
        return 1;
    return Form->isMaximized() ? 2 : 0;
}

QToolButton *MakePinButton(QWidget *APinPanel)
{
    auto *button = new QToolButton(APinPanel);
    button->setObjectName(PinButtonName);
    button->setToolTip(Hooks::GetVar(QStringLiteral("Form.PinPosition")));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    if (gServices.PinPicture) {
        const QPixmap picture = gServices.PinPicture();
        button->setIcon(picture);
        button->setIconSize(picture.size());
    }
    button->setFixedWidth(ScaleByDPI(APinPanel, 26));
    if (auto *box = qobject_cast<QBoxLayout *>(APinPanel->layout()))
        box->insertWidget(0, button);
    else
        button->setGeometry(0, 0, button->width(), APinPanel->height());
    button->show();
    return button;
}

// The text of the edits whose text the settings keep; null for any other control.
QString EditText(const QWidget *Edit)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(Edit))
        return line->text();
    if (Edit && Edit->inherits("TOVButtonEdit"))
        return Edit->property("Text").toString();
    return QString();
}

void SetEditText(QWidget *Edit, const QString &Text)
{
    if (auto *line = qobject_cast<QLineEdit *>(Edit))
        line->setText(Text);
    else if (Edit && Edit->inherits("TOVButtonEdit"))
        Edit->setProperty("Text", Text);
}

} // namespace

void SetControlStateServices(const TControlStateServices &Services)
{
    gServices = Services;
}

// --- Windows ------------------------------------------------------------------------------

QString TIniFile32::FindStateKey(const QString &Section, const QString &Ident,
                                 const QString &Suffix) const
{
    for (const char *delimiter : {".", "_"}) {
        const QString key = Merge({Ident, Suffix}, QLatin1String(delimiter));
        if (ValueExists(Section, key))
            return key;
    }
    return QString();
}

void TIniFile32::StateRead(const QString &Section, const QString &Ident, QWidget *AForm,
                           TStateOptions Options, QWidget *APinPanel, QWidget *AOwner)
{
    Options = Expanded(Options);
    if (Options.Contains(TStateOption::soPosition)) {
        QPoint pos = AForm->pos();
        if (const QString key = FindStateKey(Section, Ident, QStringLiteral("Left"));
            !key.isEmpty())
            pos.setX(IntegerRead(Section, key, 0));
        if (const QString key = FindStateKey(Section, Ident, QStringLiteral("Top")); !key.isEmpty())
            pos.setY(IntegerRead(Section, key, 0));
        AForm->move(pos);
    }
    if (Options.Contains(TStateOption::soSize)) {
        ControlHeightRead(Section, Ident, AForm);
        ControlWidthRead(Section, Ident, AForm);
    }
    if (APinPanel) {
        QToolButton *pin = FindPinButton(APinPanel);
        if (const QString key = FindStateKey(Section, Ident, QStringLiteral("PinPosition"));
            !key.isEmpty())
            pin->setChecked(BooleanRead(Section, key, false));
        if (gServices.CenterFormOnOwner)
            gServices.CenterFormOnOwner(AForm, AOwner, APinPanel);
    }
    if (gServices.EnsureFormOnScreen)
        gServices.EnsureFormOnScreen(AForm);
    if (!AForm->isWindow())
        return;
    if (const QString key = FindStateKey(Section, Ident, QStringLiteral("State")); !key.isEmpty()) {
        const int state = IntegerRead(Section, key, 0);
        // A value that names no state leaves the window as it is.
        if (state >= 0 && state < int(std::size(StoredStates)))
            AForm->setWindowState(StoredStates[state]);
    }
}

void TIniFile32::StateRead(const QString &Section, QWidget *AForm, TStateOptions Options,
                           QWidget *APinPanel, QWidget *AOwner)
{
    StateRead(Section, QString(), AForm, Options, APinPanel, AOwner);
}

void TIniFile32::StateWrite(const QString &Section, const QString &Ident, QWidget *AForm,
                            TStateOptions Options, QWidget *APinPanel)
{
    Options = Expanded(Options);
    if (Options.Contains(TStateOption::soPosition)) {
        IntegerWrite(Section, StateKey(Ident, QStringLiteral("Left")), AForm->x());
        IntegerWrite(Section, StateKey(Ident, QStringLiteral("Top")), AForm->y());
    }
    if (Options.Contains(TStateOption::soSize)) {
        ControlHeightWrite(Section, Ident, AForm);
        ControlWidthWrite(Section, Ident, AForm);
    }
    if (APinPanel)
        BooleanWrite(Section, StateKey(Ident, QStringLiteral("PinPosition")),
                     FindPinButton(APinPanel)->isChecked());
    if (AForm->isWindow())
        IntegerWrite(Section, StateKey(Ident, QStringLiteral("State")), StoredState(AForm));
}

void TIniFile32::StateWrite(const QString &Section, QWidget *AForm, TStateOptions Options,
                            QWidget *APinPanel)
{
    StateWrite(Section, QString(), AForm, Options, APinPanel);
}

QToolButton *TIniFile32::FindPinButton(QWidget *APinPanel)
{
    for (QObject *child : APinPanel->children()) {
        if (child->objectName().compare(PinButtonName, Qt::CaseInsensitive) != 0)
            continue;
        if (auto *button = qobject_cast<QToolButton *>(child))
            return button;
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    return MakePinButton(APinPanel);
}

void TIniFile32::ControlHeightRead(const QString &Section, const QString &Ident, QWidget *Control)
{
    const QString key = FindStateKey(Section, Ident, QStringLiteral("Height"));
    if (!key.isEmpty())
        Control->resize(Control->width(), IntegerReadDPI(Section, key, Control,
                                                         UnscaleByDPI(Control, Control->height())));
}

void TIniFile32::ControlWidthRead(const QString &Section, const QString &Ident, QWidget *Control)
{
    const QString key = FindStateKey(Section, Ident, QStringLiteral("Width"));
    if (!key.isEmpty())
        Control->resize(
            IntegerReadDPI(Section, key, Control, UnscaleByDPI(Control, Control->width())),
            Control->height());
}

void TIniFile32::ControlHeightWrite(const QString &Section, const QString &Ident,
                                    const QWidget *Control)
{
    IntegerWriteDPI(Section, StateKey(Ident, QStringLiteral("Height")), Control->height(), Control);
}

void TIniFile32::ControlWidthWrite(const QString &Section, const QString &Ident,
                                   const QWidget *Control)
{
    IntegerWriteDPI(Section, StateKey(Ident, QStringLiteral("Width")), Control->width(), Control);
}

int TIniFile32::IntegerReadDPI(const QString &Section, const QString &Ident, const QWidget *Control,
                               int Default) const
{
    return ScaleByDPI(Control, IntegerRead(Section, Ident, Default));
}

void TIniFile32::IntegerWriteDPI(const QString &Section, const QString &Ident, int Value,
                                 const QWidget *Control)
{
    IntegerWrite(Section, Ident, UnscaleByDPI(Control, Value));
}

// --- Controls -----------------------------------------------------------------------------

void TIniFile32::ActivePageRead(const QString &Section, const QString &Ident,
                                QTabWidget *PageControl, int Default)
{
    QString key = FindStateKey(Section, Ident, QStringLiteral("ActivePageIndex"));
    if (key.isEmpty())
        key = FindStateKey(Section, Ident, QStringLiteral("PageIndex"));
    SetActivePageSafe(PageControl, key.isEmpty() ? Default : IntegerRead(Section, key, Default));
}

void TIniFile32::ActivePageWrite(const QString &Section, const QString &Ident,
                                 const QTabWidget *PageControl)
{
    IntegerWrite(Section, StateKey(Ident, QStringLiteral("ActivePageIndex")),
                 PageControl->currentIndex());
}

void TIniFile32::BitBtnDownRead(const QString &Section, const QString &Ident,
                                QAbstractButton *AButton)
{
    AButton->setChecked(BooleanRead(Section, Ident, AButton->isChecked()));
}

void TIniFile32::BitBtnDownWrite(const QString &Section, const QString &Ident,
                                 const QAbstractButton *AButton)
{
    BooleanWrite(Section, Ident, AButton->isChecked());
}

void TIniFile32::SpeedDownRead(const QString &Section, const QString &Ident,
                               QAbstractButton *AButton)
{
    BitBtnDownRead(Section, Ident, AButton);
}

void TIniFile32::SpeedDownWrite(const QString &Section, const QString &Ident,
                                const QAbstractButton *AButton)
{
    BitBtnDownWrite(Section, Ident, AButton);
}

void TIniFile32::CheckRead(const QString &Section, const QString &Ident, QCheckBox *CheckBox)
{
    CheckBox->setChecked(BooleanRead(Section, Ident, CheckBox->isChecked()));
}

void TIniFile32::CheckWrite(const QString &Section, const QString &Ident, const QCheckBox *CheckBox)
{
    BooleanWrite(Section, Ident, CheckBox->isChecked());
}

void TIniFile32::RadioRead(const QString &Section, const QString &Ident, QRadioButton *RadioBox)
{
    RadioBox->setChecked(BooleanRead(Section, Ident, RadioBox->isChecked()));
}

void TIniFile32::RadioWrite(const QString &Section, const QString &Ident,
                            const QRadioButton *RadioBox)
{
    BooleanWrite(Section, Ident, RadioBox->isChecked());
}

void TIniFile32::MenuItemRead(const QString &Section, const QString &Ident, QAction *MenuItem)
{
    MenuItem->setChecked(BooleanRead(Section, Ident, MenuItem->isChecked()));
    // The item's handler applies the option, as a click on it would.
    emit MenuItem->triggered(MenuItem->isChecked());
}

void TIniFile32::MenuItemWrite(const QString &Section, const QString &Ident,
                               const QAction *MenuItem)
{
    BooleanWrite(Section, Ident, MenuItem->isChecked());
}

void TIniFile32::ComboReadIndex(const QString &Section, const QString &Ident, QComboBox *ComboBox)
{
    ComboBox->setCurrentIndex(IntegerRead(Section, Ident, ComboBox->currentIndex()));
}

void TIniFile32::ComboWriteIndex(const QString &Section, const QString &Ident,
                                 const QComboBox *ComboBox)
{
    IntegerWrite(Section, Ident, ComboBox->currentIndex());
}

void TIniFile32::ComboReadText(const QString &Section, const QString &Ident, QComboBox *ComboBox)
{
    const QString text = StringRead(Section, Ident, ComboBox->currentText());
    if (ComboBox->isEditable())
        ComboBox->setEditText(text);
    else
        ComboBox->setCurrentIndex(
            ComboBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TIniFile32::ComboWriteText(const QString &Section, const QString &Ident,
                                const QComboBox *ComboBox)
{
    StringWrite(Section, Ident, ComboBox->currentText());
}

void TIniFile32::DataComboReadID(const QString &Section, const QString &Ident, QComboBox *ComboBox)
{
    const QString current = ComboBox->property("SelectedDataID").toString();
    ComboBox->setProperty("SelectedDataID", StringRead(Section, Ident, current));
}

void TIniFile32::DataComboWriteID(const QString &Section, const QString &Ident,
                                  const QComboBox *ComboBox)
{
    StringWrite(Section, Ident, ComboBox->property("SelectedDataID").toString());
}

void TIniFile32::GroupRead(const QString &Section, const QString &Ident, QButtonGroup *RadioGroup)
{
    const QList<QAbstractButton *> buttons = RadioGroup->buttons();
    const int index =
        IntegerRead(Section, Ident, int(buttons.indexOf(RadioGroup->checkedButton())));
    if (index >= 0 && index < buttons.size()) {
        buttons[index]->setChecked(true);
        return;
    }
    // An exclusive group only lets go of its checked button while it is not exclusive.
    const bool exclusive = RadioGroup->exclusive();
    RadioGroup->setExclusive(false);
    for (QAbstractButton *button : buttons)
        button->setChecked(false);
    RadioGroup->setExclusive(exclusive);
}

void TIniFile32::GroupWrite(const QString &Section, const QString &Ident,
                            const QButtonGroup *RadioGroup)
{
    IntegerWrite(Section, Ident, int(RadioGroup->buttons().indexOf(RadioGroup->checkedButton())));
}

void TIniFile32::TrackBarRead(const QString &Section, const QString &Ident,
                              QAbstractSlider *TrackBar)
{
    TrackBar->setValue(IntegerRead(Section, Ident, TrackBar->value()));
}

void TIniFile32::TrackBarWrite(const QString &Section, const QString &Ident,
                               const QAbstractSlider *TrackBar)
{
    IntegerWrite(Section, Ident, TrackBar->value());
}

void TIniFile32::ShapeRead(const QString &Section, const QString &Ident, QWidget *Shape)
{
    const TColor current = TColor(Shape->property("ShapeColor").toUInt());
    Shape->setProperty("ShapeColor", uint(ColorRead(Section, Ident, current)));
}

void TIniFile32::ShapeWrite(const QString &Section, const QString &Ident, const QWidget *Shape)
{
    ColorWrite(Section, Ident, TColor(Shape->property("ShapeColor").toUInt()));
}

void TIniFile32::SpinRead(const QString &Section, const QString &Ident, QAbstractSpinBox *Spin,
                          double Default)
{
    Q_UNUSED(Default) // the spin edit's own value is the default
    const double current = Spin->property("Value").toDouble();
    Spin->setProperty("Value", DoubleRead(Section, Ident, current));
}

void TIniFile32::SpinWrite(const QString &Section, const QString &Ident,
                           const QAbstractSpinBox *Spin)
{
    DoubleWrite(Section, Ident, Spin->property("Value").toDouble());
}

void TIniFile32::EditTimeRead(const QString &Section, const QString &Ident, QWidget *EditTime)
{
    const double current = EditTime->property("Time").toDouble();
    EditTime->setProperty("Time", TimeRead(Section, Ident, current));
}

void TIniFile32::EditTimeWrite(const QString &Section, const QString &Ident,
                               const QWidget *EditTime)
{
    TimeWrite(Section, Ident, EditTime->property("Time").toDouble());
}

// The marker is written as it stands: a line that itself holds a backslash followed by
// "n" reads back split at that point. Stored files depend on this form, so it stays.
void TIniFile32::StringsRead(const QString &Section, const QString &Ident,
                             QStringList &Output) const
{
    if (!ValueExists(Section, Ident))
        return;
    QString text = StringRead(Section, Ident);
    text.replace(LineBreakMarker, CRLF);
    TStringsTypeHelper::SetText(Output, text);
}

void TIniFile32::StringsWrite(const QString &Section, const QString &Ident,
                              const QStringList &Value)
{
    QString text = TStringsTypeHelper::Text(Value);
    text.replace(CRLF, LineBreakMarker);
    StringWrite(Section, Ident, text);
}

void TIniFile32::EditRead(const QString &Section, const QString &Ident, QWidget *Edit,
                          const QString &Default, bool Crypt, const QString &BasePath)
{
    QString value = StringRead(Section, Ident, Default);
    if (Crypt)
        value = DecryptText(value);
    if (!BasePath.isEmpty())
        value = TFileUtil::GetFullPath(BasePath, value);
    SetEditText(Edit, value);
}

void TIniFile32::EditWrite(const QString &Section, const QString &Ident, const QWidget *Edit,
                           bool Crypt, const QString &BasePath)
{
    QString value = EditText(Edit);
    if (!BasePath.isEmpty())
        value = TFileUtil::GetRelativePath(BasePath, value);
    if (Crypt)
        value = EncryptText(value);
    StringWrite(Section, Ident, value);
}

void TIniFile32::EditReadCrypt(const QString &Section, const QString &Ident, QWidget *Edit,
                               const QString &Default)
{
    EditRead(Section, Ident, Edit, Default, true);
}

void TIniFile32::EditWriteCrypt(const QString &Section, const QString &Ident, const QWidget *Edit)
{
    EditWrite(Section, Ident, Edit, true);
}

void TIniFile32::EditReadPath(const QString &Section, const QString &Ident, QWidget *Edit,
                              const QString &BasePath, const QString &Default)
{
    EditRead(Section, Ident, Edit, Default, false, BasePath);
}

void TIniFile32::EditWritePath(const QString &Section, const QString &Ident, const QWidget *Edit,
                               const QString &BasePath)
{
    EditWrite(Section, Ident, Edit, false, BasePath);
}
