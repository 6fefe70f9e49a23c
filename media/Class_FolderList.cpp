/*
 * Holds one folder entry, stored as lines of a [Folders] section, and lists of such entries. Read
 * takes one key and value at a time and offers them to the base class first; Write emits the same
 * keys and hands the helpers the default of each option. The path is resolved against
 * DataFile.Folder on reading and made relative to it on writing, so that folder must be set before
 * either runs. Clear, Assign, Read and Write must stay in step when a field is added.
 */
#include "media/Class_FolderList.h"

#include "core/File_Functions.h"
#include "data/Class_BasicIDPropList.h"

namespace {

const QString DefaultFadeID = QStringLiteral("Default");
constexpr qint32 DefaultCheckHours = 24;

const QString KeyPath = QStringLiteral("FolderPath");
const QString KeyRecurse = QStringLiteral("FolderRecurse");
const QString KeyCount = QStringLiteral("FolderCount");
const QString KeyCheckLog = QStringLiteral("FolderCheckLog");
const QString KeyCheckLists = QStringLiteral("FolderCheckLists");
const QString KeyCheckHours = QStringLiteral("FolderCheckHours");
const QString KeyMaxFiles = QStringLiteral("FolderMaxFiles");
const QString KeyCyclic = QStringLiteral("FolderCyclic");
const QString KeyFadeType = QStringLiteral("FolderFadeType");

void WriteTrue(bool Value, QStringList &SL, const QString &Key)
{
    TBooleanTypeHelper::WriteParam(Value, SL, Key, false);
}

} // namespace

TFolderList::TFolderList()
{
    Ini.Setup(QStringLiteral("[Folders]"), KeyPath, false);
}

void TFolderList::Clear()
{
    TBasicProp::Clear();
    CheckHours = DefaultCheckHours;
    CheckLists = false;
    CheckLog = false;
    Cyclic = false;
    FadeID = DefaultFadeID;
    FilesCount = 0;
    MaxFiles = 0;
    Path.clear();
    // Goes with Path: a blank entry has no stored form to repeat.
    FBackslashes = false;
    Recurse = false;
}

void TFolderList::Assign(const TBasicProp &Value)
{
    TBasicProp::Assign(Value);
    // A value of another class gives just what the base class copies, and assigning an entry to
    // itself ends here too.
    const auto *Other = dynamic_cast<const TFolderList *>(&Value);
    if (!Other || Other == this)
        return;
    CheckHours = Other->CheckHours;
    CheckLists = Other->CheckLists;
    CheckLog = Other->CheckLog;
    Cyclic = Other->Cyclic;
    FadeID = Other->FadeID;
    FilesCount = Other->FilesCount;
    MaxFiles = Other->MaxFiles;
    Path = Other->Path;
    FBackslashes = Other->FBackslashes;
    Recurse = Other->Recurse;
}

bool TFolderList::Read(const QString &AParam, const QString &AValue)
{
    if (TBasicProp::Read(AParam, AValue))
        return true;
    if (TStringTypeHelper::SameText(AParam, KeyPath)) {
        Path = TFileUtil::GetFullPath_OrRelative(DataFile.Folder, TFileUtil::NativePath(AValue));
        // Taken from the raw text, since the native form in Path no longer shows which slash the
        // file used.
        FBackslashes = AValue.contains(u'\\');
        return true;
    }
    // An integer that is no number reads as 0, whatever its default.
    return TBooleanTypeHelper::ReadParam(Recurse, KeyRecurse, AParam, AValue) ||
           TIntegerTypeHelper::ReadParam(FilesCount, KeyCount, AParam, AValue, 0) ||
           TBooleanTypeHelper::ReadParam(CheckLog, KeyCheckLog, AParam, AValue) ||
           TBooleanTypeHelper::ReadParam(CheckLists, KeyCheckLists, AParam, AValue) ||
           TIntegerTypeHelper::ReadParam(CheckHours, KeyCheckHours, AParam, AValue, 0) ||
           TIntegerTypeHelper::ReadParam(MaxFiles, KeyMaxFiles, AParam, AValue, 0) ||
           TBooleanTypeHelper::ReadParam(Cyclic, KeyCyclic, AParam, AValue) ||
           TStringTypeHelper::ReadParam(FadeID, KeyFadeType, AParam, AValue);
}

void TFolderList::Write(QStringList &SL, bool AddSection)
{
    TBasicProp::Write(SL, AddSection);
    SL.append(KeyPath + u'=' +
              TFileUtil::StoredPathText(TFileUtil::GetRelativePath_OrFull(DataFile.Folder, Path),
                                        FBackslashes));
    WriteTrue(Recurse, SL, KeyRecurse);
    TIntegerTypeHelper::WriteParam(FilesCount, SL, KeyCount, 0);
    WriteTrue(CheckLog, SL, KeyCheckLog);
    WriteTrue(CheckLists, SL, KeyCheckLists);
    // The default here must equal the one Clear sets. An entry with 24 hours needs no line, but 0
    // must be written, as a missing line would leave 24 in a fresh entry.
    TIntegerTypeHelper::WriteParam(CheckHours, SL, KeyCheckHours, DefaultCheckHours);
    TIntegerTypeHelper::WriteParam(MaxFiles, SL, KeyMaxFiles, 0);
    WriteTrue(Cyclic, SL, KeyCyclic);
    TStringTypeHelper::WriteParam(FadeID, SL, KeyFadeType, DefaultFadeID);
}

TFolderLists::TFolderLists(bool AOwnsObjects) : Base(AOwnsObjects) {}

TFolderLists::~TFolderLists()
{
    CloseRuns();
}

// A linear search that returns the first match in list order, or nullptr. The result points at the
// list's own item, not at a copy.
TFolderList *TFolderLists::FindByPath(const QString &APath) const
{
    for (TFolderList *Item : *this)
        if (Item->Path == APath)
            return Item;
    return nullptr;
}

void TFolderLists::SortFolders()
{
    // Paths that differ just in ASCII case, such as "C:/Music" and "C:/music", compare as equal
    // here, though FindByPath tells them apart.
    Sort([](TFolderList *Left, TFolderList *Right) {
        return IDPropListDetail::CompareIDs(IDPropListDetail::HashKey(Left->Path, false),
                                            IDPropListDetail::HashKey(Right->Path, false));
    });
}
