// The playlist header: its stored names, its reader (both file versions)
// and its writer.
#include "core/Exception.h"
#include "core/Hooks.h"
#include "media/Class_PlayLists.h"

#include <array>

namespace {

// --- enumerations ------------------------------------------------------------------

template <std::size_t N> struct TEnumNames
{
    // Serves only the message of the exception thrown by NameOf.
    const char *TypeName;
    // The position of a name is the ordinal of its enum value. The names are written to playlists,
    // so changing one makes existing files read as the first value.
    std::array<const char *, N> Names;
    // Keys of the translated texts for CaptionOf. They stay null in the two tables below whose
    // helpers have no ToCaption.
    std::array<const char *, N> Captions;
};

// The order must follow TListStartType, because the ordinal picks both name and caption: 3 is
// "Note". Version 1 files store that number itself, so new values belong at the end.
constexpr TEnumNames<5> StartTypeNames{
    "TListStartType",
    {"AddPriority", "NowPriority", "Now", "Note", "Detector"},
    {"ListStart_AddPriority", "ListStart_NowPriority", "ListStart_Now", "ListStart_Note",
     "ListStart_Detector"}};
// The ordinals differ from those of the start types: "Note" is 2 here and 3 there, so the two
// tables cannot stand in for each other.
constexpr TEnumNames<4> StopTypeNames{
    "TListStopType",
    {"AfterCurrent", "Now", "Note", "Detector"},
    {"ListStop_AfterCurrent", "ListStop_Now", "ListStop_Note", "ListStop_Detector"}};
constexpr TEnumNames<4> DetectorStopTypeNames{
    "TDetectorStopType", {"Delay", "LastFile", "LastLockFile", "AtTime"}, {}};
constexpr TEnumNames<2> ContentTypeNames{"TContentType", {"Files", "FoldersLists"}, {}};

template <std::size_t N> bool InRange(int Ordinal)
{
    // Accepts 0 to N - 1, so with five names 4 is valid and 5 is not. The check comes before each
    // cast from a number to an enum or an array index.
    return Ordinal >= 0 && Ordinal < int(N);
}

// Throws on an ordinal outside the table, so writing a header with an invalid enum value ends in
// an exception and not in a name that could not be read back.
template <std::size_t N> QString NameOf(const TEnumNames<N> &Table, int Ordinal)
{
    if (!InRange<N>(Ordinal))
        throw Exception(QStringLiteral("No ToString for %1 = %2")
                            .arg(QLatin1String(Table.TypeName))
                            .arg(Ordinal));
    return QLatin1String(Table.Names[std::size_t(Ordinal)]);
}

// Unknown text gives 0, the first value, and no error: an unknown stop type is read as
// "AfterCurrent". The first name of each table is therefore also its fallback.
template <std::size_t N> int OrdinalOf(const TEnumNames<N> &Table, const QString &Text)
{
    for (std::size_t I = 0; I < N; ++I)
        if (TStringTypeHelper::SameText(Text, QString::fromLatin1(Table.Names[I])))
            return int(I);
    return 0;
}

// Unlike NameOf, a bad ordinal gives an empty text here, so showing a caption does not throw.
template <std::size_t N> QString CaptionOf(const TEnumNames<N> &Table, int Ordinal)
{
    return InRange<N>(Ordinal) ? Hooks::GetVar(QLatin1String(Table.Captions[std::size_t(Ordinal)]))
                               : QString();
}

// Text that is no number and numbers out of range both end as 0: with N = 3, "2" gives 2 and "7"
// gives 0.
template <std::size_t N> int NumberOf(const QString &Text)
{
    qint32 Number = 0;
    TIntegerTypeHelper::FromString(Number, Text, 0);
    return InRange<N>(Number) ? Number : 0;
}

} // namespace

QString TListStartTypeHelper::ToString(TListStartType Value)
{
    return NameOf(StartTypeNames, int(Value));
}

TListStartType TListStartTypeHelper::FromString(const QString &Text)
{
    return TListStartType(OrdinalOf(StartTypeNames, Text));
}

TListStartType TListStartTypeHelper::FromNumber(int Value)
{
    // The 5 must be kept equal to the size of StartTypeNames; a larger number from a file falls
    // back to the first value.
    return InRange<5>(Value) ? TListStartType(Value) : TListStartType::lstartAddPriority;
}

QString TListStartTypeHelper::ToCaption(TListStartType Value)
{
    return CaptionOf(StartTypeNames, int(Value));
}

QString TListStopTypeHelper::ToString(TListStopType Value)
{
    return NameOf(StopTypeNames, int(Value));
}

TListStopType TListStopTypeHelper::FromString(const QString &Text)
{
    // A second stored name for the detector stop. It has to be caught before the table, which does
    // not hold it and would turn it into "AfterCurrent".
    if (Text == u"Checker")
        return TListStopType::lstopDetector;
    return TListStopType(OrdinalOf(StopTypeNames, Text));
}

TListStopType TListStopTypeHelper::FromNumber(int Value)
{
    // The 4 must match StopTypeNames in the same way.
    return InRange<4>(Value) ? TListStopType(Value) : TListStopType::lstopAfterCurrent;
}

QString TListStopTypeHelper::ToCaption(TListStopType Value)
{
    return CaptionOf(StopTypeNames, int(Value));
}

QString TDetectorStopTypeHelper::ToString(TDetectorStopType Value)
{
    return NameOf(DetectorStopTypeNames, int(Value));
}

TDetectorStopType TDetectorStopTypeHelper::FromString(const QString &Text)
{
    return TDetectorStopType(OrdinalOf(DetectorStopTypeNames, Text));
}

QString TContentTypeHelper::ToString(TContentType Value)
{
    return NameOf(ContentTypeNames, int(Value));
}

TContentType TContentTypeHelper::FromString(const QString &Text)
{
    return TContentType(OrdinalOf(ContentTypeNames, Text));
}

// --- the header's keys -------------------------------------------------------------

namespace {

using THeader = TPlayListHeader;

// Ties a key of the file to a member of the header through a member pointer, so one lookup serves
// all fields of a type and a new field needs just a row.
template <class F> struct TField
{
    const char *Key;
    F THeader::*Field;
};

// Plain fields read by their typed readers; several are written in an order
// of their own below.
constexpr std::array<TField<bool>, 16> BoolFields{{
    {"AutoJingles", &THeader::IsAutoJingles},
    {"Reserve", &THeader::IsReserve},
    {"AutoStart", &THeader::AutoStart},
    {"StartSplitSameType", &THeader::StartSplitSameType},
    {"UseStopTime", &THeader::AutoStop},
    {"AutoDelete", &THeader::AutoDeleteStart},
    {"AutoDeleteStop", &THeader::AutoDeleteStop},
    {"DeleteBefore", &THeader::DeletePlayedFiles},
    {"DeleteAfter", &THeader::DeleteSameType},
    {"DeleteAfter_Lists", &THeader::DeleteSameType_Lists},
    {"DisableDelete", &THeader::DisableDelete},
    {"StartLastFileOnStop", &THeader::StartLastFileOnStop},
    {"PlayLockedFilesOnStop", &THeader::PlayLockedFilesOnStop},
    {"DeleteListFilesOnStop", &THeader::DeleteListFilesOnStop},
    {"RandomDelete", &THeader::RandomDelete},
    {"UsePreload", &THeader::UsePreload},
}};

constexpr std::array<TField<qint32>, 5> IntFields{{
    {"ReserveLevel", &THeader::ReserveLevel},
    {"FilesCount", &THeader::FilesCount},
    {"FileRepeatHours", &THeader::FileRepeatHours},
    {"RandomCount", &THeader::RandomCount},
    {"PreloadTime", &THeader::PreloadTime},
}};

// The keys differ from the member names, "FilesTime" being Duration and "DefaultTime" DurationMax.
// The key is what stands in the files, so a renamed member must not change it.
constexpr std::array<TField<TDateTime>, 3> TimeFields{{
    {"FilesTime", &THeader::Duration},
    {"DefaultTime", &THeader::DurationMax},
    {"RandomTime", &THeader::RandomTime},
}};

// The names of one detector's keys in one file version.
struct TDetectorKeys
{
    const char *Time;
    const char *Delay;
    const char *Wait;
    const char *Auto;
    // Only the beginning of the key: the number of the sample slot, 1 to 5, follows it in the
    // file.
    const char *Sample;
};

constexpr TDetectorKeys StartKeys{"DetectorStartTime", "DetectorStartDelay", "DetectorStartWait",
                                  "DetectorAutoStart", "DetectorStartSample"};
constexpr TDetectorKeys StopKeys{"DetectorStopTime", "DetectorStopDelay", "DetectorStopWait",
                                 "DetectorAutoStop", "DetectorStopSample"};
// The names version 1 uses for the same values. ReadDetector and WriteDetector work with either
// set, so the two versions differ in their keys alone.
constexpr TDetectorKeys StartKeys1{"ChkStartTime", "StartDelay", "StartWait", "AutoStartList",
                                   "StartSample"};
constexpr TDetectorKeys StopKeys1{"ChkStopTime", "StopDelay", "StopWait", "AutoStopList",
                                  "StopSample"};

// A note has no wait time and no samples. Its keys are the same in both versions.
struct TNoteKeys
{
    const char *Time;
    const char *Delay;
    const char *Auto;
};

constexpr TNoteKeys NoteStartKeys{"NoteStart", "NoteDelay", "NoteAutoStart"};
constexpr TNoteKeys NoteStopKeys{"NoteStop", "NoteStopDelay", "NoteAutoStop"};

bool Is(const QString &Key, const char *Name)
{
    return TStringTypeHelper::SameText(Key, QString::fromLatin1(Name));
}

// The pointer leads into a constant table and stays valid; null means that no row has this key.
template <class F> const TField<F> *FindField(const auto &Table, const QString &Key)
{
    for (const TField<F> &Entry : Table)
        if (Is(Key, Entry.Key))
            return &Entry;
    return nullptr;
}

// "Sample" + 1..5, a missing number counting as 1: the index 0..4; -1 for
// another number and for a key that is not the sample key at all (-2).
int SampleIndex(const QString &Key, const char *Name)
{
    const QLatin1String Prefix(Name);
    if (!TStringTypeHelper::StartsWith(Key, Prefix, true))
        return -2;
    // With the name "StartSample", the key "StartSample3" leaves "3" and gives index 2,
    // "StartSample" alone gives 0, and "StartSample6" gives -1.
    const QString Rest = Key.mid(Prefix.size());
    if (Rest.isEmpty())
        return 0;
    bool Ok = false;
    const int Number = Rest.toInt(&Ok);
    // The test for a leading digit refuses texts such as "+3", which toInt would accept.
    return Ok && Number >= 1 && Number <= 5 && Rest.at(0).isDigit() ? Number - 1 : -1;
}

// Returns whether the key belongs to this detector. A sample key with an unusable number stores
// nothing but still counts as handled (-1), so it is not passed on to later readers; a foreign key
// (-2) gives false.
bool ReadDetector(TDetectorEvent &Event, const TDetectorKeys &Keys, const QString &Key,
                  const QString &Value)
{
    if (Is(Key, Keys.Time))
        TIntegerTypeHelper::FromString(Event.TimeSec, Value, 0);
    else if (Is(Key, Keys.Delay))
        TIntegerTypeHelper::FromString(Event.DelaySec, Value, 0);
    else if (Is(Key, Keys.Wait))
        TDoubleTypeHelper::FromString(Event.WaitSec, Value, 0);
    else if (Is(Key, Keys.Auto))
        TBooleanTypeHelper::FromString(Event.Auto, Value);
    else if (const int Index = SampleIndex(Key, Keys.Sample); Index >= 0)
        TIntegerTypeHelper::FromString(Event.Samples[std::size_t(Index)], Value, 0);
    else
        return Index == -1;
    return true;
}

// False leaves the key to the next reader in the chain of TPlayListHeader::Read.
bool ReadNote(TNoteEvent &Event, const TNoteKeys &Keys, const QString &Key, const QString &Value)
{
    if (Is(Key, Keys.Time))
        TIntegerTypeHelper::FromString(Event.TimeSec, Value, 0);
    else if (Is(Key, Keys.Delay))
        TIntegerTypeHelper::FromString(Event.DelaySec, Value, 0);
    else if (Is(Key, Keys.Auto))
        TBooleanTypeHelper::FromString(Event.Auto, Value);
    else
        return false;
    return true;
}

// Reads the values stored as names, which fall back to their first value when unknown. The sort
// type is the exception: it is stored as a number from 0 to 2.
bool ReadEnumerations(THeader &H, const QString &Key, const QString &Value)
{
    if (Is(Key, "ListType"))
        H.PlayType = PlayTypeFromString(Value);
    else if (Is(Key, "StartType"))
        H.StartType = TListStartTypeHelper::FromString(Value);
    else if (Is(Key, "StopType"))
        H.StopType = TListStopTypeHelper::FromString(Value);
    else if (Is(Key, "FilesType"))
        H.ContentType = TContentTypeHelper::FromString(Value);
    else if (Is(Key, "DetectorStopType"))
        H.DetectorStopType = TDetectorStopTypeHelper::FromString(Value);
    else if (Is(Key, "SortType"))
        H.SortType = TSortType(NumberOf<3>(Value));
    else
        return false;
    return true;
}

bool ReadPlain(THeader &H, const QString &Key, const QString &Value)
{
    if (const auto *Entry = FindField<bool>(BoolFields, Key)) {
        // The arrow binds tighter than the member pointer operator, so the row yields the pointer
        // first and H is then accessed through it.
        TBooleanTypeHelper::FromString(H.*Entry->Field, Value);
    } else if (const auto *Int = FindField<qint32>(IntFields, Key)) {
        // A number that cannot be read keeps the field's cleared value.
        TIntegerTypeHelper::FromString(H.*Int->Field, Value, THeader().*Int->Field);
    } else if (const auto *Time = FindField<TDateTime>(TimeFields, Key)) {
        TDateTimeTypeHelper::FromTimeString(H.*Time->Field, Value, 0);
    } else if (Is(Key, "Description")) {
        H.Title = Value;
    } else if (Is(Key, "DefaultFadeID") || Is(Key, "FileDefType")) {
        // Both versions' keys are accepted. An empty value brings back the default of a new
        // header, which is also the value the writer leaves out.
        H.DefaultFadeID = Value.isEmpty() ? THeader().DefaultFadeID : Value;
    } else if (Is(Key, "FileRepeat")) {
        TBooleanTypeHelper::FromString01(H.FileRepeat, Value);
    } else if (Is(Key, "SortInfo")) {
        H.SortInfo = Value;
    } else {
        return false;
    }
    return true;
}

bool ReadVersion1(THeader &H, const QString &Key, const QString &Value)
{
    // Only a target for the number reader; the value used below is the one it returns.
    qint32 Number = 0;
    if (Is(Key, "StartMode")) {
        // A number outside the known range becomes the first start type, so "StartMode=9" is read
        // like "StartMode=0".
        H.StartType = TListStartTypeHelper::FromNumber(
            TIntegerTypeHelper::FromString(Number, Value, 0));
    } else if (Is(Key, "StopMode")) {
        H.StopType =
            TListStopTypeHelper::FromNumber(TIntegerTypeHelper::FromString(Number, Value, 0));
    } else if (Is(Key, "CheckerStopAfterLast")) {
        // Version 1 spreads the stop type over two flags. A flag read as false changes nothing,
        // otherwise it could undo what the other flag has set a line before.
        if (bool Set = false; TBooleanTypeHelper::FromString(Set, Value))
            H.DetectorStopType = TDetectorStopType::chkStopLastFile;
    } else if (Is(Key, "CheckerStopAfterLastLock")) {
        if (bool Set = false; TBooleanTypeHelper::FromString(Set, Value))
            H.DetectorStopType = TDetectorStopType::chkStopLastLockFile;
    } else {
        // Start keys are tried before stop keys; a key known to neither gives false, which is also
        // the final answer of Read.
        return ReadDetector(H.DetectorStart, StartKeys1, Key, Value) ||
               ReadDetector(H.DetectorStop, StopKeys1, Key, Value);
    }
    return true;
}

// --- writing -------------------------------------------------------------------------

void Line(QStringList &Lines, const char *Key, const QString &Value)
{
    Lines.append(QLatin1String(Key) + u'=' + Value);
}

void Flag(QStringList &Lines, const char *Key, bool Value)
{
    Line(Lines, Key, TBooleanTypeHelper::ToString(Value));
}

// Leaving out false values relies on a reader that starts from a cleared header, where the missing
// flag is already false.
void FlagIfSet(QStringList &Lines, const char *Key, bool Value)
{
    if (Value)
        Flag(Lines, Key, Value);
}

// Default has to be the value a cleared header holds, since a line left out is read back as that
// value.
void NumberIfSet(QStringList &Lines, const char *Key, qint32 Value, qint32 Default = 0)
{
    if (Value != Default)
        Line(Lines, Key, QString::number(Value));
}

void TimeIfSet(QStringList &Lines, const char *Key, TDateTime Value)
{
    if (Value != 0)
        Line(Lines, Key, TDateTimeTypeHelper::ToTimeString(Value));
}

void WriteDetector(QStringList &Lines, const TDetectorEvent &Event, const TDetectorKeys &Keys)
{
    NumberIfSet(Lines, Keys.Time, Event.TimeSec);
    NumberIfSet(Lines, Keys.Delay, Event.DelaySec);
    if (double Wait = Event.WaitSec; Wait != 0)
        TDoubleTypeHelper::WriteParam(Wait, Lines, QLatin1String(Keys.Wait));
    FlagIfSet(Lines, Keys.Auto, Event.Auto);
    // The number written is the slot and not a running count, because empty slots are left out.
    // With only Samples[2] set to 440, the single line is "DetectorStartSample3=440", which
    // SampleIndex turns back into 2.
    for (std::size_t I = 0; I < Event.Samples.size(); ++I)
        if (Event.Samples[I] != 0)
            Lines.append(QLatin1String(Keys.Sample) + QString::number(I + 1) + u'=' +
                         QString::number(Event.Samples[I]));
}

void WriteNote(QStringList &Lines, const TNoteEvent &Event, const TNoteKeys &Keys)
{
    NumberIfSet(Lines, Keys.Time, Event.TimeSec);
    NumberIfSet(Lines, Keys.Delay, Event.DelaySec);
    FlagIfSet(Lines, Keys.Auto, Event.Auto);
}

// Most of these lines are written even for false or zero, unlike those of WriteDeletion.
void WriteEvents(QStringList &Lines, const THeader &H, bool Version1)
{
    Line(Lines, "Description", H.Title);
    Line(Lines, "ListType", PlayTypeToString(H.PlayType));
    Flag(Lines, "AutoJingles", H.IsAutoJingles);
    Flag(Lines, "Reserve", H.IsReserve);
    Line(Lines, "ReserveLevel", QString::number(H.ReserveLevel));
    Flag(Lines, "AutoStart", H.AutoStart);
    H.Start.Write(Lines, QStringLiteral("Start"));
    // Version 1 stores the ordinal and the later version the name: for NowPriority the line is
    // "StartMode=1" or "StartType=NowPriority".
    if (Version1)
        Line(Lines, "StartMode", QString::number(int(H.StartType)));
    else
        Line(Lines, "StartType", TListStartTypeHelper::ToString(H.StartType));
    Flag(Lines, "UseStopTime", H.AutoStop);
    H.Stop.Write(Lines, QStringLiteral("Stop"));
    if (Version1)
        Line(Lines, "StopMode", QString::number(int(H.StopType)));
    else
        Line(Lines, "StopType", TListStopTypeHelper::ToString(H.StopType));
}

// The keys are the same in both versions, so no version is passed.
void WriteDeletion(QStringList &Lines, const THeader &H)
{
    FlagIfSet(Lines, "StartSplitSameType", H.StartSplitSameType);
    FlagIfSet(Lines, "DisableDelete", H.DisableDelete);
    FlagIfSet(Lines, "AutoDelete", H.AutoDeleteStart);
    FlagIfSet(Lines, "AutoDeleteStop", H.AutoDeleteStop);
    FlagIfSet(Lines, "DeleteBefore", H.DeletePlayedFiles);
    FlagIfSet(Lines, "DeleteAfter", H.DeleteSameType);
    FlagIfSet(Lines, "DeleteAfter_Lists", H.DeleteSameType_Lists);
    FlagIfSet(Lines, "StartLastFileOnStop", H.StartLastFileOnStop);
    FlagIfSet(Lines, "DeleteListFilesOnStop", H.DeleteListFilesOnStop);
    FlagIfSet(Lines, "PlayLockedFilesOnStop", H.PlayLockedFilesOnStop);
}

void WriteContent(QStringList &Lines, const THeader &H, bool Version1)
{
    NumberIfSet(Lines, "FilesCount", H.FilesCount);
    TimeIfSet(Lines, "FilesTime", H.Duration);
    Line(Lines, "FilesType", TContentTypeHelper::ToString(H.ContentType));
    TimeIfSet(Lines, "DefaultTime", H.DurationMax);
    // Compared with a new header, so the default is defined in one place and a changed default is
    // followed here and in ReadPlain alike.
    if (H.DefaultFadeID != THeader().DefaultFadeID)
        Line(Lines, Version1 ? "FileDefType" : "DefaultFadeID", H.DefaultFadeID);
    // Written as "1" and not through Flag, to suit the 0/1 reader that ReadPlain uses for this
    // key.
    if (H.FileRepeat)
        Line(Lines, "FileRepeat", QStringLiteral("1"));
    // The default is 24 hours, so 24 is left out while 0 must be written as "FileRepeatHours=0".
    NumberIfSet(Lines, "FileRepeatHours", H.FileRepeatHours, 24);
    // Stored as a number, as ReadEnumerations expects; sort type 0 is left out and comes back as
    // 0.
    NumberIfSet(Lines, "SortType", qint32(H.SortType));
    if (!H.SortInfo.isEmpty())
        Line(Lines, "SortInfo", H.SortInfo);
    NumberIfSet(Lines, "RandomCount", H.RandomCount);
    TimeIfSet(Lines, "RandomTime", H.RandomTime);
    // Written in both states: a reader takes a missing line for true, so a
    // false value left out would come back true.
    Flag(Lines, "RandomDelete", H.RandomDelete);
    FlagIfSet(Lines, "UsePreload", H.UsePreload);
    NumberIfSet(Lines, "PreloadTime", H.PreloadTime);
}

void WriteDetectors(QStringList &Lines, const THeader &H, bool Version1)
{
    if (!Version1) {
        WriteDetector(Lines, H.DetectorStart, StartKeys);
        // The delay type is the first value and stands for a missing line.
        if (H.DetectorStopType != TDetectorStopType::chkStopDelay)
            Line(Lines, "DetectorStopType", TDetectorStopTypeHelper::ToString(H.DetectorStopType));
        WriteDetector(Lines, H.DetectorStop, StopKeys);
        return;
    }
    WriteDetector(Lines, H.DetectorStart, StartKeys1);
    // The two flags test different values of one field, so at most one of these lines is written.
    FlagIfSet(Lines, "CheckerStopAfterLast",
              H.DetectorStopType == TDetectorStopType::chkStopLastFile);
    FlagIfSet(Lines, "CheckerStopAfterLastLock",
              H.DetectorStopType == TDetectorStopType::chkStopLastLockFile);
    WriteDetector(Lines, H.DetectorStop, StopKeys1);
}

} // namespace

// Takes one key and its value; the first reader that knows the key stores it, and false means
// nobody did. The order matters: "StartType" and "StopType" are taken before Start and Stop are
// asked with those same words as prefixes. Version 1 names come last, and as no version is passed,
// keys of both versions are understood in any file.
bool TPlayListHeader::Read(const QString &Key, const QString &Value)
{
    return ReadPlain(*this, Key, Value) || ReadEnumerations(*this, Key, Value) ||
           Start.Read(QStringLiteral("Start"), Key, Value) ||
           Stop.Read(QStringLiteral("Stop"), Key, Value) ||
           ReadDetector(DetectorStart, StartKeys, Key, Value) ||
           ReadDetector(DetectorStop, StopKeys, Key, Value) ||
           ReadNote(NoteStart, NoteStartKeys, Key, Value) ||
           ReadNote(NoteStop, NoteStopKeys, Key, Value) || AutoJingleSettings.Read(Key, Value) ||
           ReadVersion1(*this, Key, Value);
}

// The version changes keys and the form of some values; the order of the groups is the same for
// both.
void TPlayListHeader::Write(QStringList &Lines, TPlayListVersion Version) const
{
    const bool Version1 = Version == TPlayListVersion::plvVersion1;
    WriteEvents(Lines, *this, Version1);
    WriteDeletion(Lines, *this);
    WriteContent(Lines, *this, Version1);
    WriteDetectors(Lines, *this, Version1);
    WriteNote(Lines, NoteStart, NoteStartKeys);
    WriteNote(Lines, NoteStop, NoteStopKeys);
    // The jingle settings are written only for an auto jingle list, though Read accepts their keys
    // whatever the flag says.
    if (IsAutoJingles)
        AutoJingleSettings.Write(Lines);
}
