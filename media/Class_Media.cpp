/*
 * Implements the playlist item: its descriptive fields, flags, file paths and times, read from and
 * written to key and value lines. Read passes a line along a chain of readers until one takes it,
 * and Write puts the parts out again in a fixed order. Tables of keys and member pointers drive
 * the flags and descriptive fields, so reading, writing and reporting share one list.
 * DataFile.Folder must be set before paths are read or written, because relative ones depend on
 * it. The settings pointer and the Basoran lookup are shared by the whole process and guarded by
 * an atomic and a mutex.
 */
#include "media/Class_Media.h"

#include "core/Extension_Functions.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Time_Functions.h"
#include "data/Class_KeyReaders.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The position in these tables is the ordinal of the enumeration, so names and enumerators must
// keep the same order. The empty name at 0 stands for "none".
const std::array<const char *, 4> OriginNames{"", "Card", "Jingle", "AddOn"};
const std::array<const char *, 7> MarkNames{"",     "Cycle", "CycleStart", "CycleStop",
                                            "Stop", "Break", "Lock"};

// The index of the first name equal to Text ignoring case; 0 when none is.
template <size_t N> int IndexOfName(const std::array<const char *, N> &Names, const QString &Text)
{
    // Empty text matches the empty name at 0, and unknown text falls through to 0 as well, so both
    // read as "none". "card" gives 1.
    for (size_t I = 0; I < N; ++I)
        if (TStringTypeHelper::SameText(Text, QString::fromLatin1(Names[I])))
            return int(I);
    return 0;
}

template <size_t N>
QString NameOf(const std::array<const char *, N> &Names, int Ordinal, const char *TypeName)
{
    // The sign is tested first, because a negative ordinal cast to size_t would become a huge
    // number. With the four origin names, ordinal 4 throws.
    if (Ordinal < 0 || size_t(Ordinal) >= N)
        throw Exception(
            QStringLiteral("No ToString for %1 = %2").arg(QLatin1String(TypeName)).arg(Ordinal));
    return QString::fromLatin1(Names[size_t(Ordinal)]);
}

void WriteTrue(bool Value, QStringList &SL, const QString &Key)
{
    // False leaves no line at all, so a reader has to start from false.
    if (Value)
        TBooleanTypeHelper::WriteParam(true, SL, Key);
}

// Just the pointer is kept: whoever sets it owns the settings and must keep them alive while
// others may load it. It is null until then.
std::atomic<const TCommonSettingsMedia *> CurrentSettings{nullptr};

std::mutex BasoranLock;
// The function object is built on first use, so a caller that runs during static initialisation
// still finds it ready. Hold BasoranLock while using the returned reference.
MediaHooks::TBasoranLookup &BasoranLookup()
{
    static MediaHooks::TBasoranLookup Lookup;
    return Lookup;
}

} // namespace

// --- enumerations --------------------------------------------------------------

namespace TMediaOriginHelper {
QString ToString(const TMediaOrigin &self)
{
    return NameOf(OriginNames, int(self), "TMediaOrigin");
}

TMediaOrigin FromString(TMediaOrigin &self, const QString &Text)
{
    return self = TMediaOrigin(IndexOfName(OriginNames, Text));
}
} // namespace TMediaOriginHelper

namespace TMediaMarkHelper {
QString ToString(const TMediaMark &self)
{
    return NameOf(MarkNames, int(self), "TMediaMark");
}

TMediaMark FromString(TMediaMark &self, const QString &Text)
{
    return self = TMediaMark(IndexOfName(MarkNames, Text));
}

int ImageIndex(const TMediaMark &self)
{
    // "None" has no image, hence -1; the other marks use their ordinal, so the mark named "Break"
    // gives 5.
    return self == TMediaMark::fmNone ? -1 : int(self);
}
} // namespace TMediaMarkHelper

// --- flags and descriptive fields ------------------------------------------------

namespace {
struct TFlagKey
{
    const char *Key;
    bool TMediaFlag::*Field;
};
// FlagEntry picks rows by index, so reordering them changes which keys TMedia::Read accepts.
const TFlagKey FlagKeys[] = {{"Selected", &TMediaFlag::IsSelected},
                             {"Focused", &TMediaFlag::IsFocused},
                             {"AutoJingle", &TMediaFlag::IsAutoJingle},
                             {"Reserve", &TMediaFlag::IsReserve}};
} // namespace

bool TMediaFlag::Read(const QString &Param, const QString &Value)
{
    for (const TFlagKey &Key : FlagKeys)
        if (TStringTypeHelper::SameText(Param, QString::fromLatin1(Key.Key))) {
            // A matching key counts as taken whatever the value says, so the caller looks no
            // further.
            TBooleanTypeHelper::FromString(this->*Key.Field, Value);
            return true;
        }
    return false;
}

void TMediaFlag::Write(QStringList &SL) const
{
    for (const TFlagKey &Key : FlagKeys)
        WriteTrue(this->*Key.Field, SL, QString::fromLatin1(Key.Key));
}

// TMedia::Read lists these rows one by one as InfoEntry(0) to InfoEntry(11). A new field needs a
// larger array size and another entry there, or it would be written but not read. Genre is stored
// under the key "Style".
const TMediaInfo::TField TMediaInfo::Fields[12] = {{"Album", &TMediaInfo::Album},
                                                   {"Artist", &TMediaInfo::Artist},
                                                   {"Composer", &TMediaInfo::Composer},
                                                   {"Copyright", &TMediaInfo::Copyright},
                                                   {"Style", &TMediaInfo::Genre},
                                                   {"Info", &TMediaInfo::Info},
                                                   {"Link", &TMediaInfo::Link},
                                                   {"Partition", &TMediaInfo::Partition},
                                                   {"Producer", &TMediaInfo::Producer},
                                                   {"Song", &TMediaInfo::Song},
                                                   {"TextAuthor", &TMediaInfo::TextAuthor},
                                                   {"Year", &TMediaInfo::Year}};

bool TMediaInfo::Read(const QString &Param, const QString &Value)
{
    for (const TField &Field : Fields)
        if (TStringTypeHelper::SameText(Param, QString::fromLatin1(Field.Key))) {
            this->*Field.Field = Value;
            return true;
        }
    return false;
}

void TMediaInfo::Write(QStringList &SL) const
{
    for (const TField &Field : Fields)
        TStringTypeHelper::WriteParam(this->*Field.Field, SL, QString::fromLatin1(Field.Key),
                                      QString());
}

void TMediaInfo::ReportFields(QStringList &ReportNames, const QString &Prefix) const
{
    for (const TField &Field : Fields)
        TStringsTypeHelper::AddKey(ReportNames, QString::fromLatin1(Field.Key), Prefix);
}

bool TMediaInfo::ReportValue(QString VarName, QVariant &Value, const QString &Prefix) const
{
    // VarName is a copy, so the prefix can be cut off it without touching the caller's text. When
    // false is returned, Value is unchanged.
    if (!TStringTypeHelper::RemoveKeyPrefix(VarName, Prefix))
        return false;
    for (const TField &Field : Fields)
        if (TStringTypeHelper::SameText(VarName, QString::fromLatin1(Field.Key))) {
            Value = this->*Field.Field;
            return true;
        }
    return false;
}

namespace {
// FillFromTag and WriteToTag both walk this table, which keeps the pairing of field and tag the
// same in both directions.
struct TTagField
{
    QString TMediaInfo::*Field;
    TTagValueType Tag;
};
// Info and Partition have no tag value.
const TTagField TagFields[] = {{&TMediaInfo::Album, TTagValueType::tvAlbum},
                               {&TMediaInfo::Artist, TTagValueType::tvArtist},
                               {&TMediaInfo::Composer, TTagValueType::tvComposer},
                               {&TMediaInfo::Copyright, TTagValueType::tvCopyright},
                               {&TMediaInfo::Genre, TTagValueType::tvGenre},
                               {&TMediaInfo::Link, TTagValueType::tvLink},
                               {&TMediaInfo::Producer, TTagValueType::tvProducer},
                               {&TMediaInfo::Song, TTagValueType::tvTitle},
                               {&TMediaInfo::TextAuthor, TTagValueType::tvLyricist},
                               {&TMediaInfo::Year, TTagValueType::tvYear}};
} // namespace

void TMediaInfo::FillFromTag(const TTagData &ATagData, bool EmptyOnly)
{
    if (!ATagData.HasTag())
        return;
    for (const TTagField &Field : TagFields) {
        QString &Target = this->*Field.Field;
        // With EmptyOnly a field that already has text keeps it. Without it, whatever the tag
        // returns replaces the field.
        if (!EmptyOnly || Target.isEmpty())
            Target = ATagData.GetStrValue(Field.Tag);
    }
}

QString TMediaInfo::GetArtistTitle() const
{
    // The separator appears only when both parts are there. With one part the result is that part
    // alone, and with none it is empty, which BuildTitle takes as the sign to fall back to a file
    // name.
    if (!Artist.isEmpty() && !Song.isEmpty())
        return Artist + QStringLiteral(" - ") + Song;
    return Artist.isEmpty() ? Song : Artist;
}

void TMediaInfo::WriteToTag(TTagData &ATagData) const
{
    // Empty fields are handed over too, not skipped.
    for (const TTagField &Field : TagFields)
        ATagData.SetStrValue(Field.Tag, this->*Field.Field);
}

// --- hooks ------------------------------------------------------------------

void SetMediaSettings(const TCommonSettingsMedia *Settings)
{
    CurrentSettings.store(Settings);
}

const TCommonSettingsMedia *MediaSettings()
{
    return CurrentSettings.load();
}

namespace MediaHooks {
void SetBasoranMedia(TBasoranLookup Lookup)
{
    const std::lock_guard Guard(BasoranLock);
    BasoranLookup() = std::move(Lookup);
}

bool GetBasoranMedia(const QString &FilePath, TMedia &Media)
{
    // The lookup is copied under the lock and called after its release. A slow lookup then blocks
    // nobody, and one that calls SetBasoranMedia itself does not deadlock on the non-recursive
    // mutex. If no lookup is set, the result is false.
    TBasoranLookup Lookup;
    {
        const std::lock_guard Guard(BasoranLock);
        Lookup = BasoranLookup();
    }
    return Lookup && Lookup(FilePath, Media);
}
} // namespace MediaHooks

// --- the item -----------------------------------------------------------------

TMedia::TMedia()
{
    Ini.Setup(QStringLiteral("[Files]"), QStringLiteral("Path"), false);
    // Called from a constructor, this runs TMedia's own Clear even when a derived object is being
    // built. It also sets the starting values that are not zero, such as MarkIndex -1 and
    // SpotsCount 1.
    Clear();
}

TMedia::~TMedia() = default;

const TCardInfo &TMedia::CardInfo() const
{
    // Items without a card record share this blank one, so reading card data allocates nothing. A
    // reference obtained here does not follow a record that the other overload creates later.
    static const TCardInfo None;
    return FCardInfo ? *FCardInfo : None;
}

TCardInfo &TMedia::CardInfo()
{
    // Asking through a non-const item creates the record, even if the caller just wants to look.
    // Use a const item for plain reading.
    if (!FCardInfo)
        FCardInfo = std::make_unique<TCardInfo>();
    return *FCardInfo;
}

TMedia &TMedia::Empty()
{
    // One object for the whole process, handed out as non-const: a change made through it would be
    // seen by every later caller.
    static TMedia Item;
    return Item;
}

void TMedia::SetDuration(TDateTime Value)
{
    FDuration = Value;
    // The mix duration belongs to the old length, so it is dropped with it. Code that must keep it
    // sets FDuration directly, as Assign does.
    FMixDuration = 0;
}

void TMedia::SetDurationMs(TDurationMs Value)
{
    SetDuration(TimeUtil().MSecToTime(Value));
}

void TMedia::SetFileName(const QString &Value)
{
    FFileName = Value;
    // InfoData holds the name as well, so change FFileName through this method to keep the two
    // alike.
    InfoData.SetFileName(Value);
}

QString TMedia::Title() const
{
    // A stored title wins. Otherwise one is built and kept in FEmptyTitle, apart from FTitle, so
    // that Write does not store a title that was merely derived.
    if (!FTitle.isEmpty())
        return FTitle;
    if (FEmptyTitle.isEmpty())
        BuildTitle(FEmptyTitle, false);
    return FEmptyTitle;
}

void TMedia::Clear()
{
    TBasicProp::Clear();
    PreloadId.clear();
    PreloadFileName.clear();
    ListTitle.clear();
    ListID.clear();
    // A cleared item is a blank one: neither its playlist's file nor a title
    // built from its former fields may outlive the clearing.
    ListFileName.clear();
    SetFileName(QString());
    TextFileName.clear();
    FPathBackslashes = FTextBackslashes = false;
    FTitle.clear();
    FEmptyTitle.clear();
    CDLabel.clear();
    Error.clear();
    Flag.Clear();
    MarkIndex = -1;
    PlayType = TPlayType::ptFile;
    ListStartTime = FileStartTime = FileInternalStartTime = FileStopTime = 0;
    LogStartTime = LogStopTime = 0;
    FLogDuration = 0;
    ZeroDuration();
    FixedDuration = false;
    Origin = TMediaOrigin::foNone;
    Mark = TMediaMark::fmNone;
    Info.Clear();
    InfoData.Clear();
    // Frees the record; the const CardInfo then answers with the shared blank one.
    FCardInfo.reset();
    Fade.Clear();
    TagData.Clear();
    BasoranID = 0;
    SpotsCount = 1;
}

void TMedia::Assign(const TBasicProp &Value)
{
    TBasicProp::Assign(Value);
    const auto *Source = dynamic_cast<const TMedia *>(&Value);
    if (!Source || Source == this)
        return;
    PreloadId = Source->PreloadId;
    // A text file handed over as the media file is the announcer's text. Its
    // extension must be one of the text kind's whole: a name that merely ends
    // in "." or in a part of one (".t") names no text file.
    if (TExtension::FileIn(Source->FFileName, TExtension::GetMask(TExtensionType::extText))) {
        // With a source whose FFileName is "news.txt", and txt among the text extensions, this
        // item ends with no media file and "news.txt" as TextFileName. The slash flag moves along
        // with the path, and the source's own TextFileName is not used.
        SetFileName(QString());
        TextFileName = Source->FFileName;
        FPathBackslashes = false;
        FTextBackslashes = Source->FPathBackslashes;
    } else {
        SetFileName(Source->FFileName);
        TextFileName = Source->TextFileName;
        FPathBackslashes = Source->FPathBackslashes;
        FTextBackslashes = Source->FTextBackslashes;
    }
    // Set directly rather than by SetDuration, because the source's mix duration is copied as
    // well, further down.
    FDuration = Source->FDuration;
    Flag = Source->Flag;
    Origin = Source->Origin;
    Error = Source->Error;
    PlayType = Source->PlayType;
    MarkIndex = Source->MarkIndex;
    PreloadFileName = Source->PreloadFileName;
    ListTitle = Source->ListTitle;
    ListID = Source->ListID;
    ListFileName = Source->ListFileName;
    ListStartTime = Source->ListStartTime;
    FileStartTime = Source->FileStartTime;
    FileInternalStartTime = Source->FileInternalStartTime;
    FileStopTime = Source->FileStopTime;
    LogStartTime = Source->LogStartTime;
    LogStopTime = Source->LogStopTime;
    FLogDuration = Source->FLogDuration;
    FMixDuration = Source->FMixDuration;
    FixedDuration = Source->FixedDuration;
    // Title() instead of FTitle: a title the source had merely derived becomes a stored one in the
    // copy, and will be written.
    FTitle = Source->Title();
    CDLabel = Source->CDLabel;
    Mark = Source->Mark;
    AssignFade(Source->Fade);
    TagData.Assign(Source->TagData);
    InfoData.Assign(Source->InfoData);
    Info = Source->Info;
    BasoranID = Source->BasoranID;
    SpotsCount = Source->SpotsCount;
    // The record is copied in depth, so the two items never share one. If the source has none, the
    // old record must go, or this item would keep card data of its former content.
    if (Source->FCardInfo)
        CardInfo() = *Source->FCardInfo;
    else
        FCardInfo.reset();
}

namespace {

// A drive-letter, server or URL text reads the same whatever folder the
// file being read is in.
bool IsStoredFullPath(const QString &Value)
{
    const auto Slash = [&Value](qsizetype At) {
        return Value.at(At) == u'/' || Value.at(At) == u'\\';
    };
    // The size test guards the look at the second character. A path with a single leading slash is
    // not counted here unless the helpers accept it, and then ReadPath works it out anew each
    // time.
    return (Value.size() >= 2 && Slash(0) && Slash(1)) || TFileUtil::IsDrivePath(Value) ||
           TFileUtil::IsURL(Value);
}

// The full paths of a play log recur from item to item (a station's
// library): a text read lately on this thread hands out the path made of it
// then, so the items of a year share a few thousand path texts instead of
// each making and keeping its own.
class TFullPathMemo
{
public:
    TFullPathMemo() : FSlots(Slots) {}

    // The returned reference is good until a later call refills the same slot, so the caller
    // should copy the result at once.
    template <class Make> const QString &Of(const QString &Stored, Make &&make)
    {
        // Each text has exactly one possible slot: hashes 904 and 5000 both lead to slot 904, as
        // 5000 - 4096 = 904. The later text replaces the earlier, which costs a rebuild but bounds
        // the memory.
        TSlot &Slot = FSlots[qHash(QStringView(Stored)) % Slots];
        // A null text marks a slot not used yet. The full comparison is what keeps two texts with
        // the same slot from getting each other's path.
        if (Slot.Stored.isNull() || !TStringTypeHelper::SameUnits(Slot.Stored, Stored)) {
            // A copy of its own: the stored text may be a buffer the reader reuses.
            Slot.Stored = QString(Stored.constData(), Stored.size());
            Slot.Path = make();
        }
        return Slot.Path;
    }

private:
    static constexpr size_t Slots = 4096;
    struct TSlot
    {
        QString Stored, Path;
    };
    std::vector<TSlot> FSlots;
};

} // namespace

QString TMedia::ReadPath(const QString &Value) const
{
    const auto Make = [&] {
        // Another program's "\" reads as "/" also where no folder resolves it.
        const QString Path = TFileUtil::IsURL(Value) ? Value : TFileUtil::NativePath(Value);
        return TFileUtil::GetFullPath_OrRelative(DataFile.Folder, Path);
    };
    // A relative text must not enter the memo: "a.mp3" means another file as soon as
    // DataFile.Folder changes, while the memo knows nothing of the folder.
    if (!IsStoredFullPath(Value))
        return Make();
    // One memo per thread, so it needs no lock. It lives as long as the thread and serves its
    // items in common.
    thread_local TFullPathMemo Memo;
    return Memo.Of(Value, Make);
}

QString TMedia::StoredPath(const QString &Path, bool Backslashes) const
{
    // An empty path stays empty instead of being turned into a path relative to the folder.
    if (Path.isEmpty())
        return Path;
    // Backslashes repeats the slash style the path was read with, and FWriteFullPath turns off the
    // shortening against the file's folder.
    return TFileUtil::StoredPathText(
        FWriteFullPath ? Path : TFileUtil::GetRelativePath_OrFull(DataFile.Folder, Path),
        Backslashes);
}

namespace {
using TMediaReaders = TKeyReaders<TMedia>;

// Entries made from the records' own key tables, so that each key is named once.
TMediaReaders::TEntry InfoEntry(int Index)
{
    // The entry captures the member pointer, not an item, so one static table can serve all items.
    // Index must lie within the table, as nothing checks it.
    const TMediaInfo::TField &Field = TMediaInfo::Fields[Index];
    return {Field.Key, [Member = Field.Field](TMedia &Self, const QString &Value) {
                Self.Info.*Member = Value;
                return true;
            }};
}

TMediaReaders::TEntry CardEntry(int Index)
{
    const TCardInfo::TField &Field = TCardInfo::Fields[Index];
    return {Field.Key, [Member = Field.Field](TMedia &Self, const QString &Value) {
                // The non-const CardInfo() creates the record when the first card key arrives, so
                // items without such lines carry none.
                Self.CardInfo().*Member = Value;
                return true;
            }};
}

TMediaReaders::TEntry FlagEntry(int Index)
{
    const TFlagKey &Key = FlagKeys[Index];
    return {Key.Key, [Member = Key.Field](TMedia &Self, const QString &Value) {
                // Writes into Flag directly, by the same key table that TMediaFlag::Read uses.
                TBooleanTypeHelper::FromString(Self.Flag.*Member, Value);
                return true;
            }};
}
} // namespace

bool TMedia::Read(const QString &AParam, const QString &AValue)
{
    using TReaders = TMediaReaders;
    namespace TDate = TDateTimeTypeHelper;
    // The keys of the item itself, in the order a ladder would ask them.
    static const TReaders Own{
        {"Path",
         [](TMedia &Self, const QString &Value) {
             // An empty value is refused rather than stored, so a file name set earlier stays.
             if (Value.isEmpty())
                 return false;
             Self.SetFileName(Self.ReadPath(Value));
             Self.FPathBackslashes = Value.contains(u'\\');
             // Most items read never need theirs (a year of play logs).
             Self.TagData.CreateTagsLater(Self.FFileName);
             return true;
         }},
        {"TxtFile",
         [](TMedia &Self, const QString &Value) {
             if (Value.isEmpty())
                 return false;
             Self.TextFileName = Self.ReadPath(Value);
             Self.FTextBackslashes = Value.contains(u'\\');
             return true;
         }},
        {"Selected",
         [](TMedia &Self, const QString &Value) {
             // This key fills the item's own Selected, not Flag.IsSelected. That is why the late
             // table starts at FlagEntry(1) and leaves out row 0.
             TBooleanTypeHelper::FromString(Self.Selected, Value);
             return true;
         }},
        {"Time",
         [](TMedia &Self, const QString &Value) {
             TDateTime Time = 0;
             // Goes through SetDuration, so a "Time" line also drops the mix duration.
             Self.SetDuration(TDate::FromTimeString(Time, Value, 0));
             return true;
         }},
        {"UseTime", &TMedia::FixedDuration, &TBooleanTypeHelper::FromString},
        {"Title", &TMedia::FTitle},
        {"CDLabel", &TMedia::CDLabel},
        {"Origin", &TMedia::Origin, &TMediaOriginHelper::FromString},
        {"Error", &TMedia::Error},
        {"Mode", &TMedia::Mark, &TMediaMarkHelper::FromString},
        {"BasoranID", &TMedia::BasoranID, &TIntegerTypeHelper::FromString, 0},
        {"StartTime",
         [](TMedia &Self, const QString &Value) {
             // One line serves two fields: LogStartTime is passed to be filled, and the result
             // becomes FileStartTime too. "StopTime" works the same way, and Write stores just the
             // log times.
             Self.FileStartTime = TDate::FromDateTimeString(Self.LogStartTime, Value, 0.0);
             return true;
         }},
        {"StopTime",
         [](TMedia &Self, const QString &Value) {
             Self.FileStopTime = TDate::FromDateTimeString(Self.LogStopTime, Value, 0.0);
             return true;
         }},
        {"PlayListName", &TMedia::ListTitle},
        {"PlayListFile",
         [](TMedia &Self, const QString &Value) {
             // Native inside, as every other path; written back in the form
             // the suite reads.
             Self.ListFileName = TFileUtil::IsURL(Value) ? Value : TFileUtil::NativePath(Value);
             return true;
         }},
        {"PlayListType",
         [](TMedia &Self, const QString &Value) {
             Self.PlayType = PlayTypeFromString(Value);
             return true;
         }},
        InfoEntry(0),
        InfoEntry(1),
        InfoEntry(2),
        InfoEntry(3),
        InfoEntry(4),
        InfoEntry(5),
        InfoEntry(6),
        InfoEntry(7),
        InfoEntry(8),
        InfoEntry(9),
        InfoEntry(10),
        InfoEntry(11),
    };
    // Asked after the fade, the tags and the technical information.
    static const TReaders Late{
        FlagEntry(1), FlagEntry(2), FlagEntry(3), CardEntry(0), CardEntry(1), CardEntry(2),
        CardEntry(3), CardEntry(4), CardEntry(5), CardEntry(6), CardEntry(7), CardEntry(8),
    };
    // The first reader to take the key ends the chain, so the order decides who gets a key that
    // two of them know. Moving a part changes where such a line lands. False means that none took
    // it. The static tables are built once, on the first call.
    return TBasicProp::Read(AParam, AValue) || Own.Read(*this, AParam, AValue) ||
           Fade.Read(AParam, AValue) || TagData.Read(AParam, AValue) ||
           InfoData.Read(AParam, AValue) || Late.Read(*this, AParam, AValue);
}

void TMedia::Write(QStringList &SL, bool AddSection)
{
    WriteVersion(SL, AddSection, 0);
}

// Version matters to the fade lines alone; the rest is written the same for each value.
void TMedia::WriteVersion(QStringList &SL, bool AddSection, int Version)
{
    namespace TText = TStringTypeHelper;
    TBasicProp::Write(SL, AddSection);
    TText::WriteParam(StoredPath(FFileName, FPathBackslashes), SL, QStringLiteral("Path"));
    TText::WriteParam(StoredPath(TextFileName, FTextBackslashes), SL, QStringLiteral("TxtFile"),
                      QString());
    Flag.Write(SL);
    // Stored twice when both are set, as the suite's other programs expect.
    WriteTrue(Selected, SL, QStringLiteral("Selected"));
    TText::WriteParam(FTitle, SL, QStringLiteral("Title"), QString());
    TDateTimeTypeHelper::WriteParamTime(FDuration, SL, QStringLiteral("Time"), 0);
    WriteTrue(FixedDuration, SL, QStringLiteral("UseTime"));
    TText::WriteParam(CDLabel, SL, QStringLiteral("CDLabel"), QString());
    TText::WriteParam(TMediaOriginHelper::ToString(Origin), SL, QStringLiteral("Origin"),
                      QString());
    // For a dead item this stores the "file not found" text. IsDead itself has no key, so after
    // reading back just the text in Error remains.
    TText::WriteParam(GetErrorText(), SL, QStringLiteral("Error"), QString());
    TText::WriteParam(TMediaMarkHelper::ToString(Mark), SL, QStringLiteral("Mode"), QString());
    TIntegerTypeHelper::WriteParam(BasoranID, SL, QStringLiteral("BasoranID"), 0);
    Info.Write(SL);
    // as_const picks the overload that does not allocate; a plain call here would give a card
    // record to each item written.
    std::as_const(*this).CardInfo().Write(SL);
    TDateTimeTypeHelper::WriteParamDateTime(LogStartTime, SL, QStringLiteral("StartTime"), 0);
    TDateTimeTypeHelper::WriteParamDateTime(LogStopTime, SL, QStringLiteral("StopTime"), 0);
    // Relies on the order of the enumeration: types before ptMusic get no line.
    if (PlayType >= TPlayType::ptMusic)
        WritePlayType(PlayType, SL, QStringLiteral("PlayListType"));
    TText::WriteParam(ListTitle, SL, QStringLiteral("PlayListName"), QString());
    // Unlike the media and text paths, this one is not made relative, and Read does not resolve it
    // either.
    TText::WriteParam(TFileUtil::StoredPathText(ListFileName), SL, QStringLiteral("PlayListFile"),
                      QString());
    // The false keeps the fade from opening a section of its own, so its lines stay within this
    // item's.
    Fade.WriteVersion(SL, false, Version);
    TagData.Write(SL);
    InfoData.Write(SL);
}

// --- titles and texts --------------------------------------------------------------

void TMedia::BuildTitle(QString &Target, bool EmptyOnly) const
{
    if (EmptyOnly && !Target.isEmpty())
        return;
    // Falls back step by step: artist and song, then the media file's name, then the text file's.
    // With no artist or song and the file "C:/a/Intro.mp3" the title is "Intro". If nothing is
    // found, Target ends up empty.
    Target = Info.GetArtistTitle();
    if (Target.isEmpty())
        Target = TFileUtil::GetFileNameNoExt(FFileName);
    if (Target.isEmpty())
        Target = TFileUtil::GetFileNameNoExt(TextFileName);
}

void TMedia::UpdateTitle(bool EmptyOnly)
{
    // Fills the stored title, which Write then saves. With EmptyOnly false a title typed earlier
    // is replaced.
    BuildTitle(FTitle, EmptyOnly);
}

void TMedia::SplitArtistSong(const QString &ATitle, QString &Artist, QString &Song)
{
    // The outputs are cleared first, so ATitle must not be the same string object as either of
    // them.
    Artist.clear();
    Song.clear();
    if (!ATitle.contains(u'-')) {
        Song = ATitle;
        return;
    }
    // The spaced hyphen is preferred so that hyphenated names survive: "A-ha - Take On Me" has " -
    // " at 4, giving "A-ha" and, from 4 + 3 = 7, "Take On Me". Without one the first bare hyphen
    // splits: "Intro-Mix" gives "Intro" and "Mix".
    const qsizetype Spaced = ATitle.indexOf(QStringLiteral(" - "));
    const qsizetype At = Spaced >= 0 ? Spaced : ATitle.indexOf(u'-');
    const qsizetype Skip = Spaced >= 0 ? 3 : 1;
    Artist = ATitle.left(At).trimmed();
    Song = ATitle.mid(At + Skip).trimmed();
}

QString TMedia::GetArtist() const
{
    if (!Info.Artist.isEmpty())
        return Info.Artist;
    QString Artist, Song;
    // With no artist field the title is split instead. A title without a hyphen counts wholly as
    // the song, so the artist is then empty.
    SplitArtistSong(Title(), Artist, Song);
    return Artist;
}

QString TMedia::GetSong() const
{
    if (!Info.Song.isEmpty())
        return Info.Song;
    QString Artist, Song;
    SplitArtistSong(Title(), Artist, Song);
    return Song;
}

QString TMedia::GetErrorText() const
{
    // A dead file outranks other errors, so the text in Error is hidden while IsDead is set.
    return Flag.IsDead ? Hooks::GetVar(QStringLiteral("Error.FileNotFound")) : Error;
}

void TMedia::ClearError()
{
    // Both must go: with IsDead left on, GetErrorText would still report a missing file.
    Error.clear();
    Flag.IsDead = false;
}

QString TMedia::ProcessName() const
{
    return TStringTypeHelper::Shorten(FFileName, 64);
}

// --- files -------------------------------------------------------------------------

QString TMedia::LocalPath(const QString &Path)
{
    // The search that ignores case is the last resort, for a path whose letter case differs from
    // the file on disk. An exact match is returned unchanged.
    if (Path.isEmpty() || TFileUtil::IsURL(Path) || TFileUtil::FileExists(Path))
        return Path;
    return TFileUtil::FindPathIgnoreCase(Path);
}

bool TMedia::MediaExists() const
{
    const auto Exists = [](const QString &Path) {
        return !Path.isEmpty() && TFileUtil::FileExistsOrURL(LocalPath(Path));
    };
    // Either file is enough, so an item that has just an announcer's text still counts as present.
    return Exists(FFileName) || Exists(TextFileName);
}

bool TMedia::TextFileExists() const
{
    return !TextFileName.isEmpty() && TFileUtil::FileExists(LocalPath(TextFileName));
}

bool TMedia::PlayListExists() const
{
    // The list's path is tested as it was read, without reference to DataFile.Folder.
    return !ListFileName.isEmpty() && TFileUtil::FileExists(LocalPath(ListFileName));
}
