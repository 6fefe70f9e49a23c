// Folders of media files taken into a media list, and a list imported again.
#include "core/Extension_Functions.h"
#include "core/File_Functions.h"
#include "framework/Language_Functions.h"
#include "framework/MessageBox_Functions.h"
#include "media/Class_MediaList.h"

#include <algorithm>

namespace {

// The media files of Folder, searched on the finder's worker while this
// thread waits.
QStringList MediaFilesOf(const QString &Folder, bool Recurse)
{
    TFileFind Find;
    Find.FindFiles(Folder, TExtension::GetMask(TExtensionType::extMedia), Recurse, true);
    return Find.FoundFiles;
}

// False when the user skips the folder; Recurse takes the user's choice.
bool AskRecurse(QWidget *AOwner, const QString &Folder, bool &Recurse)
{
    const QVariantList Buttons{GetVar(QStringLiteral("Option.Subfolders")),
                               mrYes,
                               GetVar(QStringLiteral("Option.NoSubfolders")),
                               mrNo,
                               GetVar(QStringLiteral("Skip")),
                               mrCancel};
    const int Answer = TMessageBox::Custom(
        AOwner, GetVarFormat(QStringLiteral("FolderRecurseQuestion"), {Folder}), Buttons,
        TMessageBoxIcon::mbiQuestion, {}, QString(), Recurse ? mrYes : mrNo);
    if (Answer == mrCancel)
        return false;
    // An answer other than these two leaves Recurse as the caller passed it, and the import still
    // goes ahead.
    if (Answer == mrYes || Answer == mrNo)
        Recurse = Answer == mrYes;
    return true;
}

} // namespace

// With an owner the user is asked first and may change Recurse or skip the folder; without one,
// Recurse is used as passed and no question is shown.
void TMediaList::ImportFolder(QWidget *AOwner, const QString &Folder, bool Recurse,
                              TMediaImportMode ImportMode)
{
    if (AOwner && !AskRecurse(AOwner, Folder, Recurse))
        return;
    ImportFiles(MediaFilesOf(Folder, Recurse), ImportMode);
}

void TMediaList::ExpandFolders(QWidget *AOwner)
{
    // The folder items are collected before the first import, because importing and deleting
    // change this list and would shift the indexes of a loop still running over it.
    std::vector<TMedia *> Folders;
    for (int I = Count() - 1; I >= 0; --I)
        if (TFileUtil::FolderExists(Items(I)->FileName()))
            Folders.push_back(Items(I));
    for (TMedia *Item : Folders) {
        ImportFolder(AOwner, Item->FileName(), true, TMediaImportMode::mimExpand);
        // The index is looked up only now, since the work on earlier folders may have moved the
        // item.
        Delete(IndexOf(Item));
    }
}

void TMediaList::ReImport(TMediaImportMode ImportMode)
{
    TMediaList Fresh(true);
    for (TMedia *Item : *this)
        Fresh.ImportFile(Item, QString(), ImportMode);
    // The old items must live until here, because Fresh is filled by reading them.
    Clear();
    PutItems(Fresh.TakeItems());
}

void TMediaList::LoadFromFolder(const QString &Folder, bool Recurse, bool LoadDuration,
                                const QString &FadeID)
{
    for (const QString &FileName : MediaFilesOf(Folder, Recurse)) {
        auto Item = std::make_unique<TMedia>();
        Item->SetFileName(FileName);
        // An empty FadeID leaves the fade the new item was created with.
        if (!FadeID.isEmpty())
            Item->SetFadeID(FadeID);
        // The duration is read before Add, as Item is empty once it has been moved.
        if (LoadDuration)
            Item->UpdateDuration(true);
        Add(std::move(Item), false, -1);
    }
}
