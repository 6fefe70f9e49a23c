#pragma once
// A single-line field for a floating-point number with plus and minus buttons,
// bounds, a step and a fixed number of decimal digits.
//
// It stands on QAbstractSpinBox rather than QDoubleSpinBox: equal bounds mean
// "no bounds", the text is kept as typed (a number with more digits, or out of
// range) until the field is left, and rounding follows the storage format.
// The value a caller reads is always held within the bounds, so a default
// button pressed while the field still shows an out-of-range text does not
// commit that text.
#include "framework/OVSpinButtons.h"

#include <QAbstractSpinBox>

class TOVSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
    // The settings file stores a spin edit's value through this property.
    Q_PROPERTY(double Value READ Value WRITE SetValue)
public:
    explicit TOVSpinEdit(QWidget *Parent = nullptr);

    TOVSpinButtons *Buttons() const { return FButtons; }

    // The field's number held within the bounds (not rounded); MinValue for a text that
    // is no number.
    double Value() const;
    // Rounds to DecimalDigits, clamps to the bounds and shows the number.
    void SetValue(double AValue);
    int ValueInt() const;
    void SetValueInt(int AValue) { SetValue(AValue); }

    double MinValue() const { return FMinValue; }
    void SetMinValue(double AValue) { FMinValue = AValue; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double AValue) { FMaxValue = AValue; }
    double Increment() const { return FIncrement; }
    void SetIncrement(double AValue) { FIncrement = AValue; }
    int DecimalDigits() const { return FDecimalDigits; }
    void SetDecimalDigits(int AValue);
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool AValue);

    // The number exactly as typed.
    double TypedValue() const;
    // AValue rounded to DecimalDigits and held within the bounds (none when they are equal).
    double ClampValue(double AValue) const;

    virtual void StepDown();
    virtual bool IsAllowedChar(QChar Key) const;
    virtual void StepUp();

    // Sizes the spin buttons.
    void UpdateSizes();
    // Wide enough for the widest number of its bounds (without bounds, four
    // digits and a sign) beside its buttons, at the font shown.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void stepBy(int Steps) override;
    QValidator::State validate(QString &Input, int &Pos) const override;

    TNotifyEvent OnChange;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    bool AcceptsKey(const QKeyEvent *Event) const;

    TOVSpinButtons *FButtons;
    double FMinValue = 0;
    double FMaxValue = 0;
    double FIncrement = 1;
    int FDecimalDigits = 0;
    bool FEditorEnabled = true;
};
