/*
 * Shows and edits a time as a row of one-digit line edits, grouped into hour, minute, second and
 * fraction fields. The style selects the field list, and RebuildGroups creates one TEditGroup per
 * field and links the groups into a ring. SetTime decodes a time into the groups, and Time adds
 * their values up again. Typing, arrow keys, the wheel and the buttons change a group, which
 * clamps its number and reports through DoChange. FEdited marks digits newer than FTime, so they
 * must be committed before the groups or the style change.
 */
#include "framework/OVTimeEdit.h"

#include "core/FormatSettings.h"
#include "framework/OVSpinButtons.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QWheelEvent>

#include <cmath>

namespace {

// The margin QLineEdit keeps on each side of its text, in pixels.
constexpr int kEditInnerMargin = 2;

enum class TFieldKind
{
    Hour,
    Minute,
    Second,
    Fraction
};

// Focus moves never break the typing: a widget that cannot take the focus is skipped.
void SafeFocus(QLineEdit *Edit)
{
    try {
        SafeSetFocus(Edit);
        Edit->selectAll();
    } catch (...) {
    }
}

bool IsDigitText(const QString &Text)
{
    // Only the ASCII digits 0 to 9 count; an empty text or a digit of another script does not.
    return Text.size() == 1 && Text[0] >= u'0' && Text[0] <= u'9';
}

} // namespace

// Describes one field of a style. Its number times UnitMs gives its share of the time: 25 in the
// two-digit fraction field stands for 250 ms.
struct TOVTimePickerCustom::TField
{
    TFieldKind Kind;
    int Digits;
    int Maximum;
    // Milliseconds of one unit of the field.
    qint64 UnitMs;
};

// --- TEditGroup -------------------------------------------------------------------------------

TEditGroup::TEditGroup(TOVTimePickerCustom *AOwner, int Digits, int Maximum)
    : FMaximum(Maximum), FOwner(AOwner)
{
    for (int i = 0; i < Digits; ++i) {
        auto *edit = new QLineEdit(QStringLiteral("0"), AOwner);
        edit->setFrame(false);
        // The edit keeps a fixed margin on each side of its text; digits set that
        // far apart read as separate characters, so the text may use it.
        edit->setTextMargins(-kEditInnerMargin, 0, -kEditInnerMargin, 0);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(1);
        edit->setAcceptDrops(false);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        // The picker takes the tab stop; its digits are reached from there.
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setAutoFillBackground(true);
        // The picker sees the events of each digit before the edit does and decides in eventFilter
        // which ones get through.
        edit->installEventFilter(AOwner);
        // textEdited reports the user's input but not setText, so WriteDigits does not come back
        // here. The edit is the connection's context and dies with the group, so the captured
        // group pointer does not outlive it.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this, edit] { DigitEntered(edit); });
        FEdits.append(edit);
    }
}

TEditGroup::~TEditGroup()
{
    // The edits are children of a widget, yet the group deletes them itself, so a rebuild removes
    // them while the picker lives on. Pointers kept elsewhere, as in FControls, must be dropped
    // first.
    qDeleteAll(FEdits);
}

void TEditGroup::SetMaximum(int Maximum)
{
    // Only the limit changes; a larger number already shown stays until the next SetValue.
    FMaximum = Maximum;
}

int TEditGroup::Value() const
{
    if (FIsEmpty)
        return 0;
    int value = 0;
    for (const QLineEdit *edit : FEdits) {
        const QString text = edit->text();
        // Reads the edits rather than FValue, so digits just typed count before they are clamped.
        // The texts 4 and 7 give 4 * 10 + 7 = 47, and a blank edit counts as 0.
        value = value * 10 + (IsDigitText(text) ? text[0].digitValue() : 0);
    }
    return value;
}

void TEditGroup::SetValue(int AValue)
{
    if (FIsEmpty)
        return;
    const int old = FValue;
    FValue = qBound(0, AValue, FMaximum);
    // The digits are written even when FValue stays the same. If 59 minutes is overtyped to 79,
    // the clamp gives 59 again: no change is reported, but the text must be put back.
    WriteDigits();
    // Each group reports for itself, so one SetTime can raise OnChange several times, the first
    // ones while later groups still show their old digits.
    if (FValue != old)
        FOwner->DoChange();
}

void TEditGroup::ChangeDelta(int Delta)
{
    // The result is clamped within the field and nothing carries over: one up from 59 minutes
    // stays at 59 and leaves the hour alone.
    SetValue(Value() + Delta);
}

void TEditGroup::WriteDigits()
{
    // DigitEntered calls in here with the flag already set, so the earlier state is restored
    // instead of being cleared.
    const bool changing = FChanging;
    FChanging = true;
    // Pads with zeros to one character per edit: 7 in a three-digit group becomes 007.
    const QString digits =
        QString::number(FValue).rightJustified(FEdits.size(), u'0').right(FEdits.size());
    for (qsizetype i = 0; i < FEdits.size(); ++i)
        FEdits[i]->setText(digits.mid(i, 1));
    FChanging = changing;
}

void TEditGroup::SetVisible(bool Value)
{
    FVisible = Value;
    for (QLineEdit *edit : FEdits)
        edit->setVisible(Value);
}

void TEditGroup::SetParent(QWidget *Parent)
{
    for (QLineEdit *edit : FEdits)
        edit->setParent(Parent);
}

void TEditGroup::UpdateSize()
{
    if (FEdits.isEmpty())
        return;
    // Room for the widest digit inside what the style and the edit keep around
    // the text; anything narrower scrolls or clips the digit.
    const QLineEdit *first = FEdits.first();
    const int width = LineEditWidthForText(first, WidestDigitWidth(first));
    for (QLineEdit *edit : FEdits)
        edit->setFixedWidth(width);
}

QLineEdit *TEditGroup::NextEdit(QLineEdit *Edit) const
{
    const qsizetype i = FEdits.indexOf(Edit);
    if (i >= 0 && i + 1 < FEdits.size())
        return FEdits[i + 1];
    // Past the last digit the move goes to the first digit of the next group. The groups form a
    // ring, so the end of the last field leads back to the first; a group without a neighbour
    // wraps within itself.
    const TEditGroup *next = NextGroup ? NextGroup : this;
    return next->FEdits.isEmpty() ? Edit : next->FEdits.first();
}

QLineEdit *TEditGroup::PrevEdit(QLineEdit *Edit) const
{
    const qsizetype i = FEdits.indexOf(Edit);
    if (i > 0)
        return FEdits[i - 1];
    // Going back enters the previous group at its last digit, again around the ring.
    const TEditGroup *prev = PrevGroup ? PrevGroup : this;
    return prev->FEdits.isEmpty() ? Edit : prev->FEdits.last();
}

void TEditGroup::DigitEntered(QLineEdit *Edit)
{
    if (FChanging)
        return;
    FChanging = true;
    if (FIsEmpty) {
        // An empty picker takes no digits, so the typed character is wiped at once.
        Edit->clear();
        FChanging = false;
        return;
    }
    const QString text = Edit->text().left(1);
    // Anything but a digit turns into 0, so each edit keeps one readable character.
    Edit->setText(IsDigitText(text) ? text : QStringLiteral("0"));
    FOwner->FEdited = true;
    // Reads the whole group back and clamps it as one number: typing 2 over the first digit of
    // hour 19 gives 29, which becomes 23.
    SetValue(Value());
    FChanging = false;
    // Moving on after each digit lets a user type 1230 in one go to fill hour and minute.
    FOwner->FocusEdit(NextEdit(Edit));
}

// --- TOVTimePickerCustom ------------------------------------------------------------------------

TOVTimePickerCustom::TOVTimePickerCustom(QWidget *Parent, TTimePickerStyle AStyle)
    : QFrame(Parent), FButtons(new TOVSpinButtons(this)), FStyle(AStyle)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    FButtons->SetFocusControl(this);
    FButtons->OnUpClick = [this](QObject *) { Step(1); };
    FButtons->OnDownClick = [this](QObject *) { Step(-1); };
    // Must come last, since the rebuild uses the layout and the buttons created above.
    RebuildGroups();
}

TOVTimePickerCustom::~TOVTimePickerCustom()
{
    // The edits filter their events through the picker: they go before it does.
    FGroups.clear();
}

const std::vector<TOVTimePickerCustom::TField> &TOVTimePickerCustom::Fields() const
{
    static const TField hour{TFieldKind::Hour, 2, 23, 3600000};
    static const TField minute{TFieldKind::Minute, 2, 59, 60000};
    static const TField second{TFieldKind::Second, 2, 59, 1000};
    // FStyle's numeric value is the index, so the rows must stand in the order of the
    // TTimePickerStyle values. A new style needs its row at the matching place.
    static const std::vector<TField> fields[] = {
        {hour, minute, second, {TFieldKind::Fraction, 1, 9, 100}},
        {hour, minute, second, {TFieldKind::Fraction, 2, 99, 10}},
        {hour, minute, second, {TFieldKind::Fraction, 3, 999, 1}},
        {hour, minute, second},
        {hour, minute},
        {minute, second},
    };
    return fields[static_cast<int>(FStyle)];
}

void TOVTimePickerCustom::RebuildGroups()
{
    // SetTime below can run OnChange, and a rebuild started from that handler would destroy the
    // groups still being written.
    if (FRebuilding)
        return;
    FRebuilding = true;
    // Digits typed since the time was last written are not lost to the rebuild.
    CommitTypedTime();
    // The selected group and FControls hold plain pointers to the groups and their edits, so they
    // are cleared before those are deleted.
    FSelectedGroup = nullptr;
    FControls.clear();
    FGroups.clear();
    qDeleteAll(FSeparators);
    FSeparators.clear();

    const TFormatSettings format = UserFormatSettings();
    for (const TField &field : Fields()) {
        // A separator goes in front of each group but the first; the fraction gets the decimal
        // separator, the others the time separator.
        if (!FGroups.empty())
            AddSeparator(field.Kind == TFieldKind::Fraction ? format.DecimalSeparator
                                                            : format.TimeSeparator);
        AddGroup(field.Digits, field.Maximum);
    }
    FButtons->setVisible(FShowButtons);
    for (size_t i = 0; i < FGroups.size(); ++i) {
        // Adding the size before subtracting 1 keeps the unsigned index from wrapping below zero:
        // with three groups, the one before group 0 is (0 + 3 - 1) % 3 = 2.
        FGroups[i]->PrevGroup = FGroups[(i + FGroups.size() - 1) % FGroups.size()].get();
        FGroups[i]->NextGroup = FGroups[(i + 1) % FGroups.size()].get();
    }
    // New groups start at zero, so the kept time is written into them again.
    SetTime(FTime);
    FRebuilding = false;
    LayoutControls();
}

void TOVTimePickerCustom::CommitTypedTime()
{
    // Without edits FTime is left alone and keeps parts the style does not show. After an edit it
    // becomes just what the fields say.
    if (FEdited && !FIsEmpty && !FGroups.empty())
        FTime = Time();
    FEdited = false;
}

void TOVTimePickerCustom::AddGroup(int Digits, int Maximum)
{
    auto group = std::make_unique<TEditGroup>(this, Digits, Maximum);
    TEditGroup *raw = group.get();
    // The group's pointer is captured by a handler stored in the group itself, so the two end
    // together.
    group->OnEnter = [this, raw](QObject *) { FSelectedGroup = raw; };
    // FControls collects digits and separators in display order, which LayoutControls follows.
    for (QLineEdit *edit : group->Edits())
        FControls.append(edit);
    FGroups.push_back(std::move(group));
}

void TOVTimePickerCustom::AddSeparator(QChar Separator)
{
    auto *label = new QLabel(QString(Separator), this);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(1, 0, 1, 0);
    FSeparators.append(label);
    FControls.append(label);
}

void TOVTimePickerCustom::LayoutControls()
{
    auto *box = static_cast<QHBoxLayout *>(layout());
    box->setContentsMargins(ScaleByDPI(this, 3), ScaleByDPI(this, 1), ScaleByDPI(this, 1),
                            ScaleByDPI(this, 1));
    // Deleting a layout item leaves its widget alive. The box is emptied and refilled on each
    // call, so this can run as often as needed.
    while (box->count() > 0)
        delete box->takeAt(0);
    for (auto &group : FGroups)
        group->UpdateSize();
    for (QWidget *control : FControls)
        box->addWidget(control);
    box->addStretch(1);
    box->addWidget(FButtons);
    FButtons->UpdateSize();
    FButtons->setEnabled(isEnabled());
    UpdateColors();
    // Groups made by a rebuild learn the empty state here.
    for (auto &group : FGroups)
        group->SetIsEmpty(FIsEmpty);
}

void TOVTimePickerCustom::UpdateColors()
{
    const QColor background = palette().color(QPalette::Base);
    QColor text = palette().color(QPalette::Active, QPalette::Text);
    if (FIsEmpty)
        text = background;
    else if (!isEnabled())
        text = palette().color(QPalette::Disabled, QPalette::Text);
    for (QWidget *control : FControls) {
        QPalette p = control->palette();
        // All three colour groups get the same colours, so the controls look alike whether the
        // window is active or not, and the disabled look comes only from the choice above.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(group, QPalette::Base, background);
            p.setColor(group, QPalette::Window, background);
            p.setColor(group, QPalette::Text, text);
            p.setColor(group, QPalette::WindowText, text);
        }
        control->setPalette(p);
    }
}

TDateTime TOVTimePickerCustom::Time() const
{
    if (FIsEmpty)
        return 0;
    qint64 ms = 0;
    const std::vector<TField> &fields = Fields();
    for (size_t i = 0; i < fields.size() && i < FGroups.size(); ++i)
        ms += FGroups[i]->Value() * fields[i].UnitMs;
    return TimeUtil().MSecToTime(ms);
}

qint64 TOVTimePickerCustom::LargestShownMs() const
{
    qint64 ms = 0;
    for (const TField &field : Fields())
        ms += field.Maximum * field.UnitMs;
    return ms;
}

void TOVTimePickerCustom::SetTime(TDateTime Value)
{
    FEdited = false;
    // An empty picker stores zero whatever is passed and leaves its groups untouched.
    if (FIsEmpty) {
        FTime = 0;
        return;
    }
    // A value that is not a number or is negative counts as midnight.
    if (std::isnan(Value) || Value < 0)
        Value = 0;
    if (FIsDuration) {
        // Past what the fields show a duration stops at their largest value; the finest
        // field's unit below the next whole step is still shown as it is, cut.
        const qint64 largest = LargestShownMs();
        // In the minute and second style the largest value is 3599000 ms and the unit 1000, so a
        // duration of 3600000 ms or more shows 59:59, while 3599500 ms passes unchanged.
        if (TimeUtil().ToMSecInt(Value) >= largest + Fields().back().UnitMs)
            Value = TimeUtil().MSecToTime(largest);
    }
    FTime = Value;
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(Value, hour, minute, second, msec);
    WriteGroups(hour, minute, second, msec);
}

void TOVTimePickerCustom::WriteGroups(int Hour, int Minute, int Second, int MSec)
{
    const std::vector<TField> &fields = Fields();
    for (size_t i = 0; i < fields.size() && i < FGroups.size(); ++i) {
        switch (fields[i].Kind) {
        case TFieldKind::Hour:
            FGroups[i]->SetValue(Hour);
            break;
        case TFieldKind::Minute:
            FGroups[i]->SetValue(Minute);
            break;
        case TFieldKind::Second:
            FGroups[i]->SetValue(Second);
            break;
        case TFieldKind::Fraction:
            // Integer division cuts rather than rounds: 257 ms shows as 2, 25 or 257 with one, two
            // or three digits.
            FGroups[i]->SetValue(MSec / static_cast<int>(fields[i].UnitMs));
            break;
        }
    }
}

qint64 TOVTimePickerCustom::TimeMs() const
{
    return TimeUtil().ToMSecInt(Time());
}

void TOVTimePickerCustom::SetTimeMs(qint64 Value)
{
    SetTime(TimeUtil().MSecToTime(Value));
}

QString TOVTimePickerCustom::TimeStr() const
{
    switch (FStyle) {
    case TTimePickerStyle::tpsHMSZ:
    case TTimePickerStyle::tpsHMSZZ:
    case TTimePickerStyle::tpsHMSZZZ:
        return TimeUtil().ToStrMSec(Time());
    case TTimePickerStyle::tpsHMS:
        return TimeUtil().ToStrHMS(Time());
    case TTimePickerStyle::tpsHM:
        return FormatDateTime(QStringLiteral("hh:nn"), Time(), UserFormatSettings());
    case TTimePickerStyle::tpsMS:
        return FormatDateTime(QStringLiteral("nn:ss"), Time(), UserFormatSettings());
    }
    throw Exception(QStringLiteral("Unsupported time format!"));
}

void TOVTimePickerCustom::SetTimeStr(const QString &Value)
{
    QString text = Value;
    switch (FStyle) {
    case TTimePickerStyle::tpsHMSZ:
    case TTimePickerStyle::tpsHMSZZ:
    case TTimePickerStyle::tpsHMSZZZ:
    case TTimePickerStyle::tpsHMS:
        break;
    case TTimePickerStyle::tpsHM:
        // The parser is given all three parts, so 12:30 becomes 12:30:00 here, and in the minute
        // and second style 05:10 becomes 00:05:10.
        text += QStringLiteral(":00");
        break;
    case TTimePickerStyle::tpsMS:
        text.prepend(QStringLiteral("00:"));
        break;
    default:
        throw Exception(QStringLiteral("Unsupported time format!"));
    }
    TDateTime time = 0;
    SetTime(TDateTimeTypeHelper::FromTimeString(time, text, 0));
}

void TOVTimePickerCustom::SetStyle(TTimePickerStyle Value)
{
    // The groups still follow the old layout: they are read before it changes.
    if (!FRebuilding)
        CommitTypedTime();
    FStyle = Value;
    // The commit above cleared FEdited, so the one inside the rebuild does nothing. It would
    // otherwise read the old groups with the units of the new style.
    RebuildGroups();
}

void TOVTimePickerCustom::SetShowButtons(bool Value)
{
    FShowButtons = Value;
    RebuildGroups();
}

TTimeAccuracy TOVTimePickerCustom::Accuracy() const
{
    switch (FStyle) {
    case TTimePickerStyle::tpsHMSZ:
        return TTimeAccuracy::taDSec;
    case TTimePickerStyle::tpsHMSZZ:
        return TTimeAccuracy::taSSec;
    case TTimePickerStyle::tpsHMSZZZ:
        return TTimeAccuracy::taMSec;
    // Styles that end at minutes report whole seconds too, the same as hours, minutes and seconds.
    default:
        return TTimeAccuracy::taSec;
    }
}

void TOVTimePickerCustom::SetAccuracy(TTimeAccuracy Value)
{
    // The index is the numeric value of TTimeAccuracy, so the order must match that enum. Each
    // entry starts with hours, so setting an accuracy turns a minute and second picker into one
    // with hours.
    static constexpr TTimePickerStyle styles[] = {
        TTimePickerStyle::tpsHMS, TTimePickerStyle::tpsHMSZ, TTimePickerStyle::tpsHMSZZ,
        TTimePickerStyle::tpsHMSZZZ};
    SetStyle(styles[static_cast<int>(Value)]);
}

void TOVTimePickerCustom::SetIsEmpty(bool Value)
{
    FIsEmpty = Value;
    setEnabled(!Value);
    // setEnabled triggers a layout only when the enabled state changes; this call covers the case
    // where it was already right.
    LayoutControls();
}

void TOVTimePickerCustom::SetIsDuration(bool Value)
{
    // Takes effect at the next SetTime; the time already shown is not cut again.
    FIsDuration = Value;
}

TEditGroup *TOVTimePickerCustom::StepGroup() const
{
    // The group entered last stays the target of the buttons and the wheel; before any was
    // entered, the first group is.
    if (FSelectedGroup)
        return FSelectedGroup;
    return FGroups.empty() ? nullptr : FGroups.front().get();
}

void TOVTimePickerCustom::Step(int Delta)
{
    TEditGroup *group = StepGroup();
    if (!group)
        return;
    // Set before the change, because ChangeDelta can run OnChange at once.
    FEdited = true;
    group->ChangeDelta(Delta);
    if (!group->Edits().isEmpty())
        group->Edits().first()->selectAll();
}

void TOVTimePickerCustom::FocusFirstEdit()
{
    if (!FGroups.empty() && !FGroups.front()->Edits().isEmpty())
        FocusEdit(FGroups.front()->Edits().first());
}

void TOVTimePickerCustom::FocusEdit(QLineEdit *Edit)
{
    SafeFocus(Edit);
}

void TOVTimePickerCustom::DoChange()
{
    if (OnChange)
        OnChange(this);
}

TEditGroup *TOVTimePickerCustom::GroupOf(const QObject *Edit) const
{
    for (const auto &group : FGroups)
        for (const QLineEdit *edit : group->Edits())
            if (edit == Edit)
                return group.get();
    // Null tells eventFilter that the object is no digit of a known group, and the event then goes
    // to the base class.
    return nullptr;
}

bool TOVTimePickerCustom::eventFilter(QObject *Watched, QEvent *Event)
{
    auto *edit = qobject_cast<QLineEdit *>(Watched);
    TEditGroup *group = edit ? GroupOf(edit) : nullptr;
    if (!group)
        return QFrame::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::FocusIn:
        // With a maximum length of one, a typed digit gets in only by replacing the old one, so
        // the digit is kept selected.
        edit->selectAll();
        if (group->OnEnter)
            group->OnEnter(edit);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The press is handled here and kept from the edit, which would place a cursor and drop
        // the selection. OnEnter is called as well because an edit that already has the focus gets
        // no FocusIn.
        FocusEdit(edit);
        if (group->OnEnter)
            group->OnEnter(edit);
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return true;
    case QEvent::Wheel:
        // The wheel steps the selected group, not the one under the pointer.
        wheelEvent(static_cast<QWheelEvent *>(Event));
        return true;
    case QEvent::KeyPress:
        return EditKeyPressed(edit, static_cast<QKeyEvent *>(Event));
    default:
        return false;
    }
}

// Handles a key pressed in a digit. True means the key is used up here; false lets the edit and
// the usual Qt handling have it.
bool TOVTimePickerCustom::EditKeyPressed(QLineEdit *Edit, QKeyEvent *Event)
{
    TEditGroup *group = GroupOf(Edit);
    const bool keypad = Event->modifiers() & Qt::KeypadModifier;
    switch (Event->key()) {
    // Leaving the picker and the dialog keys keep their usual meaning.
    case Qt::Key_Backtab:
        // The focus passes the picker itself on its way back.
        FLeavingBackwards = true;
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false;
    case Qt::Key_Left:
        FocusEdit(group->PrevEdit(Edit));
        break;
    case Qt::Key_Right:
        FocusEdit(group->NextEdit(Edit));
        break;
    case Qt::Key_Up:
        FEdited = true;
        group->ChangeDelta(1);
        break;
    case Qt::Key_Down:
        FEdited = true;
        group->ChangeDelta(-1);
        break;
    case Qt::Key_Backspace:
        // Backspace resets the whole time, not just one digit, and starts again at the first edit.
        SetTime(0);
        FocusFirstEdit();
        return true;
    default:
        if (keypad && (Event->key() == Qt::Key_Plus || Event->key() == Qt::Key_Minus)) {
            FEdited = true;
            group->ChangeDelta(Event->key() == Qt::Key_Plus ? 1 : -1);
        } else if (IsDigitText(Event->text()) &&
                   !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The digit replaces the selected one; the edit's change does the rest.
            Edit->selectAll();
            return false;
        } else if (Event->modifiers() & Qt::AltModifier) {
            return false; // menu shortcuts
        } else {
            // Whatever is left, such as letters, ends here even if it is no clipboard key, so the
            // edit does not see it.
            ClipboardKey(Event);
        }
    }
    // Rewriting the digits clears the selection, so it is restored. After Left or Right another
    // edit normally has the focus, and this one is left alone.
    if (QApplication::focusWidget() == Edit)
        Edit->selectAll();
    return true;
}

bool TOVTimePickerCustom::ClipboardKey(const QKeyEvent *Event)
{
    // Only Ctrl alone counts, with the keypad flag ignored; Ctrl+Shift+C is not taken.
    if ((Event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    if (Event->key() == Qt::Key_C) {
        QApplication::clipboard()->setText(TimeStr());
        return true;
    }
    if (Event->key() == Qt::Key_V) {
        SetTimeStr(QApplication::clipboard()->text());
        return true;
    }
    return false;
}

void TOVTimePickerCustom::keyPressEvent(QKeyEvent *Event)
{
    if (!ClipboardKey(Event))
        QFrame::keyPressEvent(Event);
}

void TOVTimePickerCustom::focusInEvent(QFocusEvent *Event)
{
    QFrame::focusInEvent(Event);
    // The flag is read and cleared at each focus change into the picker, so it affects one entry
    // at most.
    const bool leaving = FLeavingBackwards;
    FLeavingBackwards = false;
    // On Shift+Tab from a digit the focus lands on the picker itself and is passed further back.
    // If no earlier widget takes it, the first digit gets it again.
    if (leaving && Event->reason() == Qt::BacktabFocusReason && focusPreviousChild())
        return;
    FocusFirstEdit();
}

void TOVTimePickerCustom::mousePressEvent(QMouseEvent *Event)
{
    QFrame::mousePressEvent(Event);
    FocusFirstEdit();
}

void TOVTimePickerCustom::wheelEvent(QWheelEvent *Event)
{
    const int delta = Event->angleDelta().y();
    // A purely horizontal scroll is left for the parent to use.
    if (delta == 0) {
        Event->ignore();
        return;
    }
    // One wheel event makes one step, however large its delta is.
    Step(delta < 0 ? -1 : 1);
    Event->accept();
}

void TOVTimePickerCustom::changeEvent(QEvent *Event)
{
    QFrame::changeEvent(Event);
    const QEvent::Type type = Event->type();
    // The digits' room depends on the font and the style.
    if ((type == QEvent::EnabledChange || type == QEvent::FontChange ||
         type == QEvent::StyleChange) &&
        !FRebuilding)
        LayoutControls();
}

bool TOVTimePickerCustom::event(QEvent *Event)
{
    const bool result = QFrame::event(Event);
    // The window moved to another screen, or is shown on its first: fonts are
    // measured at that screen's DPI, which may also change while it is shown.
    if (Event->type() == QEvent::ScreenChangeInternal || Event->type() == QEvent::Show) {
        QScreen *current = screen();
        if (current != FWatchedScreen) {
            // The old screen must be disconnected, or its later DPI changes would still trigger a
            // layout here.
            if (FWatchedScreen)
                disconnect(FWatchedScreen, nullptr, this, nullptr);
            FWatchedScreen = current;
            if (current)
                connect(current, &QScreen::logicalDotsPerInchChanged, this,
                        [this] { LayoutControls(); });
        }
        if (!FRebuilding)
            LayoutControls();
    }
    return result;
}

void TOVTimePickerCustom::resizeEvent(QResizeEvent *Event)
{
    QFrame::resizeEvent(Event);
    // The buttons are sized from the picker's height, so they follow each resize.
    FButtons->UpdateSize();
}

// --- Ready-made pickers
// ---------------------------------------------------------------------------

TOVHMSTimePicker::TOVHMSTimePicker(QWidget *Parent)
    : TOVTimePickerCustom(Parent, TTimePickerStyle::tpsHMS)
{}

// The fraction has one digit here, tenths of a second.
TOVFullTimePicker::TOVFullTimePicker(QWidget *Parent)
    : TOVTimePickerCustom(Parent, TTimePickerStyle::tpsHMSZ)
{}
