// The value editors of the wave-form view and their buttons.
#include "audio/Control_WaveFormViewWidgets.h"

#include "core/Color_Functions.h"
#include "core/Hooks.h"
#include "framework/OVSpin.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <optional>

using enum TWaveMarkType;

namespace {

// Gives one number of the view, from its fade or from its extra marks, a spin box, two buttons and
// a label. A change in the spin box runs through OnEditChange: WriteToView stores it in the view,
// ReadFromView fetches back what the view kept, and then the view and the owner are told.
// ReadFromView also shows a value that changed elsewhere. FIsChanging and Quietly keep these two
// directions from setting each other off. The editor registers with its view in SetWaveForm and
// leaves it again in its destructor.
constexpr int EditWidth = 80;
constexpr int ButtonWidth = 20;
constexpr int RowHeight = 21;
constexpr int IconSize = 10;
constexpr int EditBackgroundLighterPercent = 90;

// The two glyphs are drawn here: no font on this system is sure to have them.
QIcon GlyphIcon(bool Cross)
{
    // The pixmap holds twice the icon's size in pixels at a device pixel ratio of 2. The drawing
    // below therefore counts in units from 0 to 10 while 20 by 20 real pixels are filled.
    QPixmap Pixmap(IconSize * 2, IconSize * 2);
    Pixmap.setDevicePixelRatio(2);
    Pixmap.fill(Qt::transparent);
    QPainter P(&Pixmap);
    P.setRenderHint(QPainter::Antialiasing, true);
    if (Cross) {
        P.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
        P.drawLine(QPointF(2, 2), QPointF(IconSize - 2, IconSize - 2));
        P.drawLine(QPointF(IconSize - 2, 2), QPointF(2, IconSize - 2));
    } else {
        P.setPen(Qt::NoPen);
        P.setBrush(Qt::black);
        // A triangle pointing left, towards the number: its tip is at half the height and its base
        // lies on the right.
        P.drawPolygon(QPolygonF({QPointF(1.5, IconSize / 2.0), QPointF(IconSize - 1.5, 1.5),
                                 QPointF(IconSize - 1.5, IconSize - 1.5)}));
    }
    // The painter has to let go of the pixmap before the icon takes it.
    P.end();
    QIcon Icon;
    Icon.addPixmap(Pixmap, QIcon::Normal);
    return Icon;
}

// The view colour that marks an editor of the kind; the window colour for
// kinds that the view does not draw.
TColor KindColor(const TWaveFormView &View, TWaveMarkType Kind)
{
    // Lengths and volumes share the colour of their fade. The clWindow of the default case also
    // tells UpdateColors that there is no colour to apply.
    switch (Kind) {
    case wmInStart:
    case wmInLength:
    case wmInEnd:
    case wmInVolume:
    case wmOutStart:
    case wmOutLength:
    case wmOutEnd:
    case wmOutVolume:
        return View.ColorFade;
    case wmInMix:
    case wmOutMix:
        return View.ColorMix;
    case wmStopStart:
    case wmStopLength:
    case wmStopEnd:
    case wmStopVolume:
        return View.ColorStopFade;
    case wmStopMix:
        return View.ColorStopMix;
    case wmTrimStart:
    case wmTrimEnd:
        return View.ColorTrim;
    case wmIntro:
    case wmOutro:
        return View.ColorIntro;
    default:
        return clWindow;
    }
}

void SetColors(QWidget *Control, const QColor &Text, const QColor *Background)
{
    // Label, edit and button read their text colour from different palette roles, so all three
    // roles are set and one function serves every child. A null Background leaves the Base role as
    // it was.
    QPalette Palette = Control->palette();
    Palette.setColor(QPalette::WindowText, Text);
    Palette.setColor(QPalette::Text, Text);
    Palette.setColor(QPalette::ButtonText, Text);
    if (Background)
        Palette.setColor(QPalette::Base, *Background);
    Control->setPalette(Palette);
}

bool IsFadeKind(TWaveMarkType Kind)
{
    // Decides where a value lives: true means the view's fade, false sends the callers on to the
    // extra marks. wmNone is ruled out before the set is asked.
    return Kind != wmNone && TSimpleFade::IsValid(TWaveMarkTypes{Kind});
}

} // namespace

TWaveBitBtn::TWaveBitBtn(QWidget *Parent) : QPushButton(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

TWaveFormEdit::TWaveFormEdit(QWidget *Parent)
    : QWidget(Parent), FButtonClear(new TWaveBitBtn(this)), FButtonSet(new TWaveBitBtn(this)),
      FEdit(new TOVSpinEdit(this)), FLabel(new QLabel(this))
{
    // The children below take their height from height(), so the row gets its size first.
    resize(100, ScaleByDPI(this, RowHeight));
    FEdit->resize(ScaleByDPI(this, EditWidth), height());
    FEdit->SetDecimalDigits(1);
    FEdit->setFocusPolicy(Qt::StrongFocus);
    FEdit->OnChange = [this](QObject *) { OnEditChange(); };
    const auto SetUpButton = [this](TWaveBitBtn *Button, int LeftMargin, const QString &HintKey,
                                    bool Cross) {
        Button->resize(ScaleByDPI(this, ButtonWidth), height());
        SetControlMargins(Button, QMargins(LeftMargin, 0, 0, 0));
        Button->setToolTip(Hooks::GetVar(HintKey));
        Button->setIcon(GlyphIcon(Cross));
        Button->setIconSize(QSize(ScaleByDPI(this, IconSize), ScaleByDPI(this, IconSize)));
    };
    SetUpButton(FButtonClear, 2, QStringLiteral("Button.Reset"), true);
    SetUpButton(FButtonSet, 1, QStringLiteral("Button.SetFromCursor"), false);
    // With this as the context object, Qt drops the connection when the editor is destroyed.
    QObject::connect(FButtonClear, &QPushButton::clicked, this, [this] { OnButtonClearClick(); });
    QObject::connect(FButtonSet, &QPushButton::clicked, this,
                     [this] { OnButtonSetFromCursorClick(); });
    SetControlMargins(FLabel, QMargins(3, 0, 0, 0));
    FLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTabOrder(FEdit, FButtonClear);
    setTabOrder(FButtonClear, FButtonSet);
    // Places the children now, without waiting for the first resize event.
    AlignChildren();
}

TWaveFormEdit::~TWaveFormEdit()
{
    // The view keeps a plain list: an editor that goes first leaves it.
    if (FWaveForm)
        FWaveForm->RemoveEditor(this);
    // The spin box is a child widget and is deleted only in the base class destructor, after this
    // class's own part is gone. The hook captures this, so it must not fire that late.
    FEdit->OnChange = nullptr;
}

void TWaveFormEdit::AlignChildren()
{
    // The number's field is as wide as its widest number at the font shown.
    FEdit->resize(std::max(ScaleByDPI(this, EditWidth), FEdit->sizeHint().width()), height());
    // The children are arranged first, then each one is shifted right by its own left margin; the
    // reset button, for example, moves by 2 pixels. The label's width is worked out last because
    // it depends on where the label ended up, and it stops at 0 when the row is too narrow.
    ArrangeControlsHorizontally(0, {FEdit, FButtonClear, FButtonSet, FLabel});
    for (QWidget *Child : {static_cast<QWidget *>(FEdit), static_cast<QWidget *>(FButtonClear),
                           static_cast<QWidget *>(FButtonSet), static_cast<QWidget *>(FLabel)})
        Child->move(Child->x() + ControlMargins(Child).left(), 0);
    FLabel->resize(std::max(0, width() - FLabel->x()), height());
    FEdit->resize(FEdit->width(), height());
}

void TWaveFormEdit::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    AlignChildren();
}

QString TWaveFormEdit::Caption() const
{
    return FLabel->text();
}

void TWaveFormEdit::SetCaption(const QString &Value)
{
    FLabel->setText(Value);
}

int TWaveFormEdit::DecimalDigits() const
{
    return FEdit->DecimalDigits();
}

void TWaveFormEdit::SetDecimalDigits(int Value)
{
    FEdit->SetDecimalDigits(Value);
}

double TWaveFormEdit::Increment() const
{
    return FEdit->Increment();
}

void TWaveFormEdit::SetIncrement(double Value)
{
    FEdit->SetIncrement(Value);
}

void TWaveFormEdit::SetMarkType(TWaveMarkType Value)
{
    FMarkType = Value;
    // Another kind means another number, so it is fetched at once. With wmNone the number shown
    // stays.
    ReadFromView();
}

double TWaveFormEdit::MaxValue() const
{
    return FEdit->MaxValue();
}

void TWaveFormEdit::SetMaxValue(double Value)
{
    FEdit->SetMaxValue(Value);
}

double TWaveFormEdit::MinValue() const
{
    return FEdit->MinValue();
}

void TWaveFormEdit::SetMinValue(double Value)
{
    FEdit->SetMinValue(Value);
}

bool TWaveFormEdit::ShowClearButton() const
{
    // isHidden() reports the button's own setting. isVisible() would also be false while the
    // parent is not on screen yet.
    return !FButtonClear->isHidden();
}

void TWaveFormEdit::SetShowClearButton(bool Value)
{
    FButtonClear->setVisible(Value);
    // Changing a button's visibility does not resize this widget, so no resize event would lay out
    // the row.
    AlignChildren();
}

bool TWaveFormEdit::ShowSetButton() const
{
    return !FButtonSet->isHidden();
}

void TWaveFormEdit::SetShowSetButton(bool Value)
{
    FButtonSet->setVisible(Value);
    AlignChildren();
}

double TWaveFormEdit::Value() const
{
    return FEdit->Value();
}

void TWaveFormEdit::SetValue(double Value)
{
    FEdit->SetValue(Value);
}

void TWaveFormEdit::SetWaveForm(TWaveFormView *Value)
{
    // The old view has to forget this editor before the pointer changes, or it would go on holding
    // it in its list. Null detaches the editor.
    if (FWaveForm && FWaveForm != Value)
        FWaveForm->RemoveEditor(this);
    FWaveForm = Value;
    if (FWaveForm)
        FWaveForm->AddEditor(this);
    ReadFromView();
    // ReadFromView returns early without a view or a kind, so the colours are brought up to date
    // here as well.
    UpdateColors();
}

void TWaveFormEdit::SetAccuracy(TTimeAccuracy Accuracy)
{
    // Digits and step come from the same accuracy, so one step changes a digit that is shown.
    SetDecimalDigits(TTimeAccuracyHelper::Digits(Accuracy));
    SetIncrement(TTimeAccuracyHelper::StepSec(Accuracy));
}

void TWaveFormEdit::Quietly(const std::function<void()> &Work)
{
    // Takes the hook out while Work runs, so that a number set by code does not count as input.
    // Calls may nest: the inner one saves and restores an empty hook, and the outermost puts the
    // real one back.
    TNotifyEvent Saved = std::move(FEdit->OnChange);
    FEdit->OnChange = nullptr;
    Work();
    FEdit->OnChange = std::move(Saved);
}

void TWaveFormEdit::ReadFromView()
{
    // FIsChanging blocks a read that the view triggers while this editor is still writing, which
    // would replace the number under the user's hands.
    if (FIsChanging || !FWaveForm || FMarkType == wmNone)
        return;
    // Stays empty for a kind that belongs neither to the fade nor to the extra marks; the number
    // is then left alone.
    std::optional<double> Seconds;
    if (IsFadeKind(FMarkType))
        Seconds = FWaveForm->SimpleFade().GetValueSec(FMarkType);
    else if (FWaveForm->ExtraMarks().IsValid(TWaveMarkTypes{FMarkType}))
        Seconds = FWaveForm->ExtraMarks().GetDoubleValue(FMarkType);
    // A text being typed that already means the value is left as it is.
    if (Seconds && FEdit->ClampValue(*Seconds) != FEdit->ClampValue(FEdit->Value()))
        Quietly([this, Seconds] { FEdit->SetValue(*Seconds); });
    UpdateColors();
}

void TWaveFormEdit::WriteToView()
{
    if (!FWaveForm || FMarkType == wmNone)
        return;
    Quietly([this] {
        const double Seconds = FEdit->Value();
        if (IsFadeKind(FMarkType)) {
            // The fade is copied, changed and handed back whole, so that SetSimpleFade can check
            // the new value against the rest of the fade.
            TSimpleFade Fade = FWaveForm->SimpleFade();
            Fade.SetValueSec(FMarkType, Seconds);
            FWaveForm->SetSimpleFade(Fade);
        } else if (FWaveForm->ExtraMarks().IsValid(TWaveMarkTypes{FMarkType})) {
            // The extra marks are changed in place, without passing through SetSimpleFade; the
            // repaint requested below covers both branches.
            FWaveForm->ExtraMarks().SetDoubleValue(FMarkType, Seconds);
        }
    });
    FWaveForm->DelayedRepaint(false);
}

void TWaveFormEdit::OnEditChange()
{
    if (!FWaveForm || FMarkType == wmNone)
        return;
    // The flag covers the write only. It has to be down again before the ReadFromView below, which
    // would otherwise return without showing the corrected value.
    FIsChanging = true;
    WriteToView();
    FIsChanging = false;
    // The fade's check may have corrected the value: show what was kept.
    ReadFromView();
    // Told after the read-back, so that the view and then the owner find the number that was kept,
    // not the one typed.
    FWaveForm->DoOnFadeChange(TWaveMarkTypes{FMarkType});
    if (OnChange)
        OnChange(FEdit);
}

void TWaveFormEdit::OnButtonClearClick()
{
    // Set with the hook in place, not through Quietly, so a reset takes the same path as typed
    // input.
    FEdit->SetValue(FDefaultValue);
}

void TWaveFormEdit::OnButtonSetFromCursorClick()
{
    // Only the kind is passed on: the view picks the time, and nothing is written to the spin box
    // here.
    if (FWaveForm)
        FWaveForm->SetFromCursor(FMarkType);
}

void TWaveFormEdit::UpdateColors()
{
    const TColor Kind = FWaveForm ? KindColor(*FWaveForm, FMarkType) : clWindow;
    QColor Text = ColorToQColor(clWindowText);
    QColor Background = ColorToQColor(clWindow);
    if (Kind != clWindow) {
        // The kind's colour may be a system colour, so it is resolved to plain RGB before a
        // lighter shade is computed from it.
        const TColor Rgb = QColorToColor(ColorToQColor(Kind));
        Text = ColorToQColor(Rgb);
        Background = ColorToQColor(ColorUtil().Lighter(Rgb, EditBackgroundLighterPercent));
    }
    // Only the number's field gets a background; the label and the buttons take just the text
    // colour.
    SetColors(FEdit, Text, &Background);
    SetColors(FLabel, Text, nullptr);
    SetColors(FButtonClear, Text, nullptr);
    SetColors(FButtonSet, Text, nullptr);
}
