#pragma once
// Report templates: a layout (".fr3") with a settings file (".ini") and a
// preview picture (".jpg") of the same base name, and maybe a parent layout
// (a letterhead) that the layout names. The user's templates live in the
// reports folder, the factory templates in the default reports folder; a
// template can be packed into an archive for another station and imported
// from one.
//
// A parent's name comes from a layout, which may come from another station:
// only its file-name part is ever used, so a template never reads or writes
// a parent outside its own folder.
#include "core/IniFiles32.h"
#include "data/Class_BasicProp.h"
#include "data/Class_BasicPropList.h"
#include "reports/Class_ReportTypes.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TCommonSettingsReports;

// The settings that templates read: the reports folders, the report engine's
// settings file, the folders of the last export and import, and whether
// deleted files go to the recycle bin. Start-up installs the settings object;
// while none is installed the folders are empty.
namespace ReportPropHooks {
void SetSettings(TCommonSettingsReports *Settings);
TCommonSettingsReports *Settings();
} // namespace ReportPropHooks

// What templates ask of the user: messages, the archive to export to or to
// import from, and the wait cursor over long work. The window half of this
// unit gives the program's dialogs; tests install their own.
class IReportPropDialogs
{
public:
    virtual ~IReportPropDialogs() = default;

    virtual void Error(const QString &Text) = 0;
    virtual void Info(const QString &Text) = 0;
    // A warning; shown as an error where no warning is given.
    virtual void Warning(const QString &Text) { Error(Text); }
    // A save dialog for an archive that asks before overwriting; empty on cancel.
    virtual QString SaveArchiveName(const QString &Title, const QString &FileName,
                                    const QString &Folder) = 0;
    // An open dialog for an archive; empty on cancel.
    virtual QString OpenArchiveName(const QString &Title, const QString &Folder) = 0;
    // Runs Work under the wait cursor.
    virtual void Busy(const std::function<void()> &Work) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Confirm(const QString &Text) = 0;
    // A save dialog for a layout's new name, proposing FileName in Folder;
    // empty on cancel.
    virtual QString SaveLayoutName(const QString &FileName, const QString &Folder) = 0;
};

namespace ReportPropDialogs {
// Null restores the program's dialogs.
void Set(std::unique_ptr<IReportPropDialogs> Dialogs);
IReportPropDialogs &Get();
} // namespace ReportPropDialogs

// The program's dialogs (the window half of this unit).
std::unique_ptr<IReportPropDialogs> NewReportPropWindowDialogs();

class TReportProp : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TReportProp)

public:
    // The settings file of every template is named Prefix + anything + ".ini".
    static const QString FilePrefix;
    static const QString FileMask;

    TReportProp();
    ~TReportProp() override;

    bool AutoCounter = false;
    // Never negative.
    int Counter = 0;
    // Made when the template is first shown; none for trtUnknown or while no
    // window factory is installed.
    std::unique_ptr<IReportForm> Form;
    // The parent layout's file name in the template's folder; empty for none.
    QString ParentFileName;
    TReportFormType ReportType = TReportFormType::trtUnknown;
    std::unique_ptr<TIniFile32> SettingsIni;
    QString Title;

    using TBasicProp::Assign;
    void Clear() override;
    void Assign(const TBasicProp &Value) override;
    QString GetCaption() const override { return Title; }

    // FileName (the settings file when empty) with the extension changed.
    QString GetReportFile(const QString &FileName = QString()) const;
    QString GetSettingsFile(const QString &FileName = QString()) const;
    QString GetPreviewFile(const QString &FileName = QString()) const;
    QString GetReportFolder() const;
    // The parent layout beside the template (found ignoring letter case when
    // the exact name is missing); empty without parent.
    QString GetParentReportFile() const;
    // The file-name part of a layout's "ParentReport" text; empty when it
    // names no file.
    static QString ParentNameOf(const QString &ParentReport);

    void SetDataFileName(const QString &AFileName) override;
    // False, and nothing read, unless the layout and the settings file of
    // the name both exist, the layout loads and the kind is known. An empty
    // name reloads the template's own file.
    bool LoadFromFile(const QString &AFileName) override;
    // Writes the template's keys into its own settings file; the argument is
    // not used. The layout is written only by the report designer.
    void SaveToFile(const QString &AFileName) override;
    void SaveToDefaultFile(const QString &AFolder) override;

    // Whether the parent layout is at hand, copying it from the default
    // reports folder when it is missing; shows "WarningParentReportNoFound"
    // when neither has it.
    bool CheckReport();
    // Copies the template's files under the first name free for all three
    // of them in ToFolder, and its parent when ToFolder lacks one; the
    // template then describes the copy. False, with no file of the copy
    // left and the template unchanged, when a file could not be copied.
    bool CopyToDisk(const QString &ToFolder);
    void DeleteFromDisk();
    // Moves the template's files to the base name of NewFileName (an existing
    // target is replaced); nothing when the settings file does not exist.
    void SetNewFileName(const QString &NewFileName);

    // The windows of the template: shown in AParent, owned by AReportFrame.
    void ShowForm(QWidget *AReportFrame, QWidget *AParent);
    void HideForm();
    void SettingsLoad();
    void UpdateData();
    void CreateReport();
    void CreateReportScreenShot();
    void DesignReport();
    void DesignParentReport();

private:
    void ReadSettings();
    bool CopyOne(const QString &From, const QString &To) const;
};

// What renaming a template to a name the user chose came to.
enum class TReportRenameResult
{
    rrRenamed,
    // The name is the template's own.
    rrUnchanged,
    // A file of the new name exists; nothing was moved.
    rrExists
};

// The layout file a chosen name stands for in Folder: its file-name part,
// with the template prefix when it lacks one and the layout's extension.
QString ReportRenameTarget(const QString &ChosenName, const QString &Folder);
// Moves the template to ReportRenameTarget, refusing when any of the three
// target files exists (moving would replace it).
TReportRenameResult RenameReport(TReportProp &Report, const QString &ChosenName,
                                 const QString &Folder);

class TReportPropList : public TBasicPropList<TReportProp>
{
    using Base = TBasicPropList<TReportProp>;

public:
    explicit TReportPropList(bool AOwnsObjects = true);
    ~TReportPropList() override;

    // By kind, then title, then settings file name, all ordinal.
    static int Compare(TReportProp *Left, TReportProp *Right);

    // Asks for the archive, then packs the template into it.
    bool ExportReport(TReportProp *AReport);
    // Replaces ZipFileName with an archive of the template's settings file,
    // preview, layout and parent, and says how it went.
    bool ExportReportTo(TReportProp *AReport, const QString &ZipFileName);
    // Asks for the archive, then imports it; null on cancel or failure.
    TReportProp *ImportReport();
    // Adds the templates of the archive to the reports folder and the list,
    // and says how it went; the last template added, or null.
    TReportProp *ImportReportFrom(const QString &ZipFileName);

    void HideForms(TReportProp *ExcludeReport);
    void SettingsLoad();
    void UpdateData();

    // Writes every template's settings file; unlike other folder lists it
    // deletes nothing: templates leave the folder only through
    // DeleteFromDisk, and files the list did not take (a settings file
    // without its layout, a broken layout) stay as they are.
    void SaveToFolder(const QString &AFolder) override;

private:
    QStringList UnpackTemplates(const QString &TempFolder, const QString &ZipFileName);
};
