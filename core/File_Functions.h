#pragma once
// Path texts, files, folders, the program file, the command line and the file
// search.
//
// Path policy (the one place that decides it):
// - Inside the program paths are native: the delimiter is "/", a folder text
//   "with slash" ends with one "/". Play logs, playlists and settings written
//   by the suite's other programs carry Windows texts ("D:\Music\a.mp3",
//   "..\List\", "\\server\share\"); every operation here reads a "\" in a path
//   text as "/" and answers native texts.
// - A drive-letter path ("D:/x") and a server path ("//server/share/x") are
//   absolute: the path-text operations (IsFullPath, GetFullPath,
//   GetRelativePath, the "../" rules) work on them as text, and every
//   file-system operation treats them as paths that do not exist here (they
//   are never taken relative to the current folder).
// - A relative path is resolved against the folder its caller names
//   (GetFullPath); nothing changes the process's current folder.
// - Written back to the files the suite shares (play logs, playlists, list
//   files, the media database), a drive-letter or server path takes the
//   Windows form again ("D:\Music\a.mp3", "\\server\share\a.mp3"), since
//   the other programs compare paths as text; a Linux path is written as it
//   is, and a relative path with the separator it was read with
//   (StoredPathText).
// - Drive and server paths compare without regard to case, as on the system
//   that wrote them; native paths compare exactly, as the file system does.
// - A file or folder that another program named is opened through
//   FindPathIgnoreCase: when the exact name is missing, each path component is
//   looked up ignoring letter case.
#include "core/Exception.h"
#include "core/Type_Functions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

TALLYVOX_DECLARE_EXCEPTION(EFileError, Exception)
TALLYVOX_DECLARE_EXCEPTION(EMaskError, Exception)

enum class TFileFindOption
{
    ffoFiles,
    ffoFolders,
    ffoRecurse,
    ffoThreaded,
    ffoReverseSort
};
using TFileFindOptions = TSet<TFileFindOption>;

// Windows file attributes as the suite stores them; here only read-only,
// hidden (a name starting with ".") and directory have a meaning.
enum class TAttrOption
{
    ffReadOnly,
    ffHidden,
    ffSystem,
    ffVolumeID,
    ffDirectory,
    ffArchive
};
using TAttrOptions = TSet<TAttrOption>;

enum class TExeInfo
{
    infoCompanyName,
    infoFileDescription,
    infoFileVersion,
    infoInternalName,
    infoLegalCopyright,
    infoLegalTrademarks,
    infoOriginalFilename,
    infoProductName,
    infoProductVersion,
    infoComments
};

// Collects files or folders under one folder whose names match a mask list,
// as full paths, sorted.
class TFileFind
{
public:
    TFileFind();
    ~TFileFind();
    TFileFind(const TFileFind &) = delete;
    TFileFind &operator=(const TFileFind &) = delete;

    QStringList FoundFiles;

    void Find(const QString &AFolder, const QString &AFilter, TFileFindOptions AOptions);
    void FindFiles(const QString &AFolder, const QString &AFilter, TFileFindOptions AOptions = {});
    void FindFiles(const QString &AFolder, const QString &AFilter, bool Recusive, bool Threaded);
    void FindFolders(const QString &AFolder, const QString &AFilter,
                     TFileFindOptions AOptions = {});
    void FindFolders(const QString &AFolder, const QString &AFilter, bool Recusive, bool Threaded);
    static int CountFiles(const QString &AFolder, const QString &AFilter,
                          TFileFindOptions AOptions = {});

    bool IsEmpty() const { return FoundFiles.isEmpty(); }
    // Ascending, locale-aware, ignoring case.
    TFileFind &Sort();
    // Descending, locale-aware, with regard to case.
    TFileFind &SortReverse();
    static TFileFindOptions ToOptions(bool ARecurse, bool AThreaded);

    // The filter split into masks: at ";" and at runs of blanks, a part in
    // double quotes kept whole (a doubled quote stands for one).
    static QStringList SplitMasks(const QString &AFilter);
    // "*" any run, "?" any one character, "[set]" / "[!set]" with ranges; case
    // is ignored. Raises EMaskError for a "[" without its "]".
    static bool MatchesMask(const QString &AName, const QString &AMask);
    static bool MatchesMasks(const QString &AName, const QStringList &AMasks);

private:
    void SearchAndSort(const QString &AFolder, const QString &AFilter, TFileFindOptions AOptions);
};

class TFileUtil
{
public:
    // Command line. The overloads with Args take the arguments without the
    // program name; the others read this process's command line.
    static bool HasParam(const QString &ParamName);
    static bool HasParam(const QString &ParamName, const QStringList &Args);
    static QString GetParamValue(const QString &ParamName);
    static QString GetParamValue(const QString &ParamName, const QStringList &Args);
    static QString ExeParams();

    // The program file.
    static QString ExeFolder();
    static QString ExeVersion(bool AddBuild = false, const QString &BuildText = QString());
    static int ExeVersionInt();
    static QString ExeVersionMajor();
    static QString ExeInfo(TExeInfo Param);
    static TDateTime GetCompileTime();
    static QString WorkingFolder();

    // Path texts.
    static QString NativePath(const QString &Path);
    // The text a path is written with in a file the suite's other programs
    // read: a drive-letter or server path in their Windows form (with "\"),
    // a relative path with "\" when Backslashes (it was read so), any other
    // path (a Linux path, a URL) as it is.
    static QString StoredPathText(const QString &Path, bool Backslashes = false);
    static QString AddSlash(const QString &Path);
    static QString AddFolderSlash(const QString &Path);
    static QString DeleteSlash(const QString &Path);
    static QString RemoveSlash(const QString &Path) { return DeleteSlash(Path); }
    static bool HasSlash(const QString &Path);
    static QString AddQuotes(const QString &S, bool IfHasSpace = false);
    static QString DeleteQuotes(const QString &S);
    static QString GetDrive(const QString &Path);
    static QString GetServerRoot(const QString &Path);
    static bool IsServerPath(const QString &Path);
    static bool IsDrivePath(const QString &Path);
    static bool IsFullPath(const QString &Path);
    static bool IsURL(const QString &AFileName);
    static bool SameDrive(const QString &Path1, const QString &Path2);
    static QString GetFileName(const QString &Path);
    static QString GetFileNameNoExt(const QString &Path);
    static QString GetFileExt(const QString &FileName);
    static QString GetExt(const QString &FileName, bool RemoveDot = false);
    static bool HasExtension(const QString &FileName);
    static QString RemoveExt(const QString &Path);
    static QString SetExt(const QString &FileName, const QString &Ext);
    static bool ExtInMask(const QString &Ext, const QString &Mask);
    static QString GetFolder(const QString &Path);
    static QString GetParentFolder(const QString &Folder);
    static QString GetLastFolder(const QString &Path);
    static QString CompactPath(const QString &Path, int MaxChars);
    static QString MakePath(const QStringList &PathElements);
    static QString ValidateFileName(const QString &Path);
    static QString ValidateFolderName(const QString &Path);
    static QString GetFullPath(const QString &BaseFolder, const QString &RelativePath);
    static QString GetFullPath_OrRelative(const QString &BaseFolder, const QString &RealtivePath);
    static QString GetRelativePath(const QString &BaseFolder, const QString &FullPath);
    static QString GetRelativePath_OrFull(const QString &BaseFolder, const QString &FullPath);

    // Existence and queries.
    static bool FileExists(const QString &AFile);
    static bool FolderExists(const QString &Folder);
    static bool RemoteExists(const QString &) { return true; }
    static bool FileExistsOrURL(const QString &AFileName);
    static bool IsFolder(const QString &Name);
    static bool IsEmptyFolder(const QString &Folder);
    static bool HasFiles(const QString &Folder);
    static bool HasFolders(const QString &Folder);
    static bool IsFolderWritable(const QString &Path);
    static qint64 GetSize(const QString &FileName);
    static qint64 GetFolderSize(const QString &Folder);
    static qint64 GetFreeSpace(const QString &Path);
    static QString GetDriveLabel(const QString &Path);
    static TDateTime GetCreationTime(const QString &AFileName);
    static TDateTime GetLastWriteTime(const QString &AFileName);
    static void SetLastWriteTime(const QString &AFileName, TDateTime ATime);
    static bool HasAttribute(const QString &FileName, TAttrOption Attr);
    static bool SetAttributes(const QString &FileName, TAttrOptions Attr);
    static QString SearchFile(const QString &FileName);
    static bool SearchFileExists(const QString &FileName);
    static QString SizeToString(qint64 Size);
    // The existing path that Path names when its components are compared
    // ignoring letter case, the exact name winning; Path itself when none.
    static QString FindPathIgnoreCase(const QString &Path);

    // Folders and names.
    // The folder of a Windows shell special-folder number that has a place
    // here (documents, desktop, configuration, data, the system's folders, and
    // 0x26, the program files: "/opt/" or the folder the variable
    // QUORVANE_PROGRAM_FILES names); raises Exception for any other number.
    static QString GetSystemFolder(int CLSID);
    static QString FolderSystem() { return GetSystemFolder(37); }
    static QString FolderWindows() { return GetSystemFolder(36); }
    static QString GetTempFolder();
    static QString GetTempFile(const QString &ATempFolder = QString(),
                               const QString &APrefix = QString(), int RandomSize = 8);
    static QString GetNonExistingFileName(const QString &FileName);
    static QString GetNonExistingFolder(const QString &Folder);
    static QString GetExistingFolder(const QString &Folder);

    // Changing files and folders.
    static bool CreateFolder(const QString &Path);
    static bool CopyFile(const QString &AFileName, const QString &DestFileName,
                         bool RecycleBin = false);
    static bool MoveFile(const QString &SrcFileName, const QString &DestFileName,
                         bool RecycleBin = false);
    static void CopyFolder(const QString &FromFolder, const QString &ToFolder,
                           bool ClearToFolder = false);
    static bool MoveFolder(const QString &FromFolder, const QString &ToFolder);
    static bool DeleteFile(const QString &AFileName, bool RecycleBin = false);
    // Moves a file or folder to the trash, or deletes it permanently with
    // all its content (symbolic links are removed, never followed).
    static bool ShellDeleteFile(const QString &FileName, bool RecycleBin);
    static void DeleteFiles(const QString &AFolder, const QString &AFilter,
                            TFileFindOptions AOptions = {}, bool RecycleBin = false);
    static void DeleteFiles(const QStringList &AFiles, bool Threaded, bool RecycleBin = false);
    static bool DeleteFolder(const QString &Folder, TFileFindOptions AOptions = {},
                             bool RecycleBin = false, bool LeaveParentFolder = false);
    static bool ClearFolder(const QString &Folder, TFileFindOptions AOptions = {},
                            bool RecycleBin = false);
    static void DeleteEmptyFolders(const QString &Dir, TFileFindOptions AOptions = {},
                                   bool RecycleBin = false);
    // A desktop launcher (LinkName + ".desktop") that starts the target.
    static void CreateLink(const QString &TargetName, const QString &TargetParams,
                           const QString &LinkFolder, const QString &LinkName);
    static void WriteString(const QString &FileName, const QString &Text, bool doAppend = false);
    static QByteArray LoadBufferFromFile(const QString &FileName);
    static void SaveBufferToFile(const QString &FileName, const QByteArray &Buffer);
    static QByteArray StreamToBuffer(QIODevice &Stream);
    static void StreamToFile(QIODevice &Stream, const QString &FileName);
    static QString Base64Encode(const QByteArray &Bytes);
    static QByteArray Base64Decode(const QString &Text);
};
