#pragma once
// The program's settings files: sectioned Key=Value text kept whole in memory.
// Sections are found without regard to letter case, keys only with their exact
// case; a key may name alternatives separated by "|". Saving writes the file in
// a normalised form (sections sorted, lines sorted within each section, one
// empty line between sections) and only when that text differs from the file.
#include "core/Exception.h"
#include "core/TextEncoding.h"
#include "core/Type_Functions.h"

#include <QHash>
#include <QString>
#include <QStringList>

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
    // Raises EIniFileError when Section, Ident or Value holds a line break, or
    // when the line would read back as a section line.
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

private:
    void BufferChanged();
    void NormalizeBuffer();
    // Raises EIniFileError for a line that would not load back as this key.
    static void CheckOneLine(const QString &Section, const QString &Ident, const QString &Line);

    bool FAutoSaveOnDestroy = false;
    bool FChanged = false;
    TTextEncoding FEncoding = TTextEncoding::UTF8;
    QStringList FFileBuffer;
    QString FFileName;
    mutable QStringList FSplitStrings;
    // Case-folded section lines to the index of their first occurrence; built
    // on the first lookup after the buffer changed.
    mutable QHash<QString, qsizetype> FSectionIndex;
    mutable bool FSectionIndexValid = false;
};

// The settings file with the operations that store the state of windows and
// controls (added by the widgets half of this unit).
class TIniFile32 : public TIniFile32Common
{
public:
    using TIniFile32Common::StringRead;
    using TIniFile32Common::TIniFile32Common;

    // Reads one value from a named file without keeping it open; Default when
    // the file does not exist.
    static QString StringRead(const QString &FileName, const QString &Section, const QString &Ident,
                              const QString &Default);
};
