/*
 * Keeps the tags of one media file, in the formats its name allows, and presents them as one set
 * of values to the file, to key/value text and to reports. Making the tags can be put off:
 * CreateTagsLater notes just the file name, Read then queues the matching keys, and MakeTags
 * builds the tags and replays the queue. Looking through Tags() triggers this when keys are
 * waiting; code that needs the tags even without keys calls MakeTags first. FTags owns the tags,
 * while the Tag_ pointers are shortcuts into it. Saving and removing share one path, which edits a
 * copy of the file and puts it in place once.
 */
#include "tags/Class_TagData.h"

#include "audio/Class_Fade.h"
#include "core/FileRewrite.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Type_Functions.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <utility>

namespace {

using enum TTagType;

// The formats a file name allows, in priority order.
std::vector<TTagType> TagTypesFor(const QString &AFileName)
{
    // The pattern for all formats at once, used by ReportFields. The order in these lists becomes
    // the order of the tags, and GetStrValue lets the first filled one win.
    if (AFileName == QLatin1String("*.*"))
        return {tagID32, tagID31, tagAPE, tagWMA, tagOgg, tagFlac, tagDigiton};
    const QString Ext = TFileUtil::GetFileExt(AFileName).toLower();
    if (Ext == QLatin1String(".mp3") || Ext == QLatin1String(".wav"))
        return {tagID32, tagID31, tagAPE, tagDigiton};
    if (Ext == QLatin1String(".wma"))
        return {tagWMA};
    if (Ext == QLatin1String(".ogg"))
        return {tagOgg};
    if (Ext == QLatin1String(".flac"))
        return {tagFlac};
    if (Ext == QLatin1String(".ape"))
        return {tagAPE};
    // An unknown or empty extension allows no format; CreateTags(QString()) relies on this to
    // leave an empty set.
    return {};
}

// A new format needs a case here and in AddTag: AddTag uses the tag without a null test, so the
// nullptr below must not be reached for a listed format.
std::unique_ptr<TTag> MakeTag(TTagType Type)
{
    switch (Type) {
    case tagID31:
        return std::make_unique<TTagID31>();
    case tagID32:
        return std::make_unique<TTagID32>();
    case tagOgg:
        return std::make_unique<TTagOGG>();
    case tagWMA:
        return std::make_unique<TTagWMA>();
    case tagFlac:
        return std::make_unique<TTagFlac>();
    case tagAPE:
        return std::make_unique<TTagAPE>();
    case tagDigiton:
        return std::make_unique<TTagDigiton>();
    }
    return nullptr;
}

// The stored names of the formats and of the value kinds, made once.
const QString &FormatName(TTagType Type)
{
    // The enum value is the index, so the formats have to run from 0 to TagTypeCount - 1 without
    // gaps. ValueName depends on the same for the value kinds.
    static const std::array<QString, TagTypeCount> Names = [] {
        std::array<QString, TagTypeCount> Made;
        for (int I = 0; I < TagTypeCount; ++I)
            Made[size_t(I)] = TTagTypeHelper::ToString(static_cast<TTagType>(I));
        return Made;
    }();
    return Names[size_t(Type)];
}

const QString &ValueName(TTagValueType Type)
{
    static const std::array<QString, TagValueTypeCount> Names = [] {
        std::array<QString, TagValueTypeCount> Made;
        for (int I = 0; I < TagValueTypeCount; ++I)
            Made[size_t(I)] = TTagValueTypeHelper::ToString(static_cast<TTagValueType>(I));
        return Made;
    }();
    return Names[size_t(Type)];
}

const QLatin1StringView TagKeyHead("Tag_");

} // namespace

TTagData::TTagData() = default;

TTagData::~TTagData() = default;

// Even a const read may build tags when keys are queued. Tags put off without any key stay unmade,
// and the caller then sees an empty set.
const TTags &TTagData::Tags() const
{
    MakeLaterKeys();
    static const TTags None;
    return FTags ? *FTags : None;
}

// Creates the container on first use. Loops that just read go through std::as_const to reach the
// other overload and avoid that.
TTags &TTagData::Tags()
{
    MakeLaterKeys();
    if (!FTags) {
        FTags = std::make_unique<TTags>();
        FTags->Ini.Setup(QStringLiteral("Tags"), QStringLiteral("Tag_ID32"), false);
    }
    return *FTags;
}

// Hands the tag to FTags and notes its address in the shortcut for its format. With a second tag
// of the same format, the shortcut points to the later one.
TTag *TTagData::AddTag(std::unique_ptr<TTag> Tag)
{
    TTag *Added = Tags().Add(std::move(Tag), false, -1);
    TTag **Ref = nullptr;
    switch (Added->TagType()) {
    case TTagType::tagID31:
        Ref = &Tag_ID31;
        break;
    case TTagType::tagID32:
        Ref = &Tag_ID32;
        break;
    case TTagType::tagOgg:
        Ref = &Tag_OGG;
        break;
    case TTagType::tagWMA:
        Ref = &Tag_WMA;
        break;
    case TTagType::tagFlac:
        Ref = &Tag_Flac;
        break;
    case TTagType::tagAPE:
        Ref = &Tag_APE;
        break;
    case TTagType::tagDigiton:
        Ref = &Tag_Digiton;
        break;
    }
    if (Ref)
        *Ref = Added;
    return Added;
}

void TTagData::CreateTags(const QString &AFileName)
{
    FTagsLater = false;
    // AFileName must not be a reference to FLaterFileName, which is emptied here before the name
    // is used below.
    FLaterFileName.clear();
    if (FTags)
        FTags->Clear();
    FLaterKeys.clear();
    FLaterFormatsKnown = false;
    // The shortcuts go with the old tags. AddTag sets those of the formats made below; the others
    // stay null.
    Tag_ID31 = Tag_ID32 = Tag_OGG = Tag_WMA = Tag_Flac = Tag_APE = Tag_Digiton = nullptr;
    for (const TTagType Type : TagTypesFor(AFileName))
        AddTag(MakeTag(Type));
}

void TTagData::CreateTagsLater(const QString &AFileName)
{
    // Comes first because CreateTags resets the name and the flag set below.
    CreateTags(QString());
    FLaterFileName = AFileName;
    FTagsLater = true;
}

// Ends the put-off state; calling it again, or when nothing was put off, does nothing.
void TTagData::MakeTags()
{
    if (!FTagsLater)
        return;
    // CreateTags forgets the name and the keys it was given here.
    const QString FileName = std::move(FLaterFileName);
    const std::vector<TLaterKey> Keys = std::move(FLaterKeys);
    CreateTags(FileName);
    // Keys are replayed in the order they came, so with a duplicate the later text is read last.
    for (const TLaterKey &Key : Keys)
        for (TTag *Tag : std::as_const(*this).Tags())
            if (Tag->TagType() == Key.Format) {
                // The key's own spelling was not kept, as ReadLater compares without regard to
                // case. It is put together again from the tag's prefix and the stored value name.
                const QString Param =
                    Key.Value == TLaterKey::NoValue
                        ? Tag->TagPrefix()
                        : Tag->TagPrefix() + u'_' +
                              ValueName(static_cast<TTagValueType>(Key.Value));
                Tag->Read(Param, Key.Text);
                break;
            }
}

// Lets const getters see queued values. Because this changes the object behind a const call,
// simultaneous reads from two threads need a lock.
void TTagData::MakeLaterKeys() const
{
    if (!FLaterKeys.empty())
        const_cast<TTagData *>(this)->MakeTags();
}

// Queues a key without making a tag. True means the key was taken; false means none of the allowed
// formats knows it.
bool TTagData::ReadLater(const QString &Param, const QString &StrValue)
{
    if (!FLaterFormatsKnown) {
        FLaterFormats = 0;
        // One bit for each allowed format, at the position of its enum value: a .wma name sets
        // just the bit of tagWMA. The mask has 8 bits, so an enum value above 7 would be lost.
        for (const TTagType Type : TagTypesFor(FLaterFileName))
            FLaterFormats |= quint8(1U << unsigned(Type));
        FLaterFormatsKnown = true;
    }
    // As the tags' own readers would take it: "Tag_" + the format's name,
    // alone (the tag's own key) or followed by "_" and a value the format carries.
    const QStringView Rest = QStringView(Param).mid(TagKeyHead.size());
    for (int I = 0; I < TagTypeCount; ++I) {
        const auto Format = static_cast<TTagType>(I);
        const QString &Name = FormatName(Format);
        // Sizes are checked before the text, since the comparison expects two texts of equal
        // length.
        if (!(FLaterFormats & (1U << unsigned(I))) || Rest.size() < Name.size() ||
            !TStringTypeHelper::SameTextOfSameSize(Rest.left(Name.size()), Name))
            continue;
        if (Rest.size() == Name.size()) {
            FLaterKeys.push_back({Format, TLaterKey::NoValue, StrValue});
            return true;
        }
        // The search ends at the first format whose name fits. A format name that begins a longer
        // one would therefore hide the longer if it came first in the enum.
        if (Rest.at(Name.size()) != u'_')
            return false;
        const QStringView ValueText = Rest.mid(Name.size() + 1);
        const TTagValueTypes Carried = TTagTypeHelper::ValueTypes(Format);
        for (int V = 0; V < TagValueTypeCount; ++V) {
            const auto Value = static_cast<TTagValueType>(V);
            // A value this format does not carry is refused, as the tag itself would do.
            if (Carried.Contains(Value) && TStringTypeHelper::SameText(ValueText, ValueName(Value))) {
                FLaterKeys.push_back({Format, qint8(V), StrValue});
                return true;
            }
        }
        return false;
    }
    return false;
}

// Answers from the queue alone, so asking does not make the tags. True means merely that a key of
// one of these kinds waits; its text is not examined.
bool TTagData::LaterKeysMayHoldFade() const
{
    return std::any_of(FLaterKeys.begin(), FLaterKeys.end(), [](const TLaterKey &Key) {
        const auto Value = static_cast<TTagValueType>(Key.Value);
        return Key.Value != TLaterKey::NoValue &&
               (Value == TTagValueType::tvFade || Value == TTagValueType::tvCopyright ||
                Value == TTagValueType::tvComment);
    });
}

void TTagData::LoadFromFile(const QString &AFileName, bool ForceReload)
{
    if (TFileUtil::GetSize(AFileName) <= 0 || (IsLoaded && !ForceReload))
        return;
    // Set before reading, so a file that fails is not tried again until Clear or ForceReload.
    IsLoaded = true;
    try {
        CreateTags(AFileName);
    } catch (...) {
        return;
    }
    try {
        Tags().LoadFromFile(AFileName);
    } catch (...) {
        // The tags read so far keep their values.
    }
    // Also runs after a failed read, using what was loaded by then; it is skipped if the tags
    // could not be created.
    DecodeFade();
}

void TTagData::SaveToFile(const QString &AFileName, bool PreserveFileTimeStamp)
{
    SaveOrRemove(AFileName, false, PreserveFileTimeStamp);
}

void TTagData::RemoveFromFile(const QString &AFileName, bool PreserveFileTimeStamp)
{
    SaveOrRemove(AFileName, true, PreserveFileTimeStamp);
}

void TTagData::SaveOrRemove(const QString &AFileName, bool RemoveAll, bool PreserveFileTimeStamp)
{
    if (!TFileUtil::FileExists(AFileName))
        return;
    // Needed even with no keys queued: Tags() would then leave the list empty and RemoveFromFile
    // would find nothing to remove.
    MakeTags();
    std::vector<TTag *> Writable;
    for (TTag *Tag : std::as_const(*this).Tags())
        if (Tag->IsWritable(AFileName))
            Writable.push_back(Tag);
    if (Writable.empty())
        return;
    // Every tag goes into one copy of the file, which replaces it once: a
    // kill leaves the file as it was or with all its new tags. Linux keeps no
    // creation time a program could set: last-write and last-access stay.
    QString Reason;
    // Filled by the callback, so the handler below knows which name to replace in a message. It
    // stays empty if the failure comes before the writing starts.
    QString CopyName;
    const auto WriteTags = [&](const QString &Copy) {
        CopyName = Copy;
        for (TTag *Tag : Writable) {
            // Saving also removes: a writable tag whose TagExists is false is taken out of the
            // copy.
            if (RemoveAll || !Tag->TagExists)
                Tag->RemoveFromFile(Copy);
            else
                Tag->SaveToFile(Copy);
        }
    };
    bool Done = false;
    try {
        Done = filerewrite::EditCopy(AFileName, PreserveFileTimeStamp, WriteTags, Reason);
    } catch (Exception &Error) {
        // The writers name the file they were given: the user knows it by its own name.
        if (!CopyName.isEmpty())
            Error.SetMessage(QString(Error.Message()).replace(CopyName, AFileName));
        // Rethrows the caught object itself, so the changed message travels with it. A failure
        // reported by a false result is turned into an exception below instead.
        throw;
    }
    if (!Done)
        throw Exception(Hooks::GetVarFormat(QStringLiteral("CantWriteFile"), {AFileName, Reason}));
}

// The first non-empty text in priority order wins. If an .mp3 has no title in tagID32 but "Song"
// in tagID31, the result is "Song"; artist and title can thus come from different tags.
QString TTagData::GetStrValue(TTagValueType ValueType) const
{
    for (TTag *Tag : Tags()) {
        QString Text = Tag->GetStrValue(ValueType);
        if (!Text.isEmpty())
            return Text;
    }
    return QString();
}

void TTagData::SetStrValue(TTagValueType ValueType, const QString &StrValue)
{
    MakeTags();
    for (TTag *Tag : std::as_const(*this).Tags()) {
        if (!Tag->HasValue(ValueType))
            continue;
        Tag->SetStrValue(ValueType, StrValue);
        // Reads the value back, so a text the tag did not keep does not count. Emptying a value
        // neither marks the tag as existing nor takes the mark away.
        if (!Tag->GetStrValue(ValueType).isEmpty())
            Tag->TagExists = true;
    }
}

QString TTagData::GetArtistTitle() const
{
    const QString Artist = GetStrValue(TTagValueType::tvArtist);
    const QString Title = GetStrValue(TTagValueType::tvTitle);
    if (Artist.isEmpty())
        return Title;
    if (Title.isEmpty())
        return Artist;
    return Artist + QStringLiteral(" - ") + Title;
}

// Leaves the put-off flag and file name alone: such tags can still be made later, without the
// dropped keys.
void TTagData::Clear()
{
    IsLoaded = false;
    FLaterKeys.clear();
    if (FTags)
        FTags->CleanTags();
}

void TTagData::Assign(const TTagData &Data)
{
    // Assigning to itself would wipe the source, as CreateTags empties this object before the tags
    // are copied.
    if (&Data == this)
        return;
    AssignFade(Data);
    // A put-off source is copied as it stands, name and queue, so neither side has to make its
    // tags.
    if (Data.FTagsLater) {
        CreateTagsLater(Data.FLaterFileName);
        FLaterKeys = Data.FLaterKeys;
        FLaterFormats = Data.FLaterFormats;
        FLaterFormatsKnown = Data.FLaterFormatsKnown;
        return;
    }
    // Starts from an empty set that is no longer put off. The clones below give this object tags
    // of its own.
    CreateTags(QString());
    for (TTag *Tag : Data.Tags())
        AddTag(Tag->Clone());
}

bool TTagData::HasVisibleTags(const QString &FileName) const
{
    // A tag that may be written shows though it is empty.
    const_cast<TTagData *>(this)->MakeTags();
    for (TTag *Tag : Tags())
        if (Tag->IsVisible(FileName))
            return true;
    return false;
}

bool TTagData::HasWritableTags(const QString &FileName) const
{
    // Made explicitly because Tags() would leave put-off tags unmade when no key is queued.
    const_cast<TTagData *>(this)->MakeTags();
    for (TTag *Tag : Tags())
        if (Tag->IsWritable(FileName))
            return true;
    return false;
}

// Returns 0 without a tag, 1 with one, 2 with a tag and a fade. A fade without a tag still gives
// 0.
int TTagData::GetStateIndex() const
{
    if (!HasTag())
        return 0;
    return HasFade ? 2 : 1;
}

bool TTagData::Read(const QString &Param, const QString &StrValue)
{
    // Every tag's keys begin so; the many other keys of an item leave the
    // tags unmade.
    if (!QStringView(Param).startsWith(TagKeyHead, Qt::CaseInsensitive))
        return false;
    if (FTagsLater)
        return ReadLater(Param, StrValue);
    for (TTag *Tag : std::as_const(*this).Tags())
        if (Tag->Read(Param, StrValue))
            return true;
    return false;
}

void TTagData::Write(QStringList &SL)
{
    // Queued keys are turned into tags first and so get written; put-off tags without keys add
    // nothing.
    for (TTag *Tag : std::as_const(*this).Tags())
        Tag->Write(SL, false);
}

QString TTagData::ToString()
{
    MakeTags();
    return Tags().ToString();
}

namespace {

// The combined names, in the order report designers see them.
const QStringList &CombinedReportNames()
{
    static const QStringList Names{
        QStringLiteral("ExistsStr"), QStringLiteral("Exists"),   QStringLiteral("ArtistTitle"),
        QStringLiteral("Title"),     QStringLiteral("Artist"),   QStringLiteral("Album"),
        QStringLiteral("Year"),      QStringLiteral("Genre"),    QStringLiteral("Track"),
        QStringLiteral("Comment"),   QStringLiteral("Composer"), QStringLiteral("Encoder"),
        QStringLiteral("Publisher"), QStringLiteral("Lyricist"), QStringLiteral("Language"),
        QStringLiteral("Link"),      QStringLiteral("Copyright")};
    return Names;
}

} // namespace

void TTagData::ReportFields(QStringList &Fields, const QString &Prefix)
{
    TStringsTypeHelper::AddKeys(Fields, CombinedReportNames(), Prefix);
    // A temporary object holding all the formats, so the field list does not depend on the tags of
    // this one.
    TTagData All;
    All.CreateTags(QStringLiteral("*.*"));
    for (TTag *Tag : All.Tags())
        Tag->ReportFields(Fields, Prefix);
}

// VarName is a copy because the prefix is cut off it. Names are tried from general to special: the
// combined ones, then the value kinds, then the fields of single tags. False means the name is
// unknown.
bool TTagData::ReportValue(QString VarName, QVariant &Value, const QString &Prefix)
{
    if (!TStringTypeHelper::RemoveKeyPrefix(VarName, Prefix))
        return false;
    using TStringTypeHelper::SameText;
    if (SameText(VarName, u"Exists")) {
        Value = HasTag();
        return true;
    }
    if (SameText(VarName, u"ExistsStr")) {
        Value = TBooleanTypeHelper::ToCaption(HasTag());
        return true;
    }
    if (SameText(VarName, u"ArtistTitle")) {
        Value = GetArtistTitle();
        return true;
    }
    for (int I = 0; I < TagValueTypeCount; ++I) {
        const auto Type = static_cast<TTagValueType>(I);
        if (SameText(VarName, TTagValueTypeHelper::ToString(Type))) {
            // A known kind counts as answered even when its text is empty.
            Value = GetStrValue(Type);
            return true;
        }
    }
    // A variable of a tag the file may carry is known (empty) before the
    // tag is made.
    MakeTags();
    for (TTag *Tag : std::as_const(*this).Tags())
        if (Tag->ReportValue(VarName, Value, TTagTypeHelper::ToString(Tag->TagType())))
            return true;
    return false;
}
