#pragma once
// The time picker: a time of day or a duration entered as separate digit
// fields (hours, minutes, seconds and a fraction), one small edit per digit,
// separators between the fields and plus and minus buttons at the right.
// Values are clamped per field and never carry into a neighbouring field.
#include "core/Time_Functions.h"
#include "core/Type_Functions.h"

#include <QFrame>
#include <QList>
#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QScreen;
class TOVSpinButtons;
class TOVTimePickerCustom;

enum class TTimePickerStyle
{
    tpsHMSZ,
    tpsHMSZZ,
    tpsHMSZZZ,
    tpsHMS,
    tpsHM,
    tpsMS
};

// One field of a picker: one edit per digit.
class TEditGroup
{
public:
    TEditGroup(TOVTimePickerCustom *AOwner, int Digits, int Maximum);
    ~TEditGroup();
    TEditGroup(const TEditGroup &) = delete;
    TEditGroup &operator=(const TEditGroup &) = delete;

    const QList<QLineEdit *> &Edits() const { return FEdits; }
    int Maximum() const { return FMaximum; }
    void SetMaximum(int Maximum);
    // The number the digits show; 0 while the group is empty.
    int Value() const;
    // Clamped to 0..Maximum and written as digits; ignored while empty. The picker's
    // OnChange fires when the value changes.
    void SetValue(int AValue);
    void ChangeDelta(int Delta);
    bool IsEmpty() const { return FIsEmpty; }
    void SetIsEmpty(bool Value) { FIsEmpty = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void SetParent(QWidget *Parent);
    // Every edit as wide as a digit and a little room.
    void UpdateSize();

    // The neighbours in the ring of groups.
    TEditGroup *PrevGroup = nullptr;
    TEditGroup *NextGroup = nullptr;
    TNotifyEvent OnEnter;

    // The edit after (before) Edit: in the group, else the first (last) of the next
    // (previous) group.
    QLineEdit *NextEdit(QLineEdit *Edit) const;
    QLineEdit *PrevEdit(QLineEdit *Edit) const;
    // The change of an edit's text by typing.
    void DigitEntered(QLineEdit *Edit);

private:
    void WriteDigits();

    bool FChanging = false;
    bool FIsEmpty = false;
    int FMaximum;
    TOVTimePickerCustom *FOwner;
    int FValue = 0;
    bool FVisible = true;
    QList<QLineEdit *> FEdits;
};

class TOVTimePickerCustom : public QFrame
{
    Q_OBJECT
    // The settings file stores a picker's time through this property.
    Q_PROPERTY(double Time READ Time WRITE SetTime)
public:
    TOVTimePickerCustom(QWidget *Parent, TTimePickerStyle AStyle);
    ~TOVTimePickerCustom() override;

    // The time the fields show; 0 while empty.
    TDateTime Time() const;
    // A time of day takes the fraction of the value (the value itself is kept, days
    // included); a duration of more than the fields can show is clamped to their largest
    // value. A negative value or NaN is 0. Ignored (stored as 0) while empty.
    void SetTime(TDateTime Value);
    qint64 TimeMs() const;
    void SetTimeMs(qint64 Value);
    QString TimeStr() const;
    // A text that is no time gives 0.
    void SetTimeStr(const QString &Value);

    TTimePickerStyle Style() const { return FStyle; }
    void SetStyle(TTimePickerStyle Value);
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value);
    TTimeAccuracy Accuracy() const;
    void SetAccuracy(TTimeAccuracy Value);
    // Empty: no time shown or held, and the picker is disabled.
    bool IsEmpty() const { return FIsEmpty; }
    void SetIsEmpty(bool Value);
    // The picker edits a duration: values of a day or more are not taken modulo a day.
    bool IsDuration() const { return FIsDuration; }
    void SetIsDuration(bool Value);

    const std::vector<std::unique_ptr<TEditGroup>> &Groups() const { return FGroups; }
    TOVSpinButtons *Buttons() const { return FButtons; }
    // The group the steps go to: the one entered last, else the first.
    TEditGroup *StepGroup() const;
    void Step(int Delta);
    void FocusFirstEdit();
    // Moves the focus to Edit and selects its digit.
    void FocusEdit(QLineEdit *Edit);

    TNotifyEvent OnChange;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    bool event(QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    friend class TEditGroup;
    struct TField;

    void RebuildGroups();
    // Takes digits typed since the time was last written as the stored time, read with
    // the layout they were typed in.
    void CommitTypedTime();
    void AddGroup(int Digits, int Maximum);
    void AddSeparator(QChar Separator);
    void LayoutControls();
    void UpdateColors();
    void DoChange();
    void WriteGroups(int Hour, int Minute, int Second, int MSec);
    TEditGroup *GroupOf(const QObject *Edit) const;
    bool EditKeyPressed(QLineEdit *Edit, QKeyEvent *Event);
    // Ctrl+C and Ctrl+V; true when the key was one of them.
    bool ClipboardKey(const QKeyEvent *Event);
    const std::vector<TField> &Fields() const;
    // The largest time the fields show, in milliseconds.
    qint64 LargestShownMs() const;

    std::vector<std::unique_ptr<TEditGroup>> FGroups;
    QList<QLabel *> FSeparators;
    QList<QWidget *> FControls;
    TOVSpinButtons *FButtons;
    // The screen whose DPI the digits were measured at.
    QPointer<QScreen> FWatchedScreen;
    TEditGroup *FSelectedGroup = nullptr;
    TDateTime FTime = 0;
    TTimePickerStyle FStyle;
    bool FShowButtons = true;
    bool FIsEmpty = false;
    bool FIsDuration = false;
    // The fields were typed or stepped since the time was last written.
    bool FEdited = false;
    bool FRebuilding = false;
    // Shift+Tab was pressed in a digit: the focus goes on to the control before the picker.
    bool FLeavingBackwards = false;
};

// Hours, minutes and seconds (the style may be changed).
class TOVHMSTimePicker : public TOVTimePickerCustom
{
    Q_OBJECT
public:
    explicit TOVHMSTimePicker(QWidget *Parent = nullptr);
};

// Hours, minutes, seconds and tenths.
class TOVFullTimePicker : public TOVTimePickerCustom
{
    Q_OBJECT
public:
    explicit TOVFullTimePicker(QWidget *Parent = nullptr);
};
