#pragma once
// The program's settings files: sectioned Key=Value text kept whole in memory.
// Sections are found without regard to letter case, keys only with their exact
// case; a key may name alternatives separated by "|". Saving writes the file in
// a normalised form (sections sorted, lines sorted within each section, one
// empty line between sections) and only when that text differs from the file.
#include "core/Exception.h"
#include "core/Sets.h"
#include "core/TextEncoding.h"
#include "core/Type_Functions.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Raised for a section, key or value that cannot be stored as one line.
TALLYVOX_DECLARE_EXCEPTION(EIniFileError, Exception)

// The stored parts of a font: what a window or list keeps of the font it shows.
struct TFont
{
    QString Name;
    int Size = 0;
    TFontStyles Style;
    TColor Color = clWindowText;
};

class TIniFile32Common
{
public:
    explicit TIniFile32Common(const QString &FileName = QString(),
                              TTextEncoding AEncoding = TTextEncoding::UTF8,
                              bool AAutoSaveOnDestroy = false);
    // Saves pending changes when auto-saving; a failure goes to the error
    // reporting and never leaves the destructor.
    virtual ~TIniFile32Common();
    TIniFile32Common(const TIniFile32Common &) = delete;
    TIniFile32Common &operator=(const TIniFile32Common &) = delete;

    bool AutoSaveOnDestroy() const { return FAutoSaveOnDestroy; }
    void SetAutoSaveOnDestroy(bool Value) { FAutoSaveOnDestroy = Value; }
    // A file that holds a scrambled secret: every save leaves it with mode
    // 0600, whatever it had before.
    bool OwnerOnly() const { return FOwnerOnly; }
    void SetOwnerOnly(bool Value) { FOwnerOnly = Value; }
    bool Changed() const { return FChanged; }
    void SetChanged(bool Value) { FChanged = Value; }
    const QString &FileName() const { return FFileName; }
    // Saves pending changes to the old file (when auto-saving), then loads the
    // new one. The empty name only forgets the file and keeps the buffer.
    void SetFileName(const QString &Value);
    // The buffer's lines joined by CR LF.
    QString Buffer() const;

    void LoadFromFile();
    void LoadFromString(const QString &Value);
    void Clear();
    void SaveIfChanged();
    void SaveToFile();
    void SaveToFile(TTextEncoding AEncoding);

    bool HasSection(const QString &Section) const;
    bool HasKey(const QString &Section, const QString &Ident) const;
    bool ValueExists(const QString &Section, const QString &Ident) const;
    void ReadSections(QStringList &Strings) const;
    void ReadSectionNames(const QString &Section, QStringList &Strings) const;
    void ReadSectionValues(const QString &Section, QStringList &Strings) const;
    void DeleteKey(const QString &Section, const QString &Ident);
    void DeleteSection(const QString &Section);
    void DeleteSections(const QString &StartsWith);
    void CopySection(const QString &FromSection, const QString &ToSection);
    void MoveSection(const QString &FromSection, const QString &ToSection);
    bool CopyKey(const QString &Section, const QString &Ident, const QString &NewSction,
                 const QString &NewIdent, bool IfNotExists);
    bool MoveKey(const QString &Section, const QString &Ident, const QString &NewSction,
                 const QString &NewIdent, bool IfNotExists, bool KeepOld);
    bool RenameKey(const QString &Section, const QString &Ident, const QString &NewIdent,
                   const QString &ValuePrefix = QString(), const QString &ValueSuffix = QString());
    bool EncryptKey(const QString &Section, const QString &Ident,
                    const QString &NewIdent = QString());

    QString StringRead(const QString &Section, const QString &Ident) const;
    QString StringRead(const QString &Section, const QString &Ident, const QString &Default) const;
    // Raises EIniFileError when Section, Ident or Value holds a line break,
    // when Section begins or ends with a blank or a control character, when
    // Ident holds "=", or when the line would read back as a section line.
    void StringWrite(const QString &Section, const QString &Ident, const QString &Value);

    // Typed values in the texts of the storage format; a missing key, an empty
    // value or a text that does not parse reads as Default.
    qint32 IntegerRead(const QString &Section, const QString &Ident, qint32 Default) const;
    void IntegerWrite(const QString &Section, const QString &Ident, qint32 Value);
    // "True" or "False"; only "True" (any case) reads as true.
    bool BooleanRead(const QString &Section, const QString &Ident, bool Default) const;
    void BooleanWrite(const QString &Section, const QString &Ident, bool Value);
    // "1" or "0"; any non-zero number reads as true.
    bool BoolRead(const QString &Section, const QString &Ident, bool Default) const;
    void BoolWrite(const QString &Section, const QString &Ident, bool Value);
    double DoubleRead(const QString &Section, const QString &Ident, double Default) const;
    void DoubleWrite(const QString &Section, const QString &Ident, double Value);
    TDateTime DateRead(const QString &Section, const QString &Ident, TDateTime Default) const;
    void DateWrite(const QString &Section, const QString &Ident, TDateTime Value);
    TDateTime DateTimeRead(const QString &Section, const QString &Ident, TDateTime Default) const;
    void DateTimeWrite(const QString &Section, const QString &Ident, TDateTime Value);
    TDateTime TimeRead(const QString &Section, const QString &Ident, TDateTime Default) const;
    void TimeWrite(const QString &Section, const QString &Ident, TDateTime Value);
    TColor ColorRead(const QString &Section, const QString &Ident, TColor Default) const;
    void ColorWrite(const QString &Section, const QString &Ident, TColor Value);
    TAlign AlignRead(const QString &Section, const QString &Ident, TAlign Default) const;
    void AlignWrite(const QString &Section, const QString &Ident, TAlign Value);
    // Four keys: Ident + "Name", "Size", "Style" and "Color"; reading keeps the
    // font's current value for each key that is missing.
    void FontRead(const QString &Section, const QString &Ident, TFont &Font) const;
    void FontWrite(const QString &Section, const QString &Ident, const TFont &Value);

    // The non-empty elements of Values joined by Delimeter.
    static QString Merge(const QStringList &Values, const QString &Delimeter);

protected:
    // Index of the section's line, -1 when it is not found.
    qsizetype FindSection(const QString &Section) const;
    // The index after the last line of the section that starts at SectionLine.
    qsizetype SectionEnd(qsizetype SectionLine) const;
    // The non-empty lines of the section, none when it is not found.
    QStringList SectionLines(const QString &Section) const;
    // Index of the first line of the section whose key is Ident, -1 when none.
    qsizetype FindKey(const QString &Section, const QString &Ident) const;
    // The same in the section whose line is SectionLine (-1: none).
    qsizetype FindKeyAfter(qsizetype SectionLine, const QString &Ident) const;

private:
    // The keys of a section (by its place in FSectionLines), made at its first
    // key lookup, so that a lookup costs the same in a section of 10,000 keys
    // as in one of ten: each key to its first line, counted from the section
    // line; Last is the largest of these counts.
    struct TSectionKeys
    {
        QHash<QString, qsizetype> First;
        qsizetype Last = 0;
    };

    // The buffer was replaced or a section line came or went: the section
    // index is built again at the next lookup.
    void BufferChanged();
    // Changes of one line that is no section line: the index stays valid.
    void InsertLine(qsizetype At, const QString &Line);
    void RemoveLine(qsizetype At);
    void ReplaceLine(qsizetype At, const QString &Line);
    // The section line and the key line of a section that is not there yet,
    // at the end of the buffer (after an empty line when it holds lines).
    void AppendSection(const QString &Section, const QString &Line);
    void BuildSectionIndex() const;
    // The place in FSectionLines of the section that holds line At, -1 for
    // none; with the index valid.
    qsizetype SectionOfLine(qsizetype At) const;
    const TSectionKeys &KeyIndex(qsizetype Section) const;
    // A key line came to line At, or a line went from there (the section
    // lines are already moved).
    void KeyLineInserted(qsizetype At, const QString &Line);
    void KeyIndexDropped(qsizetype At);
    void NormalizeBuffer();
    // Raises EIniFileError for a line that would not load back as this key.
    static void CheckOneLine(const QString &Section, const QString &Ident, const QString &Line);

    bool FAutoSaveOnDestroy = false;
    bool FOwnerOnly = false;
    bool FChanged = false;
    TTextEncoding FEncoding = TTextEncoding::UTF8;
    QStringList FFileBuffer;
    QString FFileName;
    mutable QStringList FSplitStrings;
    // The section index, built on the first lookup after the buffer was
    // replaced and kept valid while key lines are written, inserted and
    // deleted: the positions of all section lines in buffer order, and the
    // case-folded section lines to the first of them (by its place there).
    mutable std::vector<qsizetype> FSectionLines;
    mutable QHash<QString, qsizetype> FSectionIndex;
    // The key index of each section, by its place in FSectionLines.
    mutable std::vector<std::optional<TSectionKeys>> FKeyIndexes;
    mutable bool FSectionIndexValid = false;
    mutable QString FFoldScratch;
};

class QAbstractButton;
class QAbstractSlider;
class QAbstractSpinBox;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QWidget;

// What StateRead and StateWrite keep of a window; soAll stands for position and size.
enum class TStateOption
{
    soAll,
    soPosition,
    soSize
};
using TStateOptions = TSet<TStateOption, 8>;

// The settings file with the operations that store the state of windows and
// controls. The control operations live in the widgets half of this unit
// (IniFiles32Widgets.cpp). Each read takes the control's current value as its
// default, so a missing key leaves the control as designed. Sizes are stored
// at 96 DPI.
class TIniFile32 : public TIniFile32Common
{
public:
    using TIniFile32Common::StringRead;
    using TIniFile32Common::TIniFile32Common;

    // Reads one value from a named file without keeping it open; Default when
    // the file does not exist.
    static QString StringRead(const QString &FileName, const QString &Section, const QString &Ident,
                              const QString &Default);

    // --- Windows ----------------------------------------------------------------------
    // Keys are Ident + "." + Left/Top/Height/Width/PinPosition/State (the suffix alone for an
    // empty Ident); reading also takes the older Ident + "_" + suffix form.
    void StateRead(const QString &Section, const QString &Ident, QWidget *AForm,
                   TStateOptions Options, QWidget *APinPanel = nullptr, QWidget *AOwner = nullptr);
    void StateRead(const QString &Section, QWidget *AForm, TStateOptions Options,
                   QWidget *APinPanel = nullptr, QWidget *AOwner = nullptr);
    void StateWrite(const QString &Section, const QString &Ident, QWidget *AForm,
                    TStateOptions Options, QWidget *APinPanel = nullptr);
    void StateWrite(const QString &Section, QWidget *AForm, TStateOptions Options,
                    QWidget *APinPanel = nullptr);
    // The toggle button "Button_PinButton" of a pin panel, made when missing. Raises
    // EInvalidCast when a child of that name is no tool button.
    static QToolButton *FindPinButton(QWidget *APinPanel);

    void ControlHeightRead(const QString &Section, const QString &Ident, QWidget *Control);
    void ControlWidthRead(const QString &Section, const QString &Ident, QWidget *Control);
    void ControlHeightWrite(const QString &Section, const QString &Ident, const QWidget *Control);
    void ControlWidthWrite(const QString &Section, const QString &Ident, const QWidget *Control);
    // Default and the stored value are at 96 DPI; the answer is scaled to the control.
    int IntegerReadDPI(const QString &Section, const QString &Ident, const QWidget *Control,
                       int Default) const;
    void IntegerWriteDPI(const QString &Section, const QString &Ident, int Value,
                         const QWidget *Control);

    // --- Controls -----------------------------------------------------------------------
    // "ActivePageIndex", then "PageIndex", else Default; clamped to the pages.
    void ActivePageRead(const QString &Section, const QString &Ident, QTabWidget *PageControl,
                        int Default);
    void ActivePageWrite(const QString &Section, const QString &Ident,
                         const QTabWidget *PageControl);
    void BitBtnDownRead(const QString &Section, const QString &Ident, QAbstractButton *AButton);
    void BitBtnDownWrite(const QString &Section, const QString &Ident,
                         const QAbstractButton *AButton);
    void SpeedDownRead(const QString &Section, const QString &Ident, QAbstractButton *AButton);
    void SpeedDownWrite(const QString &Section, const QString &Ident,
                        const QAbstractButton *AButton);
    void CheckRead(const QString &Section, const QString &Ident, QCheckBox *CheckBox);
    void CheckWrite(const QString &Section, const QString &Ident, const QCheckBox *CheckBox);
    void RadioRead(const QString &Section, const QString &Ident, QRadioButton *RadioBox);
    void RadioWrite(const QString &Section, const QString &Ident, const QRadioButton *RadioBox);
    // After reading, the item's handlers of triggered() run once with its state.
    void MenuItemRead(const QString &Section, const QString &Ident, QAction *MenuItem);
    void MenuItemWrite(const QString &Section, const QString &Ident, const QAction *MenuItem);
    void ComboReadIndex(const QString &Section, const QString &Ident, QComboBox *ComboBox);
    void ComboWriteIndex(const QString &Section, const QString &Ident, const QComboBox *ComboBox);
    // A drop-down list selects the item with the stored text (none when absent); an
    // editable combo box takes the text.
    void ComboReadText(const QString &Section, const QString &Ident, QComboBox *ComboBox);
    void ComboWriteText(const QString &Section, const QString &Ident, const QComboBox *ComboBox);
    // A data combo box: its "SelectedDataID" property.
    void DataComboReadID(const QString &Section, const QString &Ident, QComboBox *ComboBox);
    void DataComboWriteID(const QString &Section, const QString &Ident, const QComboBox *ComboBox);
    // The index of the checked button among the group's buttons; -1 checks none.
    void GroupRead(const QString &Section, const QString &Ident, QButtonGroup *RadioGroup);
    void GroupWrite(const QString &Section, const QString &Ident, const QButtonGroup *RadioGroup);
    void TrackBarRead(const QString &Section, const QString &Ident, QAbstractSlider *TrackBar);
    void TrackBarWrite(const QString &Section, const QString &Ident,
                       const QAbstractSlider *TrackBar);
    // A colour swatch's "ShapeColor" property as a colour text; its current colour is the
    // default.
    void ShapeRead(const QString &Section, const QString &Ident, QWidget *Shape);
    void ShapeWrite(const QString &Section, const QString &Ident, const QWidget *Shape);
    // A spin edit's "Value" property; its current value is the default (Default plays no part).
    void SpinRead(const QString &Section, const QString &Ident, QAbstractSpinBox *Spin,
                  double Default = 0);
    void SpinWrite(const QString &Section, const QString &Ident, const QAbstractSpinBox *Spin);
    // A time picker's "Time" property, stored as a time text.
    void EditTimeRead(const QString &Section, const QString &Ident, QWidget *EditTime);
    void EditTimeWrite(const QString &Section, const QString &Ident, const QWidget *EditTime);
    // The lines as one value, every line ended by the two characters "\n". Reading happens
    // only when the key exists.
    void StringsRead(const QString &Section, const QString &Ident, QStringList &Output) const;
    void StringsWrite(const QString &Section, const QString &Ident, const QStringList &Value);

    // The text of a line edit or a button edit (any other control is left alone, and
    // written as empty). Crypt stores it scrambled; a BasePath stores it relative to
    // that folder and reads it back absolute.
    void EditRead(const QString &Section, const QString &Ident, QWidget *Edit,
                  const QString &Default, bool Crypt = false, const QString &BasePath = QString());
    void EditWrite(const QString &Section, const QString &Ident, const QWidget *Edit,
                   bool Crypt = false, const QString &BasePath = QString());
    void EditReadCrypt(const QString &Section, const QString &Ident, QWidget *Edit,
                       const QString &Default = QString());
    void EditWriteCrypt(const QString &Section, const QString &Ident, const QWidget *Edit);
    void EditReadPath(const QString &Section, const QString &Ident, QWidget *Edit,
                      const QString &BasePath, const QString &Default = QString());
    void EditWritePath(const QString &Section, const QString &Ident, const QWidget *Edit,
                       const QString &BasePath);

private:
    // The existing key of Suffix after Ident ("." form first, then "_"); empty when neither.
    QString FindStateKey(const QString &Section, const QString &Ident, const QString &Suffix) const;
};
