// The format-independent half of a tag: values, stored keys, report
// variables, and the list of a file's tags.
#include "tags/Class_TagDataTags.h"

#include "core/Type_Functions.h"

#include <QFileInfo>

#include <array>
#include <atomic>

namespace {
// Counts the tags alive at the moment. It is atomic because tags may be made and destroyed in
// several threads.
std::atomic<int> TagInstances{0};
} // namespace

TTag::TTag()
{
    ++TagInstances;
    // A starting format gives FTagType and the stored-key prefix a defined value; the constructors
    // of the formats then set their own through SetupFormat.
    SetTagType(TTagType::tagID31);
}

TTag::~TTag()
{
    DisconnectEditors();
    --TagInstances;
}

int TTag::Instances()
{
    return TagInstances.load();
}

void TTag::DisconnectEditors()
{
    // The tab may outlive the tag: its check box must not call back into it.
    if (QObject *Check = CheckBox())
        QObject::disconnect(Check, nullptr, Check, nullptr);
}

void TTag::SetupFormat(TTagType ATagType, bool AReadOnly)
{
    SetTagType(ATagType);
    ReadOnly = AReadOnly;
    // The value kinds added here are the ones Read and ReportValue go through, so a key for a kind
    // the format does not carry is not accepted.
    TagValues.AddTypes(TTagTypeHelper::ValueTypes(ATagType));
}

void TTag::SetTagType(TTagType ATagType)
{
    // The type must be set before the next line, since TagPrefix builds its answer from FTagType.
    FTagType = ATagType;
    Ini.Setup(TTagTypeHelper::ToString(ATagType), TagPrefix(), false);
}

QString TTag::TagPrefix() const
{
    // Built once: every stored key of every item is held against them.
    static const std::array<QString, TagTypeCount> Prefixes = [] {
        // The loop turns numbers into formats, so the formats must be numbered from 0 to
        // TagTypeCount - 1 without gaps. FTagType is used as the index in the same way.
        std::array<QString, TagTypeCount> Result;
        for (int I = 0; I < TagTypeCount; ++I)
            Result[size_t(I)] =
                QStringLiteral("Tag_") + TTagTypeHelper::ToString(static_cast<TTagType>(I));
        return Result;
    }();
    return Prefixes[size_t(FTagType)];
}

void TTag::SetStrValue(TTagValueType ValueType, const QString &StrValue)
{
    // TagExists is not touched: loading sets it from the result of LoadTag, and stored keys set it
    // through a key of its own.
    TagValues.SetText(ValueType, StrValue);
}

bool TTag::IsVisible(const QString &FileName) const
{
    // A tag that does not exist is still shown when the file could take one, so that it can be
    // filled in.
    return TagExists || IsWritable(FileName);
}

void TTag::Assign(const TBasicProp &AValue)
{
    TBasicProp::Assign(AValue);
    // Another kind of property gives just its basic part; the tag's own fields are copied from a
    // tag alone.
    const auto *Source = dynamic_cast<const TTag *>(&AValue);
    if (!Source)
        return;
    ReadOnly = Source->ReadOnly;
    TagExists = Source->TagExists;
    // This goes through SetTagType so that Ini gets the name and prefix of the new format too.
    SetTagType(Source->FTagType);
    TagValues.AssignCopy(Source->TagValues);
}

void TTag::Clear()
{
    TBasicProp::Clear();
    TagExists = false;
    TagValues.CleanValues();
}

bool TTag::Read(const QString &AParam, const QString &AValue)
{
    const QString Prefix = TagPrefix();
    // The length is tested first because the comparison expects two texts of the same size.
    if (AParam.size() < Prefix.size() ||
        !TStringTypeHelper::SameTextOfSameSize(QStringView(AParam).left(Prefix.size()), Prefix))
        return false;
    if (AParam.size() == Prefix.size()) {
        // The bare prefix is the key of the tag itself. "True" in any case means it exists, any
        // other text that it does not.
        TagExists = TStringTypeHelper::SameText(AValue, u"True");
        return true;
    }
    // The underscore ends the format name. Without this test a format whose name merely begins
    // with this one would lose its keys to this tag.
    if (AParam.at(Prefix.size()) != u'_')
        return false;
    const QStringView Name = QStringView(AParam).mid(Prefix.size() + 1);
    for (int I = 0; I < TagValues.Count(); ++I) {
        const TTagValueType Type = TagValues.TypeAt(I);
        if (TStringTypeHelper::SameText(Name, TTagValueTypeHelper::ToString(Type))) {
            TagValues.SetText(Type, AValue);
            return true;
        }
    }
    return false;
}

void TTag::Write(QStringList &AStrings, bool AddSection)
{
    Q_UNUSED(AddSection);
    // A tag that does not exist leaves no keys, even if it holds values. Empty values are left out
    // as well, so reading the keys back into a cleared tag gives the same state.
    if (!TagExists)
        return;
    const QString Prefix = TagPrefix();
    TBooleanTypeHelper::WriteParam(TagExists, AStrings, Prefix, false);
    for (int I = 0; I < TagValueTypeCount; ++I) {
        const auto Type = static_cast<TTagValueType>(I);
        const QString Text = TagValues.Text(Type);
        if (!Text.isEmpty())
            TStringTypeHelper::WriteParam(Text, AStrings,
                                          Prefix + u'_' + TTagValueTypeHelper::ToString(Type));
    }
}

void TTag::ReportFields(QStringList &Fields, const QString &Prefix) const
{
    const QString Head = TStringTypeHelper::JoinKey(Prefix, TTagTypeHelper::ToString(FTagType));
    for (int I = 0; I < TagValueTypeCount; ++I) {
        const auto Type = static_cast<TTagValueType>(I);
        if (TagValues.Has(Type))
            Fields.append(Head + TTagValueTypeHelper::ToString(Type));
    }
}

bool TTag::ReportValue(QString VarName, QVariant &Value, const QString &Prefix)
{
    // VarName is a copy, and RemovePrefix cuts the prefix off it. That is why the base class is
    // then asked with an empty prefix.
    if (!RemovePrefix(VarName, Prefix))
        return false;
    // The base class answers first, so a name it knows hides a value of the same name here.
    if (TBasicProp::ReportValue(VarName, Value, QString()))
        return true;
    if (SameName(VarName, QStringLiteral("Exists"))) {
        Value = TagExists;
        return true;
    }
    for (int I = 0; I < TagValues.Count(); ++I) {
        const TTagValueType Type = TagValues.TypeAt(I);
        if (SameName(VarName, TTagValueTypeHelper::ToString(Type))) {
            Value = TagValues.Text(Type);
            return true;
        }
    }
    return false;
}

bool TTag::LoadFromFile(const QString &AFileName)
{
    Clear();
    try {
        // LoadTag may have set some values before it fails or returns false. These are emptied
        // below, so a tag that does not exist never shows half-read values.
        TagExists = LoadTag(AFileName);
    } catch (...) {
        // A file that cannot be read simply shows no tag of this format.
        Clear();
    }
    if (!TagExists)
        TagValues.CleanValues();
    return TagExists;
}

bool TTag::LoadTag(const QString &AFileName)
{
    Q_UNUSED(AFileName);
    return false;
}

void TTag::SaveToFile(const QString &AFileName)
{
    // Formats that cannot be written keep this empty default, so saving them does nothing and
    // raises no error.
    Q_UNUSED(AFileName);
}

std::unique_ptr<TTag> TTag::Clone() const
{
    std::unique_ptr<TBasicProp> Copy = TBasicProp::Clone();
    // The cast relies on the base Clone making an object of the same class as this one. Ownership
    // passes from one pointer to the other without a second copy.
    return std::unique_ptr<TTag>(static_cast<TTag *>(Copy.release()));
}

bool TTag::IsWritable(const QString &FileName) const
{
    // A format without an extension is not writable for any file name.
    const QString Ext = WritableExt();
    if (Ext.isEmpty())
        return false;
    // Just the last part of the path counts, so a folder name that ends in the extension does not
    // make its files writable.
    const QString Suffix = QFileInfo(FileName).fileName();
    return Suffix.endsWith(Ext, Qt::CaseInsensitive);
}

void TTag::RemoveFromFile(const QString &AFileName)
{
    Q_UNUSED(AFileName);
}

// --- TTags -------------------------------------------------------------------

void TTags::CleanTags()
{
    for (TTag *Tag : *this)
        Tag->Clear();
}

bool TTags::HasValid() const
{
    for (TTag *Tag : *this)
        if (Tag->TagExists)
            return true;
    return false;
}

bool TTags::HasWrite() const
{
    for (TTag *Tag : *this)
        if (Tag->TagExists && !Tag->ReadOnly)
            return true;
    return false;
}

bool TTags::LoadFromFile(const QString &AFileName)
{
    // TTag::LoadFromFile catches its own errors, so one unreadable format does not keep the others
    // from loading. The result says nothing about whether a tag was found.
    for (TTag *Tag : *this)
        Tag->LoadFromFile(AFileName);
    return true;
}
