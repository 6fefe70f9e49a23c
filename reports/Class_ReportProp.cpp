/*
 * Keeps a report template's layout, settings and preview files together on disk. One stored name
 * drives everything: each path is that name with its extension swapped, and the settings object is
 * pointed at the matching path whenever the name changes. Loading checks the files and takes the
 * parent from the layout and the rest from the settings file; copying and moving handle the files
 * first and change the name last. The list packs a template into an archive, and imports by
 * unpacking to a temporary folder, loading each template there and copying it into the reports
 * folder. Settings and user dialogs come from process-wide hooks.
 */
#include "reports/Class_ReportProp.h"

#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Zip_Functions.h"
#include "media/Class_CommonSettings_Reports.h"
#include "platform/report/Report.h"

#include <QRegularExpression>

#include <atomic>
#include <mutex>

namespace {

// These names are the format of the settings file: a changed one leaves values already saved under
// the old name unread.
const QString SectionHeader = QStringLiteral("Header");
const QString SectionSettings = QStringLiteral("Settings");
const QString KeyType = QStringLiteral("Type");
const QString KeyDescription = QStringLiteral("Description");
const QString KeyCounter = QStringLiteral("Counter");
const QString KeyAutoCounter = QStringLiteral("AutoCounter");

const QString ExtLayout = QStringLiteral(".fr3");
const QString ExtSettings = QStringLiteral(".ini");
const QString ExtPreview = QStringLiteral(".jpg");

// Not owned: SetSettings swaps the pointer and deletes nothing, so the settings object must stay
// alive while it is installed.
std::atomic<TCommonSettingsReports *> CurrentSettings{nullptr};

// Guards the installed pointer, not the use of the dialogs. Get returns a reference that outlives
// the lock, and Set destroys the previous object, so such a reference is good until the next Set.
std::mutex DialogsLock;
// A static inside the function is built on first use, so it does not depend on the order in which
// globals of different units are initialised.
std::unique_ptr<IReportPropDialogs> &InstalledDialogs()
{
    static std::unique_ptr<IReportPropDialogs> Instance;
    return Instance;
}

// Takes a pointer to member, so one null check serves every text setting; it also reads
// Ini_FastReport, which is a file and not a folder.
QString SettingsFolder(QString TCommonSettingsReports::*Folder)
{
    const TCommonSettingsReports *Settings = ReportPropHooks::Settings();
    return Settings ? Settings->*Folder : QString();
}

bool UseRecycleBin()
{
    const TCommonSettingsReports *Settings = ReportPropHooks::Settings();
    return Settings && Settings->Mode_UseRecycleBin();
}

// The name with its extension replaced (added when it has none).
QString WithExt(const QString &FileName, const QString &Ext)
{
    // An empty name stays empty rather than becoming a bare ".ini", so callers can test for "no
    // file". "Report_A.ini" with ".fr3" gives "Report_A.fr3".
    return FileName.isEmpty() ? QString() : TFileUtil::RemoveExt(FileName) + Ext;
}

// A base name whose layout, settings file and preview are all free: copying
// onto any of them would replace another template's file.
QString FreeTemplateName(const QString &SettingsFile)
{
    // Strips one trailing counter with the spaces before it, so a copy of a copy does not pile
    // counters up: "Report_A [2].ini" gives the stem "Report_A", not "Report_A [2][1]".
    static const QRegularExpression Counter(QStringLiteral(" *\\[[0-9]+\\]$"));
    QString Stem = TFileUtil::RemoveExt(TFileUtil::NativePath(SettingsFile));
    Stem.remove(Counter);
    // K = 0 tries the bare stem. If "Report_A.jpg" and "Report_A[1].ini" exist, both of those
    // names are refused and the result is "Report_A[2].ini".
    for (int K = 0;; ++K) {
        const QString Candidate = Stem + (K > 0 ? QStringLiteral("[%1]").arg(K) : QString());
        if (!TFileUtil::FileExists(Candidate + ExtSettings) &&
            !TFileUtil::FileExists(Candidate + ExtLayout) &&
            !TFileUtil::FileExists(Candidate + ExtPreview))
            return Candidate + ExtSettings;
    }
}

bool HasTemplatePrefix(const QString &FileName)
{
    return FileName.startsWith(TReportProp::FilePrefix, Qt::CaseInsensitive);
}

// Removes a temporary folder with everything in it when the scope ends.
class TTempFolder
{
public:
    explicit TTempFolder(QString AFolder) : FFolder(std::move(AFolder)) {}
    // An exception leaving a destructor would end the program, so a failed delete is swallowed
    // here.
    ~TTempFolder()
    {
        try {
            TFileUtil::DeleteFolder(FFolder);
        } catch (const std::exception &) {
            // A leftover temporary folder harms nobody.
        }
    }
    // A copy would delete the folder when its own scope ends, while the first object still uses
    // it.
    TTempFolder(const TTempFolder &) = delete;
    TTempFolder &operator=(const TTempFolder &) = delete;

private:
    QString FFolder;
};

} // namespace

// --- hooks ------------------------------------------------------------------

namespace ReportPropHooks {
void SetSettings(TCommonSettingsReports *Settings)
{
    CurrentSettings.store(Settings);
}

TCommonSettingsReports *Settings()
{
    return CurrentSettings.load();
}
} // namespace ReportPropHooks

namespace ReportPropDialogs {
void Set(std::unique_ptr<IReportPropDialogs> Dialogs)
{
    const std::lock_guard Guard(DialogsLock);
    InstalledDialogs() = std::move(Dialogs);
}

IReportPropDialogs &Get()
{
    const std::lock_guard Guard(DialogsLock);
    // Made on first need and under the lock, so two threads cannot both build one. After Set with
    // null, the next Get comes through here again.
    if (!InstalledDialogs())
        InstalledDialogs() = NewReportPropWindowDialogs();
    return *InstalledDialogs();
}
} // namespace ReportPropDialogs

// --- TReportProp --------------------------------------------------------------

const QString TReportProp::FilePrefix = QStringLiteral("Report_");
const QString TReportProp::FileMask = QStringLiteral("Report_*.ini");

TReportProp::TReportProp() : SettingsIni(std::make_unique<TIniFile32>())
{
    Ini.Setup(QLatin1Char('[') + SectionHeader + QLatin1Char(']'), KeyType, false);
    Clear();
}

// Members are destroyed in reverse order of declaration, and Title and SettingsIni are declared
// after Form. Without the explicit reset they would be gone before the window.
TReportProp::~TReportProp()
{
    // The window may still look at the template while it goes.
    Form.reset();
}

// Form and SettingsIni are left alone: an open window stays, and the settings object keeps its
// file name.
void TReportProp::Clear()
{
    TBasicProp::Clear();
    ReportType = TReportFormType::trtUnknown;
    Title.clear();
    ParentFileName.clear();
    Counter = 0;
    AutoCounter = false;
}

// The base part goes first, because the last step derives the settings path from DataFile as the
// base leaves it. A source of another class gives its base fields alone. Form is not copied: each
// template has its own window.
void TReportProp::Assign(const TBasicProp &Value)
{
    TBasicProp::Assign(Value);
    const auto *Source = dynamic_cast<const TReportProp *>(&Value);
    if (!Source)
        return;
    AutoCounter = Source->AutoCounter;
    Counter = Source->Counter;
    ParentFileName = Source->ParentFileName;
    ReportType = Source->ReportType;
    Title = Source->Title;
    SettingsIni->SetFileName(DataFile.FileName().isEmpty() ? QString() : GetSettingsFile());
}

QString TReportProp::GetReportFile(const QString &FileName) const
{
    return WithExt(FileName.isEmpty() ? DataFile.FileName() : FileName, ExtLayout);
}

QString TReportProp::GetSettingsFile(const QString &FileName) const
{
    return WithExt(FileName.isEmpty() ? DataFile.FileName() : FileName, ExtSettings);
}

QString TReportProp::GetPreviewFile(const QString &FileName) const
{
    return WithExt(FileName.isEmpty() ? DataFile.FileName() : FileName, ExtPreview);
}

QString TReportProp::GetReportFolder() const
{
    return TFileUtil::GetFolder(GetReportFile());
}

QString TReportProp::GetParentReportFile() const
{
    // Without this check the joined path would be the folder itself, and callers could not tell
    // that there is no parent.
    if (ParentFileName.isEmpty())
        return QString();
    return TFileUtil::FindPathIgnoreCase(TFileUtil::AddSlash(DataFile.Folder) + ParentFileName);
}

QString TReportProp::ParentNameOf(const QString &ParentReport)
{
    // "Common/Letter.fr3" becomes "Letter.fr3". The names "." and ".." pass through GetFileName
    // but mean folders, so they count as no parent.
    const QString Name = TFileUtil::GetFileName(TFileUtil::NativePath(ParentReport.trimmed()));
    return Name == u"." || Name == u".." ? QString() : Name;
}

// AFileName may carry any of the three extensions: the settings object gets the ".ini" path either
// way.
void TReportProp::SetDataFileName(const QString &AFileName)
{
    TBasicProp::SetDataFileName(AFileName);
    SettingsIni->SetFileName(GetSettingsFile());
}

bool TReportProp::LoadFromFile(const QString &AFileName)
{
    const QString Name = AFileName.isEmpty() ? DataFile.FileName() : AFileName;
    // Tested before anything is changed, so a missing file leaves the template as it was.
    if (Name.isEmpty() || !TFileUtil::FileExists(GetReportFile(Name)) ||
        !TFileUtil::FileExists(GetSettingsFile(Name)))
        return false;
    const QString Settings = GetSettingsFile(Name);
    // A reload of the same file: the settings object would keep its buffer.
    const bool Reload = SettingsIni->FileName() == Settings;
    // Reload has to be worked out before this call, which makes the two names equal in every case.
    SetDataFileName(Settings);
    if (Reload)
        SettingsIni->LoadFromFile();
    DataFile.ReadFileCreateTime();
    // A throwaway report object: it proves that the layout loads and yields the parent's name. Its
    // settings file is set before loading.
    TfrxReport Layout;
    Layout.IniFile = SettingsFolder(&TCommonSettingsReports::Ini_FastReport);
    if (!Layout.LoadFromFile(GetReportFile()))
        return false;
    // The layout is the source of the parent's name; SaveToFile does not write it to the settings
    // file.
    ParentFileName = ParentNameOf(Layout.ParentReport());
    ReadSettings();
    // The kind is known once the settings have been read. Clearing DataFile keeps a rejected
    // template from naming the file.
    if (ReportType == TReportFormType::trtUnknown) {
        DataFile.Clear();
        return false;
    }
    return true;
}

// Missing keys fall back to empty text, 0 and false, and a stored counter of -3 is read as 0. The
// kind and title sit in the header section, the counters in the settings section.
void TReportProp::ReadSettings()
{
    ReportType = ReportFormTypeFromString(SettingsIni->StringRead(SectionHeader, KeyType, {}));
    Title = SettingsIni->StringRead(SectionHeader, KeyDescription, {});
    Counter = std::max(0, SettingsIni->IntegerRead(SectionSettings, KeyCounter, 0));
    AutoCounter = SettingsIni->BooleanRead(SectionSettings, KeyAutoCounter, false);
}

void TReportProp::SaveToFile(const QString &AFileName)
{
    Q_UNUSED(AFileName);
    // A template without a file is not saved. DeleteFromDisk empties this name too, so a later
    // save of the list does not bring a deleted settings file back.
    if (SettingsIni->FileName().isEmpty())
        return;
    // The window goes first, so that changes its SettingsSave makes to the fields below still
    // reach the file.
    if (Form)
        Form->SettingsSave();
    SettingsIni->StringWrite(SectionHeader, KeyType, ReportFormTypeToString(ReportType));
    SettingsIni->StringWrite(SectionHeader, KeyDescription, Title);
    SettingsIni->IntegerWrite(SectionSettings, KeyCounter, std::max(0, Counter));
    SettingsIni->BooleanWrite(SectionSettings, KeyAutoCounter, AutoCounter);
    SettingsIni->SaveToFile();
    DataFile.ReadFileCreateTime();
}

void TReportProp::SaveToDefaultFile(const QString &AFolder)
{
    Q_UNUSED(AFolder);
    SaveToFile(QString());
}

bool TReportProp::CheckReport()
{
    if (ParentFileName.isEmpty() || TFileUtil::FileExists(GetParentReportFile()))
        return true;
    const QString Default = TFileUtil::FindPathIgnoreCase(
        TFileUtil::AddSlash(SettingsFolder(&TCommonSettingsReports::Folder_Default_Reports)) +
        ParentFileName);
    // The copy lands beside the template, where GetParentReportFile looks. A failed copy returns
    // false without a message; the message below is for a parent found in neither folder.
    if (TFileUtil::FileExists(Default))
        return CopyOne(Default, TFileUtil::AddSlash(GetReportFolder()) + ParentFileName);
    ReportPropDialogs::Get().Error(
        Hooks::GetVarFormat(QStringLiteral("WarningParentReportNoFound"), {ParentFileName}));
    return false;
}

// Turns an Exception into false, so that callers have one kind of failure to handle; the clean-up
// in CopyToDisk depends on it.
bool TReportProp::CopyOne(const QString &From, const QString &To) const
{
    try {
        return TFileUtil::CopyFile(From, To);
    } catch (const Exception &) {
        return false;
    }
}

bool TReportProp::CopyToDisk(const QString &ToFolder)
{
    if (DataFile.FileName().isEmpty() || ToFolder.isEmpty())
        return false;
    const QString Folder = TFileUtil::AddSlash(TFileUtil::NativePath(ToFolder));
    if (!TFileUtil::FolderExists(Folder))
        TFileUtil::CreateFolder(Folder);
    // FreeTemplateName has found all three names unused, so the copies below replace nothing.
    const QString Target = FreeTemplateName(Folder + DataFile.FileNameOnly);
    // Holds just the files this call has written. As their names were free before, deleting them
    // on failure cannot hit another template.
    QStringList Made;
    const auto Copy = [&](const QString &From, const QString &To) {
        if (!CopyOne(From, To))
            return false;
        Made << To;
        return true;
    };
    // The chain stops at the first failure. Layout and settings are required; a missing preview is
    // skipped, but a preview that exists and cannot be copied fails the whole copy.
    if (!Copy(GetReportFile(), GetReportFile(Target)) ||
        !Copy(GetSettingsFile(), GetSettingsFile(Target)) ||
        (TFileUtil::FileExists(GetPreviewFile()) &&
         !Copy(GetPreviewFile(), GetPreviewFile(Target)))) {
        // Half a template would show up as a broken one: none is left.
        for (const QString &File : std::as_const(Made))
            TFileUtil::DeleteFile(File);
        return false;
    }
    // Must be read before SetDataFileName, since the path is built from the template's current
    // folder and would afterwards point into the target. A parent already in the target is kept,
    // and a failed parent copy does not undo the template: CheckReport can still look in the
    // default folder.
    const QString Parent = GetParentReportFile();
    if (!Parent.isEmpty() &&
        !TFileUtil::FileExists(TFileUtil::FindPathIgnoreCase(Folder + ParentFileName)) &&
        TFileUtil::FileExists(Parent))
        CopyOne(Parent, Folder + ParentFileName);
    // Comes last, so that every failure above leaves the template describing its old files.
    SetDataFileName(Target);
    return true;
}

// The parent layout stays, since other templates in the folder may name it as well.
void TReportProp::DeleteFromDisk()
{
    const bool RecycleBin = UseRecycleBin();
    for (const QString &File : {GetReportFile(), GetPreviewFile(), GetSettingsFile()})
        if (TFileUtil::FileExists(File))
            TFileUtil::DeleteFile(File, RecycleBin);
    // DataFile keeps its name, but with no name here SaveToFile returns at once.
    SettingsIni->SetFileName(QString());
}

void TReportProp::SetNewFileName(const QString &NewFileName)
{
    if (!TFileUtil::FileExists(GetSettingsFile()))
        return;
    const QString Old = DataFile.FileName();
    // The files move before the settings object follows them, so that it
    // reads the moved file instead of starting an empty one.
    TFileUtil::MoveFile(GetReportFile(Old), GetReportFile(NewFileName));
    TFileUtil::MoveFile(GetSettingsFile(Old), GetSettingsFile(NewFileName));
    // The preview is optional, so it is moved when there is one.
    if (TFileUtil::FileExists(GetPreviewFile(Old)))
        TFileUtil::MoveFile(GetPreviewFile(Old), GetPreviewFile(NewFileName));
    // RenameReport passes a ".fr3" name, while the template's own name is the settings file, hence
    // the conversion.
    SetDataFileName(GetSettingsFile(NewFileName));
}

void TReportProp::ShowForm(QWidget *AReportFrame, QWidget *AParent)
{
    // A Form object can outlast its window, so Alive is asked as well, and a dead one is replaced.
    // Settings are loaded once for each new window, after it knows its template; the data is
    // refreshed on every show.
    if (!Form || !Form->Alive()) {
        Form = ReportFormFactory::Create(ReportType, AReportFrame);
        // No window for this kind: nothing is shown, and the next call tries again.
        if (!Form)
            return;
        Form->EmbedIn(AParent);
        Form->SetReport(this);
        Form->SettingsLoad();
    }
    Form->Show();
    Form->UpdateData();
}

// This and the forwarding methods below act on the window alone: before ShowForm has made one they
// do nothing and report nothing.
void TReportProp::HideForm()
{
    if (Form)
        Form->Hide();
}

void TReportProp::SettingsLoad()
{
    if (Form)
        Form->SettingsLoad();
}

void TReportProp::UpdateData()
{
    if (Form)
        Form->UpdateData();
}

// Building the report is the window's work, so a caller has to go through ShowForm first.
void TReportProp::CreateReport()
{
    if (Form)
        Form->CreateReport();
}

void TReportProp::CreateReportScreenShot()
{
    if (Form)
        Form->CreateReportScreenShot();
}

void TReportProp::DesignReport()
{
    if (Form)
        Form->DesignReport();
}

void TReportProp::DesignParentReport()
{
    if (Form)
        Form->DesignParentReport();
}

// --- renaming -----------------------------------------------------------------

QString ReportRenameTarget(const QString &ChosenName, const QString &Folder)
{
    // Any folder in the chosen name is dropped. "Temp/News.ini" becomes "Report_News.fr3" in
    // Folder, while "report_News" keeps its own spelling because the prefix test ignores case.
    QString Name = TFileUtil::GetFileName(TFileUtil::NativePath(ChosenName));
    if (!HasTemplatePrefix(Name))
        Name.prepend(TReportProp::FilePrefix);
    return WithExt(TFileUtil::AddSlash(Folder) + Name, ExtLayout);
}

TReportRenameResult RenameReport(TReportProp &Report, const QString &ChosenName,
                                 const QString &Folder)
{
    const QString Target = ReportRenameTarget(ChosenName, Folder);
    // Has to come before the search for existing files: the template's own files would otherwise
    // be found and reported as rrExists.
    if (Target == Report.GetReportFile())
        return TReportRenameResult::rrUnchanged;
    for (const QString &File : {Report.GetReportFile(Target), Report.GetSettingsFile(Target),
                                Report.GetPreviewFile(Target)})
        if (TFileUtil::FileExists(File))
            return TReportRenameResult::rrExists;
    Report.SetNewFileName(Target);
    return TReportRenameResult::rrRenamed;
}

// --- TReportPropList ----------------------------------------------------------

TReportPropList::TReportPropList(bool AOwnsObjects) : Base(AOwnsObjects)
{
    // The mask matches settings files, so a template counts once and not once for each of its
    // files.
    DataFile.FileMask = TReportProp::FileMask;
    SetOnCompare(&TReportPropList::Compare);
}

TReportPropList::~TReportPropList()
{
    CloseRuns();
}

// Kinds follow the order of the enum's members, so reordering those reorders the list. The file
// name decides between templates of the same kind and title, which keeps their order stable from
// one sort to the next.
int TReportPropList::Compare(TReportProp *Left, TReportProp *Right)
{
    const int Kind = static_cast<int>(Left->ReportType) - static_cast<int>(Right->ReportType);
    if (Kind != 0)
        return Kind;
    if (const int Title = QString::compare(Left->Title, Right->Title); Title != 0)
        return Title;
    return QString::compare(Left->DataFile.FileName(), Right->DataFile.FileName());
}

void TReportPropList::SaveToFolder(const QString &AFolder)
{
    // Changes the list's folder alone: each item still writes to the settings file it already
    // names.
    if (!AFolder.isEmpty())
        DataFile.Folder = AFolder;
    for (TReportProp *Item : *this)
        Item->SaveToFile(QString());
}

bool TReportPropList::ExportReport(TReportProp *AReport)
{
    if (!AReport)
        return false;
    IReportPropDialogs &Dialogs = ReportPropDialogs::Get();
    TCommonSettingsReports *Settings = ReportPropHooks::Settings();
    // The proposed name follows the template: "Report_News.ini" is offered as "Report_News.zip".
    const QString ZipFileName =
        Dialogs.SaveArchiveName(Hooks::GetVar(QStringLiteral("Export_Report")),
                                WithExt(AReport->DataFile.FileNameOnly, QStringLiteral(".zip")),
                                Settings ? Settings->Folder_Report_LastExport : QString());
    if (ZipFileName.isEmpty())
        return false;
    // Remembered before packing, so the next dialog opens there even if this export fails; a
    // cancel leaves the old folder.
    if (Settings)
        Settings->Folder_Report_LastExport = TFileUtil::GetFolder(ZipFileName);
    return ExportReportTo(AReport, ZipFileName);
}

bool TReportPropList::ExportReportTo(TReportProp *AReport, const QString &ZipFileName)
{
    if (!AReport)
        return false;
    QStringList Files{AReport->GetSettingsFile(), AReport->GetPreviewFile(),
                      AReport->GetReportFile()};
    // Without a parent the path is empty, and an empty entry must not go into the file list.
    if (!AReport->ParentFileName.isEmpty())
        Files << AReport->GetParentReportFile();
    IReportPropDialogs &Dialogs = ReportPropDialogs::Get();
    bool Packed = false;
    // Busy must finish Work before it returns, as Packed is read right after. The exception is
    // caught inside, so it does not have to pass through Busy, and the messages come after the
    // wait cursor is gone.
    Dialogs.Busy([&] {
        try {
            // A package holds one template: an older archive of the name is
            // replaced, never added to.
            Packed = TZipUtil::PackFiles(AReport->GetReportFolder(), Files, ZipFileName, false);
        } catch (const Exception &) {
            Packed = false;
        }
    });
    const QString Name = TFileUtil::NativePath(ZipFileName);
    if (Packed)
        Dialogs.Info(Hooks::GetVarFormat(QStringLiteral("Export_Report_Success"), {Name}));
    else
        Dialogs.Error(Hooks::GetVarFormat(QStringLiteral("Export_Report_Fail"), {Name}));
    return Packed;
}

TReportProp *TReportPropList::ImportReport()
{
    IReportPropDialogs &Dialogs = ReportPropDialogs::Get();
    TCommonSettingsReports *Settings = ReportPropHooks::Settings();
    const QString ZipFileName = Dialogs.OpenArchiveName(
        Hooks::GetVar(QStringLiteral("Import_Report")),
        TFileUtil::GetExistingFolder(Settings ? Settings->Folder_Report_LastImport : QString()));
    if (ZipFileName.isEmpty())
        return nullptr;
    // Checked before the folder is remembered, so a mistyped name does not change where the next
    // dialog opens.
    if (!TFileUtil::FileExists(ZipFileName)) {
        Dialogs.Error(Hooks::GetVarFormat(QStringLiteral("FileNotFound"), {ZipFileName}));
        return nullptr;
    }
    if (Settings)
        Settings->Folder_Report_LastImport = TFileUtil::GetFolder(ZipFileName);
    return ImportReportFrom(ZipFileName);
}

// Works in two passes. The first unpacks the prefixed files; the second opens each layout and
// fetches the parent it names. If "Report_News.fr3" names "Letterhead.fr3", the first pass misses
// that file and the second brings it in.
QStringList TReportPropList::UnpackTemplates(const QString &TempFolder, const QString &ZipFileName)
{
    if (!TZipUtil::UnpackFiles(TempFolder, ZipFileName,
                               TReportProp::FilePrefix + QStringLiteral("*.*"), false))
        return {};
    // A parent may be named freely (a letterhead): the layouts say which
    // further entries belong to the package.
    TFileFind Layouts;
    Layouts.FindFiles(TempFolder, TReportProp::FilePrefix + QStringLiteral("*") + ExtLayout,
                      TFileFind::ToOptions(false, false));
    for (const QString &Layout : std::as_const(Layouts.FoundFiles)) {
        TfrxReport Report;
        // One broken layout does not stop the others from getting their parents.
        if (!Report.LoadFromFile(Layout))
            continue;
        const QString Parent = TReportProp::ParentNameOf(Report.ParentReport());
        // A wildcard would unpack more than the one parent.
        if (Parent.isEmpty() || Parent.contains(u'*') || Parent.contains(u'?') ||
            TFileUtil::FileExists(TFileUtil::AddSlash(TempFolder) + Parent))
            continue;
        // The result is not checked: a template whose parent is not in the archive can still be
        // imported.
        TZipUtil::UnpackFiles(TempFolder, ZipFileName, Parent, false);
    }
    // Searched by prefix, so a freely named parent is not returned. It lies in the folder all the
    // same, where CopyToDisk finds it beside its template.
    TFileFind Found;
    Found.FindFiles(TempFolder, TReportProp::FilePrefix + QStringLiteral("*.*"),
                    TFileFind::ToOptions(false, false));
    return Found.FoundFiles;
}

TReportProp *TReportPropList::ImportReportFrom(const QString &ZipFileName)
{
    const QString TempFolder = TFileUtil::AddSlash(
        TFileUtil::GetTempFile(TFileUtil::GetTempFolder(), TReportProp::FilePrefix, 10));
    if (!TFileUtil::CreateFolder(TempFolder) || !TFileUtil::FolderExists(TempFolder))
        return nullptr;
    // Declared as soon as the folder exists, so every later way out of the function removes it.
    TTempFolder Remove(TempFolder);
    const QString ReportsFolder = SettingsFolder(&TCommonSettingsReports::Folder_Reports);
    IReportPropDialogs &Dialogs = ReportPropDialogs::Get();
    TReportProp *Last = nullptr;
    // Each early return in here leaves Last null, which leads to the failure message below.
    Dialogs.Busy([&] {
        if (ReportsFolder.isEmpty())
            return;
        QStringList Files;
        try {
            Files = UnpackTemplates(TempFolder, ZipFileName);
        } catch (const Exception &) {
            // An archive that would write outside the folder, or no 7-Zip.
            return;
        }
        for (const QString &File : std::as_const(Files)) {
            // The comparison is exact: ".INI" is no template's settings file.
            if (TFileUtil::GetFileExt(File) != ExtSettings)
                continue;
            std::unique_ptr<TReportProp> Item = NewItem();
            // The order matters: the item is loaded from the temporary folder, and CopyToDisk then
            // makes it describe the copy in the reports folder. By the time it joins the list it
            // no longer points at files about to be deleted. A failed item is destroyed and the
            // loop goes on.
            if (!Item->LoadFromFile(File) || !Item->CopyToDisk(ReportsFolder))
                continue;
            Last = Add(std::move(Item), true);
        }
    });
    // One imported template is enough for the success message, even if others in the archive were
    // skipped.
    if (Last)
        Dialogs.Info(Hooks::GetVar(QStringLiteral("Import_Report_Success")));
    else
        Dialogs.Error(Hooks::GetVarFormat(QStringLiteral("Import_Report_Fail"),
                                          {TFileUtil::NativePath(ZipFileName)}));
    return Last;
}

// Null excludes nothing, so every window is hidden.
void TReportPropList::HideForms(TReportProp *ExcludeReport)
{
    for (TReportProp *Item : *this)
        if (Item != ExcludeReport)
            Item->HideForm();
}

void TReportPropList::SettingsLoad()
{
    for (TReportProp *Item : *this)
        Item->SettingsLoad();
}

void TReportPropList::UpdateData()
{
    for (TReportProp *Item : *this)
        Item->UpdateData();
}
