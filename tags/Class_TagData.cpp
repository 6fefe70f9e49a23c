#include "tags/Class_TagData.h"

#include "audio/Class_Fade.h"
#include "core/FileRewrite.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Type_Functions.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <utility>

namespace {

using TTagMaker = std::function<std::unique_ptr<TTag>()>;

template <class T> TTagMaker Maker()
{
    return [] { return std::make_unique<T>(); };
}

// The formats a file name allows, in priority order.
std::vector<TTagMaker> TagMakersFor(const QString &AFileName)
{
    if (AFileName == QLatin1String("*.*"))
        return {Maker<TTagID32>(), Maker<TTagID31>(), Maker<TTagAPE>(),    Maker<TTagWMA>(),
                Maker<TTagOGG>(),  Maker<TTagFlac>(), Maker<TTagDigiton>()};
    const QString Ext = TFileUtil::GetFileExt(AFileName).toLower();
    if (Ext == QLatin1String(".mp3") || Ext == QLatin1String(".wav"))
        return {Maker<TTagID32>(), Maker<TTagID31>(), Maker<TTagAPE>(), Maker<TTagDigiton>()};
    if (Ext == QLatin1String(".wma"))
        return {Maker<TTagWMA>()};
    if (Ext == QLatin1String(".ogg"))
        return {Maker<TTagOGG>()};
    if (Ext == QLatin1String(".flac"))
        return {Maker<TTagFlac>()};
    if (Ext == QLatin1String(".ape"))
        return {Maker<TTagAPE>()};
    return {};
}

} // namespace

TTagData::TTagData() = default;

TTagData::~TTagData() = default;

const TTags &TTagData::Tags() const
{
    static const TTags None;
    return FTags ? *FTags : None;
}

TTags &TTagData::Tags()
{
    if (!FTags) {
        FTags = std::make_unique<TTags>();
        FTags->Ini.Setup(QStringLiteral("Tags"), QStringLiteral("Tag_ID32"), false);
    }
    return *FTags;
}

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
    FLaterFileName.clear();
    if (FTags)
        FTags->Clear();
    Tag_ID31 = Tag_ID32 = Tag_OGG = Tag_WMA = Tag_Flac = Tag_APE = Tag_Digiton = nullptr;
    for (const TTagMaker &Make : TagMakersFor(AFileName))
        AddTag(Make());
}

void TTagData::CreateTagsLater(const QString &AFileName)
{
    CreateTags(QString());
    FLaterFileName = AFileName;
    FTagsLater = true;
}

void TTagData::MakeTags()
{
    if (!FTagsLater)
        return;
    // CreateTags forgets the name it was given here.
    const QString FileName = std::move(FLaterFileName);
    CreateTags(FileName);
}

void TTagData::LoadFromFile(const QString &AFileName, bool ForceReload)
{
    if (TFileUtil::GetSize(AFileName) <= 0 || (IsLoaded && !ForceReload))
        return;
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
    QString CopyName;
    const auto WriteTags = [&](const QString &Copy) {
        CopyName = Copy;
        for (TTag *Tag : Writable) {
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
        throw;
    }
    if (!Done)
        throw Exception(Hooks::GetVarFormat(QStringLiteral("CantWriteFile"), {AFileName, Reason}));
}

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

void TTagData::Clear()
{
    IsLoaded = false;
    if (FTags)
        FTags->CleanTags();
}

void TTagData::Assign(const TTagData &Data)
{
    if (&Data == this)
        return;
    AssignFade(Data);
    if (Data.FTagsLater) {
        CreateTagsLater(Data.FLaterFileName);
        return;
    }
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
    const_cast<TTagData *>(this)->MakeTags();
    for (TTag *Tag : Tags())
        if (Tag->IsWritable(FileName))
            return true;
    return false;
}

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
    if (!QStringView(Param).startsWith(u"Tag_", Qt::CaseInsensitive))
        return false;
    MakeTags();
    for (TTag *Tag : std::as_const(*this).Tags())
        if (Tag->Read(Param, StrValue))
            return true;
    return false;
}

void TTagData::Write(QStringList &SL)
{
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
    TTagData All;
    All.CreateTags(QStringLiteral("*.*"));
    for (TTag *Tag : All.Tags())
        Tag->ReportFields(Fields, Prefix);
}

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
