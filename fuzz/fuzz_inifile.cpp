// Arbitrary bytes as a settings file: loaded from disk, every key of every
// section read as each stored kind, saved in the normalised form and loaded
// again. Saving what was saved changes nothing.
//
// Input that holds NUL bytes carries a write after its first NUL: section,
// key and value separated by NULs. The write is refused, or what it wrote
// reads back, before and after the file is saved and loaded again.
#include "fuzz/FuzzFiles.h"

#include "core/IniFiles32.h"
#include "core/Type_Functions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Reads Ident of Section as every kind a settings file stores.
void ReadAsEveryKind(const TIniFile32 &Ini, const QString &Section, const QString &Ident)
{
    Ini.StringRead(Section, Ident, QStringLiteral("default"));
    Ini.IntegerRead(Section, Ident, 7);
    Ini.BooleanRead(Section, Ident, true);
    Ini.BoolRead(Section, Ident, false);
    Ini.DoubleRead(Section, Ident, 1.5);
    Ini.DateRead(Section, Ident, 0);
    Ini.DateTimeRead(Section, Ident, 0);
    Ini.TimeRead(Section, Ident, 0);
    Ini.ColorRead(Section, Ident, clRed);
    Ini.AlignRead(Section, Ident, TAlign::alNone);
    TFont Font;
    Ini.FontRead(Section, Ident, Font);
}

void ReadEverything(const TIniFile32 &Ini)
{
    QStringList Sections;
    Ini.ReadSections(Sections);
    for (const QString &Section : Sections) {
        QStringList Names, Values;
        Ini.ReadSectionNames(Section, Names);
        Ini.ReadSectionValues(Section, Values);
        if (Names.size() != Values.size())
            __builtin_trap();
        for (const QString &Name : Names)
            ReadAsEveryKind(Ini, Section, Name);
    }
}

// The section's name occurs once among the section lines (letter case aside),
// so that a lookup cannot land on another block of the same name.
bool SectionIsUnique(const TIniFile32 &Ini, const QString &Section)
{
    QStringList Sections;
    Ini.ReadSections(Sections);
    return std::count_if(Sections.cbegin(), Sections.cend(), [&](const QString &Name) {
               return Name.compare(Section, Qt::CaseInsensitive) == 0;
           }) == 1;
}

bool KeyIsUnique(const TIniFile32 &Ini, const QString &Section, const QString &Ident)
{
    QStringList Names;
    Ini.ReadSectionNames(Section, Names);
    return Names.count(Ident) == 1;
}

// A write that is not refused reads back at once and, where the file leaves
// no doubt which line is meant, after a save and a new load too.
void CheckWrite(const QString &Name, const QString &Section, const QString &Ident,
                const QString &Value)
{
    TIniFile32 Ini(Name);
    try {
        Ini.StringWrite(Section, Ident, Value);
    } catch (const EIniFileError &) {
        if (Ini.Changed())
            __builtin_trap();
        return;
    }
    // An empty value reads as the default.
    if (Ident.isEmpty() || Value.isEmpty())
        return;
    if (Ini.StringRead(Section, Ident, QString()) != Value)
        __builtin_trap();
    Ini.SaveToFile();
    TIniFile32 Loaded(Name);
    if (SectionIsUnique(Loaded, Section) && KeyIsUnique(Loaded, Section, Ident) &&
        Loaded.StringRead(Section, Ident, QString()) != Value)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzfiles::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const QByteArray Input(reinterpret_cast<const char *>(Data), qsizetype(Size));
    const qsizetype Nul = Input.indexOf('\0');
    const QByteArray Bytes = Nul < 0 ? Input : Input.left(Nul);
    const QString Name = fuzzfiles::Write(QStringLiteral("Settings.ini"), Bytes);

    QByteArray Saved;
    {
        TIniFile32 Ini(Name);
        ReadEverything(Ini);
        Ini.SaveToFile();
        Saved = fuzzfiles::Read(Name);
    }
    {
        // The normalised form is its own normalised form.
        TIniFile32 Again(Name);
        ReadEverything(Again);
        Again.SetChanged(true);
        Again.SaveToFile();
        if (fuzzfiles::Read(Name) != Saved)
            __builtin_trap();
    }

    if (Nul >= 0) {
        const QList<QByteArray> Parts = Input.mid(Nul + 1).split('\0');
        if (Parts.size() >= 3)
            CheckWrite(fuzzfiles::Write(QStringLiteral("Written.ini"), Bytes),
                       QString::fromUtf8(Parts[0]), QString::fromUtf8(Parts[1]),
                       QString::fromUtf8(Parts[2]));
    }
    return 0;
}
