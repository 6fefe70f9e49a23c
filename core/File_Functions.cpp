// TFileUtil: the command line, the program file, queries on files and folders
// and changes to them. Path texts are in File_Paths.cpp.
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Sys_Functions.h"
#include "core/Thread_Functions.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The local file-system name of a path text; empty for a drive or server path,
// which never exists here.
QString LocalName(const QString &Path)
{
    const QString p = TFileUtil::NativePath(Path);
    const bool drive = p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter();
    return (drive || TFileUtil::IsServerPath(p)) ? QString() : p;
}

fs::path FsPath(const QString &Local)
{
    return fs::path(QFile::encodeName(Local).toStdString());
}

QString CleanAbsolute(const QString &Local)
{
    return QDir::cleanPath(QFileInfo(Local).absoluteFilePath());
}

// "/" or the home folder itself or one of its parents (also when reached
// through a symbolic link): a recursive deletion of these is refused.
bool IsProtectedFolder(const QString &Local)
{
    if (Local.trimmed().isEmpty())
        return true;
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString canonicalHome = QFileInfo(home).canonicalFilePath();
    auto protects = [&](const QString &path) {
        if (path.isEmpty())
            return false;
        if (path == u"/")
            return true;
        for (const QString &h : {home, canonicalHome})
            if (!h.isEmpty() && (h == path || h.startsWith(path + u'/')))
                return true;
        return false;
    };
    return protects(CleanAbsolute(Local)) || protects(QFileInfo(Local).canonicalFilePath());
}

// Deletes a file, a link or a whole folder; links are removed, never followed.
bool RemovePermanently(const QString &Local)
{
    std::error_code error;
    fs::remove_all(FsPath(Local), error);
    return !error;
}

// The work runs through RunWait when asked, else here.
void RunMaybeThreaded(bool Threaded, const std::function<void()> &Work)
{
    if (Threaded)
        TThreadUtil::RunWait(Work);
    else
        Work();
}

// Name and value of "Name=Value"; true when there is a "=".
bool SplitParam(const QString &Arg, QString &Name, QString &Value)
{
    TStringTypeHelper::SplitAt(Arg, QStringLiteral("="), Name, Value);
    return Arg.contains(u'=');
}

TDateTime ToTDateTime(const QDateTime &Value)
{
    TDateTime date = 0;
    TDateTime time = 0;
    const QTime t = Value.time();
    if (!TryEncodeDate(Value.date().year(), Value.date().month(), Value.date().day(), date) ||
        !TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), time))
        return 0;
    return date >= 0 ? date + time : date - time;
}

QDateTime ToQDateTime(TDateTime Value)
{
    int year, month, day, hour, minute, second, msec;
    DecodeDate(Value, year, month, day);
    DecodeTime(Value, hour, minute, second, msec);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

QStringList ProgramArguments()
{
    return QCoreApplication::arguments().mid(1);
}

QString RandomText(int Size)
{
    QString result;
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < Size; ++i) {
        const bool letter = i == 0 || random->bounded(2) == 0;
        result += letter ? QChar(u'A' + random->bounded(24)) : QChar(u'0' + random->bounded(10));
    }
    return result;
}

// Candidates "<Stem><suffix k><Ext>" until Exists answers false.
template <typename TExists, typename TSuffix>
QString FirstFree(const QString &Stem, const QString &Ext, TExists Exists, TSuffix Suffix)
{
    static const QRegularExpression counter(QStringLiteral(" *\\[[0-9]+\\]$"));
    QString stem = Stem;
    stem.remove(counter);
    for (int k = 0;; ++k) {
        const QString candidate = stem + (k > 0 ? Suffix(k) : QString()) + Ext;
        if (!Exists(candidate))
            return candidate;
    }
}

[[noreturn]] void RaiseFileError(const QString &Key, const QString &FileName, const QString &Reason)
{
    throw EFileError(Hooks::GetVarFormat(Key, {FileName, Reason}));
}

void WriteWhole(const QString &FileName, const std::function<bool(QIODevice &)> &Write)
{
    TFileUtil::CreateFolder(FileName);
    QSaveFile file(LocalName(FileName));
    if (!file.open(QIODevice::WriteOnly) || !Write(file) || !file.commit())
        RaiseFileError(QStringLiteral("CantWriteFile"), FileName, file.errorString());
}

} // namespace

// Command line.

bool TFileUtil::HasParam(const QString &ParamName)
{
    return HasParam(ParamName, ProgramArguments());
}

bool TFileUtil::HasParam(const QString &ParamName, const QStringList &Args)
{
    for (const QString &arg : Args) {
        QString name, value;
        SplitParam(arg, name, value);
        for (const char *prefix : {"\\", "/", "-", ""})
            if (name.compare(QLatin1String(prefix) + ParamName, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

QString TFileUtil::GetParamValue(const QString &ParamName)
{
    return GetParamValue(ParamName, ProgramArguments());
}

QString TFileUtil::GetParamValue(const QString &ParamName, const QStringList &Args)
{
    for (const QString &arg : Args) {
        QString name, value;
        const bool hasValue = SplitParam(arg, name, value);
        for (const char *prefix : {"\\", "/"})
            if (name.compare(QLatin1String(prefix) + ParamName, Qt::CaseInsensitive) == 0)
                return hasValue ? DeleteQuotes(value) : QString();
    }
    return QString();
}

QString TFileUtil::ExeParams()
{
    return ProgramArguments().join(u' ');
}

// The program file.

QString TFileUtil::ExeFolder()
{
    return AddSlash(QCoreApplication::applicationDirPath());
}

QString TFileUtil::ExeVersion(bool AddBuild, const QString &BuildText)
{
    const int build = 0;
    QString result = QStringLiteral("%1.%2.%3")
                         .arg(TALLYVOX_VERSION_MAJOR)
                         .arg(TALLYVOX_VERSION_MINOR)
                         .arg(TALLYVOX_VERSION_PATCH);
    if (!AddBuild)
        return result;
    if (BuildText.isEmpty())
        return result + QStringLiteral(".%1").arg(build);
    return result + QStringLiteral(" (%1 %2)").arg(BuildText).arg(build);
}

int TFileUtil::ExeVersionInt()
{
    return TALLYVOX_VERSION_MAJOR * 1000 + TALLYVOX_VERSION_MINOR * 100 +
           TALLYVOX_VERSION_PATCH * 10;
}

QString TFileUtil::ExeVersionMajor()
{
    return QString::number(TALLYVOX_VERSION_MAJOR);
}

QString TFileUtil::ExeInfo(TExeInfo Param)
{
    switch (Param) {
    case TExeInfo::infoCompanyName:
        return QCoreApplication::organizationName();
    case TExeInfo::infoFileDescription:
    case TExeInfo::infoProductName:
        return QStringLiteral(TALLYVOX_FULL_NAME);
    case TExeInfo::infoFileVersion:
    case TExeInfo::infoProductVersion:
        return ExeVersion(true);
    case TExeInfo::infoInternalName:
    case TExeInfo::infoOriginalFilename:
        return QStringLiteral(TALLYVOX_EXE_NAME);
    default:
        return QString();
    }
}

TDateTime TFileUtil::GetCompileTime()
{
    // The program file's modification time is its link time; unlike
    // TSysUtil::GetAppBuildTime the answer stays in UTC.
    const QDateTime linked = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    return linked.isValid() ? ToTDateTime(linked.toUTC()) : 0.0;
}

QString TFileUtil::WorkingFolder()
{
    return QDir::currentPath();
}

// Existence and queries.

bool TFileUtil::FileExists(const QString &AFile)
{
    const QString local = LocalName(AFile);
    if (local.isEmpty())
        return false;
    const QFileInfo info(local);
    return info.exists() && !info.isDir();
}

bool TFileUtil::FolderExists(const QString &Folder)
{
    const QString local = LocalName(Folder);
    return !local.isEmpty() && QFileInfo(local).isDir();
}

bool TFileUtil::FileExistsOrURL(const QString &AFileName)
{
    return IsURL(AFileName) || FileExists(AFileName);
}

bool TFileUtil::IsFolder(const QString &Name)
{
    return HasSlash(Name) || FolderExists(Name);
}

bool TFileUtil::IsEmptyFolder(const QString &Folder)
{
    TFileFind find;
    find.Find(Folder, QStringLiteral("*.*"),
              {TFileFindOption::ffoFiles, TFileFindOption::ffoFolders});
    return find.IsEmpty();
}

bool TFileUtil::HasFiles(const QString &Folder)
{
    return TFileFind::CountFiles(Folder, QStringLiteral("*.*")) > 0;
}

bool TFileUtil::HasFolders(const QString &Folder)
{
    TFileFind find;
    find.FindFolders(Folder, QStringLiteral("*.*"));
    return !find.IsEmpty();
}

bool TFileUtil::IsFolderWritable(const QString &Path)
{
    if (!FolderExists(Path))
        return false;
    QTemporaryFile probe(AddSlash(LocalName(Path)) + QStringLiteral("chk.XXXXXX.tmp"));
    return probe.open();
}

qint64 TFileUtil::GetSize(const QString &FileName)
{
    return FileExists(FileName) ? QFileInfo(LocalName(FileName)).size() : 0;
}

qint64 TFileUtil::GetFolderSize(const QString &Folder)
{
    TFileFind find;
    find.FindFiles(Folder, QStringLiteral("*.*"), true, true);
    qint64 size = 0;
    for (const QString &file : find.FoundFiles)
        size += GetSize(file);
    return size;
}

qint64 TFileUtil::GetFreeSpace(const QString &Path)
{
    const QString local = LocalName(Path);
    if (local.isEmpty())
        return 0;
    const QStorageInfo storage(GetExistingFolder(local));
    return storage.isValid() ? qMax<qint64>(0, storage.bytesAvailable()) : 0;
}

QString TFileUtil::GetDriveLabel(const QString &Path)
{
    const QString local = LocalName(Path);
    if (local.isEmpty())
        return QString();
    const QStorageInfo storage(GetExistingFolder(local));
    return storage.isValid() ? storage.name().toUpper() : QString();
}

TDateTime TFileUtil::GetCreationTime(const QString &AFileName)
{
    if (!FileExists(AFileName) && !FolderExists(AFileName))
        return 0;
    const QDateTime born = QFileInfo(LocalName(AFileName)).birthTime();
    return born.isValid() ? ToTDateTime(born.toLocalTime()) : 0.0;
}

TDateTime TFileUtil::GetLastWriteTime(const QString &AFileName)
{
    if (!FileExists(AFileName) && !FolderExists(AFileName))
        return 0;
    const QDateTime written = QFileInfo(LocalName(AFileName)).lastModified();
    return written.isValid() ? ToTDateTime(written.toLocalTime()) : 0.0;
}

void TFileUtil::SetLastWriteTime(const QString &AFileName, TDateTime ATime)
{
    if (!FileExists(AFileName))
        return;
    QFile file(LocalName(AFileName));
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(ToQDateTime(ATime), QFileDevice::FileModificationTime);
}

bool TFileUtil::HasAttribute(const QString &FileName, TAttrOption Attr)
{
    const QString local = LocalName(FileName);
    const QFileInfo info(local);
    if (local.isEmpty() || !info.exists())
        return false;
    switch (Attr) {
    case TAttrOption::ffReadOnly:
        return !info.permission(QFileDevice::WriteOwner);
    case TAttrOption::ffHidden:
        return info.fileName().startsWith(u'.');
    case TAttrOption::ffDirectory:
        return info.isDir();
    default:
        return false;
    }
}

bool TFileUtil::SetAttributes(const QString &FileName, TAttrOptions Attr)
{
    const QString local = LocalName(FileName);
    if (local.isEmpty() || !QFileInfo::exists(local))
        return false;
    constexpr auto writable = QFileDevice::WriteOwner | QFileDevice::WriteUser |
                              QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QFileDevice::Permissions permissions = QFile::permissions(local);
    if (Attr.Contains(TAttrOption::ffReadOnly))
        permissions &= ~writable;
    else
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    return QFile::setPermissions(local, permissions);
}

QString TFileUtil::SearchFile(const QString &FileName)
{
    QStringList folders{ExeFolder()};
    folders += TSysUtil::SystemPath().split(u':', Qt::SkipEmptyParts);
    for (const QString &folder : folders) {
        const QString candidate = AddSlash(folder) + FileName;
        if (FileExists(candidate))
            return candidate;
    }
    return FileName;
}

bool TFileUtil::SearchFileExists(const QString &FileName)
{
    return FileExists(SearchFile(FileName));
}

QString TFileUtil::SizeToString(qint64 Size)
{
    const QString digits = QString::number(Size);
    const int power = qMin<int>(8, int((digits.size() - 1) / 3));
    if (power == 0)
        return digits + QStringLiteral(" B");
    double value = double(Size);
    for (int i = 0; i < power; ++i)
        value /= 1024;
    return TDoubleTypeHelper::ToStringDigits(value, 2) + u' ' +
           QStringLiteral("kMGTPEZY").at(power - 1) + u'B';
}

QString TFileUtil::FindPathIgnoreCase(const QString &Path)
{
    const QString local = LocalName(Path);
    if (local.isEmpty() || QFileInfo::exists(local))
        return local.isEmpty() ? Path : local;
    QString found = local.startsWith(u'/') ? QStringLiteral("/") : QString();
    const QStringList parts = local.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString exact = found + part;
        if (QFileInfo::exists(exact) || part == u"." || part == u"..") {
            found = exact + u'/';
            continue;
        }
        QStringList names =
            QDir(found.isEmpty() ? QStringLiteral(".") : found)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
        const auto match = std::find_if(names.begin(), names.end(), [&](const QString &name) {
            return name.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (match == names.end())
            return Path;
        found += *match + u'/';
    }
    return local.endsWith(u'/') ? found : found.chopped(1);
}

// Folders and names.

QString TFileUtil::GetSystemFolder(int CLSID)
{
    // The shell's special-folder numbers that have a place here.
    struct TSpecial
    {
        int Id;
        QStandardPaths::StandardLocation Location;
    };
    static const TSpecial specials[] = {
        {0x0005, QStandardPaths::DocumentsLocation},
        {0x0010, QStandardPaths::DesktopLocation},
        {0x001a, QStandardPaths::GenericConfigLocation},
        {0x001c, QStandardPaths::GenericDataLocation},
        {0x0023, QStandardPaths::GenericDataLocation},
    };
    if (CLSID == 0x0024)
        return QStringLiteral("/usr/");
    if (CLSID == 0x0025)
        return QStringLiteral("/usr/bin/");
    // The common program-files folder: where libraries installed by hand go.
    if (CLSID == 0x002b)
        return QStringLiteral("/usr/local/lib/");
    for (const TSpecial &special : specials)
        if (special.Id == CLSID)
            return AddSlash(QStandardPaths::writableLocation(special.Location));
    throw Exception(QStringLiteral("Special folder path not found [%1]!").arg(CLSID));
}

QString TFileUtil::GetTempFolder()
{
    return AddSlash(QDir::tempPath());
}

QString TFileUtil::GetTempFile(const QString &ATempFolder, const QString &APrefix, int RandomSize)
{
    const QString folder = ATempFolder.isEmpty() ? GetTempFolder() : AddSlash(ATempFolder);
    return GetNonExistingFileName(folder + APrefix + RandomText(RandomSize) +
                                  QStringLiteral(".tmp"));
}

QString TFileUtil::GetNonExistingFileName(const QString &FileName)
{
    const QString p = NativePath(FileName);
    const QString ext = GetFileExt(p);
    const QString stem = p.chopped(ext.size());
    return FirstFree(stem, ext, &TFileUtil::FileExists,
                     [](int k) { return QStringLiteral("[%1]").arg(k); });
}

QString TFileUtil::GetNonExistingFolder(const QString &Folder)
{
    return FirstFree(DeleteSlash(Folder), QStringLiteral("/"), &TFileUtil::FolderExists,
                     [](int k) { return QStringLiteral(" [%1]").arg(k); });
}

QString TFileUtil::GetExistingFolder(const QString &Folder)
{
    QString folder = NativePath(Folder);
    while (!folder.isEmpty() && folder != u"/" && !FolderExists(folder))
        folder = GetParentFolder(folder);
    return folder;
}

// Changing files and folders.

bool TFileUtil::CreateFolder(const QString &Path)
{
    const QString p = NativePath(Path);
    if (p.isEmpty() || !p.contains(u'/'))
        return true;
    const QString folder = GetFolder(p);
    if (FolderExists(folder))
        return true;
    const QString local = LocalName(folder);
    if (!local.isEmpty())
        QDir().mkpath(local);
    return FolderExists(p);
}

namespace {

// The checks CopyFile and MoveFile share: the source exists, the target is
// another file, an existing target is gone and its folder exists.
bool PrepareTarget(const QString &Source, const QString &Dest, bool RecycleBin)
{
    if (!TFileUtil::FileExists(Source) || LocalName(Dest).isEmpty())
        return false;
    const QFileInfo from(LocalName(Source));
    const QFileInfo to(LocalName(Dest));
    if (CleanAbsolute(from.filePath()) == CleanAbsolute(to.filePath()) ||
        (to.exists() && from.canonicalFilePath() == to.canonicalFilePath()))
        return false;
    if (TFileUtil::FileExists(Dest) && !TFileUtil::DeleteFile(Dest, RecycleBin))
        return false;
    TFileUtil::CreateFolder(Dest);
    return true;
}

} // namespace

bool TFileUtil::CopyFile(const QString &AFileName, const QString &DestFileName, bool RecycleBin)
{
    if (!PrepareTarget(AFileName, DestFileName, RecycleBin))
        return false;
    const QString source = LocalName(AFileName);
    const QString dest = LocalName(DestFileName);
    // QFile::copy writes a temporary file and renames it: no half copy stays.
    if (!QFile::copy(source, dest))
        return false;
    QFile copy(dest);
    if (copy.open(QIODevice::ReadOnly))
        copy.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    return true;
}

bool TFileUtil::MoveFile(const QString &SrcFileName, const QString &DestFileName, bool RecycleBin)
{
    return PrepareTarget(SrcFileName, DestFileName, RecycleBin) &&
           QFile::rename(LocalName(SrcFileName), LocalName(DestFileName));
}

void TFileUtil::CopyFolder(const QString &FromFolder, const QString &ToFolder, bool ClearToFolder)
{
    if (!FolderExists(FromFolder))
        throw EFileError(QStringLiteral("CopyFolder: Source folder doesn't exist. ") +
                         AddQuotes(FromFolder));
    if (FolderExists(ToFolder) && ClearToFolder)
        TFileUtil::ClearFolder(ToFolder);
    if (!FolderExists(ToFolder) && !CreateFolder(AddSlash(ToFolder)))
        throw EFileError(QStringLiteral("CopyFolder: Can't create destination folder") +
                         AddQuotes(ToFolder));
    const QString from = CleanAbsolute(LocalName(FromFolder));
    const QString to = CleanAbsolute(LocalName(ToFolder));
    if (to.startsWith(from + u'/'))
        RaiseFileError(QStringLiteral("CantCopyFolderIntoItself"), FromFolder, ToFolder);
    std::error_code error;
    fs::copy(FsPath(from), FsPath(to),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                 fs::copy_options::copy_symlinks,
             error);
    if (error)
        RaiseFileError(QStringLiteral("CantCopyFolder"), FromFolder,
                       QString::fromLocal8Bit(error.message().c_str()));
}

bool TFileUtil::MoveFolder(const QString &FromFolder, const QString &ToFolder)
{
    if (!FolderExists(FromFolder) || LocalName(ToFolder).isEmpty())
        return false;
    if (FolderExists(ToFolder) && !DeleteFolder(ToFolder))
        return false;
    CreateFolder(DeleteSlash(ToFolder));
    const QString from = DeleteSlash(LocalName(FromFolder));
    const QString to = DeleteSlash(LocalName(ToFolder));
    std::error_code error;
    fs::rename(FsPath(from), FsPath(to), error);
    if (!error)
        return true;
    // Another file system: copy, then remove the source.
    try {
        CopyFolder(from, to);
    } catch (const Exception &) {
        return false;
    }
    return DeleteFolder(from);
}

bool TFileUtil::DeleteFile(const QString &AFileName, bool RecycleBin)
{
    if (!FileExists(AFileName))
        return false;
    if (RecycleBin)
        return ShellDeleteFile(AFileName, true);
    return QFile::remove(LocalName(AFileName));
}

bool TFileUtil::ShellDeleteFile(const QString &FileName, bool RecycleBin)
{
    const QString local = LocalName(FileName);
    const QFileInfo info(local);
    if (local.isEmpty() || (!info.exists() && !info.isSymLink()))
        return false;
    if (info.isDir() && !info.isSymLink() && IsProtectedFolder(local))
        return false;
    if (RecycleBin)
        return QFile::moveToTrash(local);
    return RemovePermanently(local);
}

void TFileUtil::DeleteFiles(const QString &AFolder, const QString &AFilter,
                            TFileFindOptions AOptions, bool RecycleBin)
{
    const bool threaded = AOptions.Contains(TFileFindOption::ffoThreaded);
    RunMaybeThreaded(threaded, [&] {
        TFileFind find;
        find.FindFiles(AFolder, AFilter, AOptions);
        for (const QString &file : find.FoundFiles) {
            DeleteFile(file, RecycleBin);
            if (!threaded)
                TSysUtil::ProcessMessages(100);
        }
    });
}

void TFileUtil::DeleteFiles(const QStringList &AFiles, bool Threaded, bool RecycleBin)
{
    RunMaybeThreaded(Threaded, [&] {
        for (const QString &file : AFiles)
            DeleteFile(file, RecycleBin);
    });
}

bool TFileUtil::DeleteFolder(const QString &Folder, TFileFindOptions AOptions, bool RecycleBin,
                             bool LeaveParentFolder)
{
    if (FolderExists(Folder)) {
        if (IsProtectedFolder(LocalName(Folder)))
            return false;
        // Deliberately the other way round than DeleteFiles: without
        // ffoThreaded the deletion runs on a worker.
        RunMaybeThreaded(!AOptions.Contains(TFileFindOption::ffoThreaded),
                         [&] { ShellDeleteFile(DeleteSlash(Folder), RecycleBin); });
    }
    if (LeaveParentFolder) {
        CreateFolder(AddSlash(Folder));
        return IsEmptyFolder(Folder);
    }
    return !FolderExists(Folder);
}

bool TFileUtil::ClearFolder(const QString &Folder, TFileFindOptions AOptions, bool RecycleBin)
{
    return DeleteFolder(Folder, AOptions, RecycleBin, true);
}

void TFileUtil::DeleteEmptyFolders(const QString &Dir, TFileFindOptions AOptions, bool RecycleBin)
{
    RunMaybeThreaded(AOptions.Contains(TFileFindOption::ffoThreaded), [&] {
        TFileFind find;
        find.FindFolders(Dir, QStringLiteral("*.*"),
                         AOptions + TFileFindOptions{TFileFindOption::ffoReverseSort});
        for (const QString &folder : find.FoundFiles)
            if (IsEmptyFolder(folder))
                DeleteFolder(folder, {}, RecycleBin, false);
    });
}

void TFileUtil::CreateLink(const QString &TargetName, const QString &TargetParams,
                           const QString &LinkFolder, const QString &LinkName)
{
    // Exec quoting of the desktop entry format: the program in double quotes
    // with " ` $ \ escaped, then "%" doubled and "\" doubled once more for the
    // value itself.
    QString program = NativePath(TargetName);
    for (const char *special : {"\\", "\"", "`", "$"})
        program.replace(QLatin1String(special), u'\\' + QLatin1String(special));
    QString exec = u'"' + program + u'"';
    if (!TargetParams.isEmpty())
        exec += u' ' + TargetParams;
    exec.replace(u'%', QStringLiteral("%%")).replace(u'\\', QStringLiteral("\\\\"));
    const QString name = ValidateFileName(LinkName);
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                        "Path=%3\n")
                             .arg(name, exec, GetFolder(NativePath(TargetName)));
    SaveBufferToFile(AddSlash(LinkFolder) + name + QStringLiteral(".desktop"), text.toUtf8());
}

void TFileUtil::WriteString(const QString &FileName, const QString &Text, bool doAppend)
{
    CreateFolder(FileName);
    QFile file(LocalName(FileName));
    const QIODevice::OpenMode mode = doAppend ? QIODevice::WriteOnly | QIODevice::Append
                                              : QIODevice::WriteOnly | QIODevice::Truncate;
    QByteArray bytes(Text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < Text.size(); ++i) {
        bytes[2 * i] = char(Text.at(i).unicode() & 0xFF);
        bytes[2 * i + 1] = char(Text.at(i).unicode() >> 8);
    }
    if (!file.open(mode) || file.write(bytes) != bytes.size())
        RaiseFileError(QStringLiteral("CantWriteFile"), FileName, file.errorString());
}

QByteArray TFileUtil::LoadBufferFromFile(const QString &FileName)
{
    QFile file(LocalName(FileName));
    if (!file.open(QIODevice::ReadOnly))
        RaiseFileError(QStringLiteral("CantReadFile"), FileName, file.errorString());
    return file.readAll();
}

void TFileUtil::SaveBufferToFile(const QString &FileName, const QByteArray &Buffer)
{
    WriteWhole(FileName, [&](QIODevice &file) { return file.write(Buffer) == Buffer.size(); });
}

QByteArray TFileUtil::StreamToBuffer(QIODevice &Stream)
{
    constexpr qint64 block = 32768;
    QByteArray result;
    QByteArray chunk;
    do {
        chunk = Stream.read(block);
        result += chunk;
    } while (chunk.size() == block);
    return result;
}

void TFileUtil::StreamToFile(QIODevice &Stream, const QString &FileName)
{
    WriteWhole(FileName, [&](QIODevice &file) {
        const QByteArray bytes = StreamToBuffer(Stream);
        return file.write(bytes) == bytes.size();
    });
}

QString TFileUtil::Base64Encode(const QByteArray &Bytes)
{
    return TBytesTypeHelper::ToBase64(Bytes);
}

QByteArray TFileUtil::Base64Decode(const QString &Text)
{
    QByteArray result;
    return TBytesTypeHelper::FromBase64(result, Text);
}
