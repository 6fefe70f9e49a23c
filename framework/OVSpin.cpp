/*
 * Keeps a number field whose value lives in the text of its line edit and nowhere else. Readers
 * parse that text afresh and hold the result within the bounds, while SetValue rounds, clamps and
 * formats a number back into it. Button clicks, the Up and Down keys and the wheel all end in
 * StepUp or StepDown, which read Value, add or take the increment and write through SetValue. Keys
 * are filtered before the base class sees them, and leaving the field replaces a number that
 * breaks the bounds or the digit count.
 */
#include "framework/OVSpin.h"

#include "core/Type_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

double RoundToDigits(double value, int digits)
{
    return TDoubleTypeHelper::RoundDigits(value, digits);
}

// "," and "." are both taken as the decimal separator.
double ParseNumber(const QString &text, double fallback)
{
    double value = 0;
    return TDoubleTypeHelper::FromString(value, text.trimmed(), fallback);
}

// The user's locale supplies the decimal separator; no digit grouping.
QLocale NumberLocale()
{
    QLocale locale = UserLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

TOVSpinEdit::TOVSpinEdit(QWidget *Parent)
    : QAbstractSpinBox(Parent), FButtons(new TOVSpinButtons(this))
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAccelerated(false);
    FButtons->SetFocusControl(this);
    FButtons->setAutoFillBackground(true);
    FButtons->setBackgroundRole(QPalette::Base);
    FButtons->OnUpClick = [this](QObject *) { StepUp(); };
    FButtons->OnDownClick = [this](QObject *) { StepDown(); };
    // The signal comes from typing and from SetValue alike, so OnChange reports both. The
    // SetValue(0) below stays silent because no handler can be set yet.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
    SetValue(0);
}

double TOVSpinEdit::TypedValue() const
{
    return ParseNumber(lineEdit()->text(), FMinValue);
}

double TOVSpinEdit::Value() const
{
    const double value = TypedValue();
    if (FMinValue == FMaxValue)
        return value;
    // std::clamp requires the lower bound not to exceed the upper one; the two setters store their
    // values without comparing them.
    return std::clamp(value, FMinValue, FMaxValue);
}

double TOVSpinEdit::ClampValue(double AValue) const
{
    // Rounding comes first, so the clamp has the last word. The other way round, a maximum of 2.7
    // with no decimals would be rounded to 3, past the bound.
    double r = RoundToDigits(AValue, FDecimalDigits);
    if (FMinValue != FMaxValue)
        r = std::clamp(r, FMinValue, FMaxValue);
    return r;
}

void TOVSpinEdit::SetValue(double AValue)
{
    double r = ClampValue(AValue);
    if (r == 0)
        r = 0; // no "-0"
    const QString text = NumberLocale().toString(r, 'f', FDecimalDigits);
    // Writing the same text again would still move the cursor to the end and clear the selection
    // and the undo history.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

int TOVSpinEdit::ValueInt() const
{
    // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2. The value must fit an int.
    return static_cast<int>(std::trunc(Value()));
}

void TOVSpinEdit::SetDecimalDigits(int AValue)
{
    AValue = std::max(AValue, 0);
    if (AValue == FDecimalDigits)
        return;
    FDecimalDigits = AValue;
    // Shows the typed number again at the new precision. Since the text is the only store,
    // decimals lost to a lower count do not return when it is raised.
    SetValue(TypedValue());
}

void TOVSpinEdit::SetEditorEnabled(bool AValue)
{
    FEditorEnabled = AValue;
    lineEdit()->setAcceptDrops(AValue);
}

void TOVSpinEdit::StepUp()
{
    // The step starts from the clamped value: with bounds 0 to 10, an increment of 1 and 50 typed,
    // stepping up shows 10 and stepping down shows 9.
    if (!isReadOnly())
        SetValue(Value() + FIncrement);
}

void TOVSpinEdit::StepDown()
{
    if (!isReadOnly())
        SetValue(Value() - FIncrement);
}

bool TOVSpinEdit::IsAllowedChar(QChar Key) const
{
    const char16_t c = Key.unicode();
    // Control characters pass except 13, and 8 (backspace) passes only while the editor is
    // enabled.
    if (c < 32)
        return c != 13 && (FEditorEnabled || c != 8);
    if (!FEditorEnabled)
        return false;
    return c == u'+' || c == u'-' || (c >= u'0' && c <= u'9') ||
           Key == NumberLocale().decimalPoint().front();
}

void TOVSpinEdit::stepBy(int Steps)
{
    // Only the sign of Steps counts, so Page Up, for which the base class asks ten steps, moves by
    // one increment.
    if (Steps > 0)
        StepUp();
    else if (Steps < 0)
        StepDown();
}

QAbstractSpinBox::StepEnabled TOVSpinEdit::stepEnabled() const
{
    // Both directions are offered even at a bound; there the clamp in SetValue leaves the number
    // as it is.
    return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}

QValidator::State TOVSpinEdit::validate(QString &, int &) const
{
    // Any text made of the allowed characters stands; a text that is no number reads as
    // MinValue.
    return QValidator::Acceptable;
}

bool TOVSpinEdit::AcceptsKey(const QKeyEvent *Event) const
{
    const bool editing = FEditorEnabled && !isReadOnly();
    if (Event->matches(QKeySequence::Paste) || Event->matches(QKeySequence::Cut))
        return editing;
    if (Event->key() == Qt::Key_Delete || Event->key() == Qt::Key_Backspace)
        return FEditorEnabled;
    const QString text = Event->text();
    // Keys without text, such as Home, and Ctrl combinations are not input, so the character
    // filter does not apply.
    if (text.isEmpty() || Event->modifiers().testFlag(Qt::ControlModifier))
        return true;
    for (const QChar c : text)
        if (!IsAllowedChar(c))
            return false;
    return true;
}

void TOVSpinEdit::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Up:
        StepUp();
        Event->accept();
        return;
    case Qt::Key_Down:
        StepDown();
        Event->accept();
        return;
    default:
        break;
    }
    if (!AcceptsKey(Event)) {
        // A refused key is marked as handled, so it does not travel on to the parent widget.
        Event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(Event);
}

void TOVSpinEdit::wheelEvent(QWheelEvent *Event)
{
    // ClickMe runs the same handler as a mouse press but moves no focus and starts no repeat.
    if (Event->angleDelta().y() > 0)
        FButtons->UpButton()->ClickMe();
    else
        FButtons->DownButton()->ClickMe();
    Event->accept();
}

void TOVSpinEdit::focusOutEvent(QFocusEvent *Event)
{
    QAbstractSpinBox::focusOutEvent(Event);
    const double typed = TypedValue();
    // With bounds 0 to 10, a typed 12 becomes 10 here. A text whose number already equals its
    // rounded and clamped form stays exactly as typed.
    if (ClampValue(typed) != typed)
        SetValue(typed);
}

void TOVSpinEdit::UpdateSizes()
{
    FButtons->UpdateSize();
    const int buttons = FButtons->width();
    FButtons->setGeometry(width() - buttons - 1, 2, buttons, height() - 4);
    // The right margin equals the buttons' width, so digits do not run underneath them.
    lineEdit()->setTextMargins(0, 0, buttons, 0);
}

QSize TOVSpinEdit::sizeHint() const
{
    QSize hint = QAbstractSpinBox::sizeHint();
    const QLocale locale = NumberLocale();
    const auto text = [&](double AValue) { return locale.toString(AValue, 'f', FDecimalDigits); };
    const QStringList texts = FMinValue != FMaxValue ? QStringList{text(FMinValue), text(FMaxValue)}
                                                     : QStringList{text(-9999)};
    int widest = 0;
    for (const QString &t : texts)
        widest = std::max(widest, fontMetrics().horizontalAdvance(t));
    // The buttons are as UpdateSizes makes them at this height.
    const int buttons =
        ScaleByDPI(this, 2) + 2 * int(std::lround(std::max(height(), hint.height()) * 2 / 3.0));
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    hint.setWidth(widest + frame + buttons + 2 * fontMetrics().averageCharWidth());
    return hint;
}

QSize TOVSpinEdit::minimumSizeHint() const
{
    return sizeHint();
}

void TOVSpinEdit::resizeEvent(QResizeEvent *Event)
{
    QAbstractSpinBox::resizeEvent(Event);
    UpdateSizes();
}

void TOVSpinEdit::showEvent(QShowEvent *Event)
{
    QAbstractSpinBox::showEvent(Event);
    UpdateSizes();
}
