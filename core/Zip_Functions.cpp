/*
 * Packs and unpacks archives by running 7z as a child process. PackFile and PackFolder end in
 * PackFiles, which fills a temporary archive from a list file and renames it over the target. Both
 * unpacking methods end in Extract, which has UnsafeEntry judge a listing before extraction
 * starts. Callers must handle two kinds of failure: EZipError for a missing 7z, an uncreatable
 * folder or a refused entry, and false for a failed run or file step.
 */
#include "core/Zip_Functions.h"
#include "core/Exe_Functions.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Type_Functions.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <filesystem>

namespace {

const QString kZipExe = QStringLiteral("7z");

// Removes the file when the scope ends, unless it was released.
class TTempFile
{
public:
    explicit TTempFile(QString AName) : FName(std::move(AName)) {}
    ~TTempFile()
    {
        if (!FName.isEmpty())
            QFile::remove(FName);
    }
    TTempFile(const TTempFile &) = delete;
    TTempFile &operator=(const TTempFile &) = delete;
    const QString &Name() const { return FName; }
    void Release() { FName.clear(); }

private:
    QString FName;
};

void EnsureFolder(const QString &Folder)
{
    if (TFileUtil::FolderExists(Folder) || TFileUtil::CreateFolder(TFileUtil::AddSlash(Folder)))
        return;
    throw EZipError(
        Hooks::GetVarFormat(QStringLiteral("CantCreateFolder"), {TFileUtil::GetFolder(Folder)}));
}

// Run7z gives the child another working directory, where a relative path would point elsewhere, so
// paths are fixed here first.
QString Absolute(const QString &Path)
{
    return QFileInfo(TFileUtil::NativePath(Path)).absoluteFilePath();
}

// Runs 7-Zip in Folder and answers its exit code (-1 when it did not run).
// Names are UTF-8 whatever this process's locale is, so that 7-Zip stores
// and reads them without loss.
int Run7z(const QStringList &Args, const QString &Folder, QByteArray *Output = nullptr)
{
    const QString exe = TZipUtil::GetZipExePath(true);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(Folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With an empty standard input, a question from 7-Zip meets end of file instead of waiting for
    // an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!Output)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start(exe, Args);
    const int code = WaitForProcess(process);
    if (Output)
        *Output = process.readAllStandardOutput();
    return code;
}

// Exit code 1 is 7-Zip's warning and still counts as success; 2 and above are errors, and -1 means
// it did not run.
bool Succeeded(int ExitCode)
{
    return ExitCode >= 0 && ExitCode < 2;
}

// A free name beside the archive that keeps its extension last, as 7-Zip
// picks the format from it.
QString TempArchiveName(const QString &Zip)
{
    const QString ext = TFileUtil::GetFileExt(Zip);
    const QString temp = TFileUtil::GetTempFile(TFileUtil::GetFolder(Zip),
                                                u'~' + TFileUtil::GetFileNameNoExt(Zip) + u'-', 6);
    // Swapping the extension makes a different name from the one GetTempFile gave, so it must be
    // checked again for being free.
    return TFileUtil::GetNonExistingFileName(TFileUtil::RemoveExt(temp) + ext);
}

// Writes one path per line, relative to ParentFolder: with parent /d, /d/x/y.txt becomes x/y.txt.
// Files that do not exist are left out without an error.
bool WriteListFile(const QString &ListFile, const QString &ParentFolder, const QStringList &Files)
{
    QStringList lines;
    for (const QString &file : Files)
        if (TFileUtil::FileExists(file))
            lines << TFileUtil::GetRelativePath(ParentFolder, file);
    try {
        return TStringsTypeHelper::SaveToFileUTF8(lines, ListFile);
    } catch (const Exception &) {
        return false;
    }
}

// Lists the archive; false when 7-Zip cannot read it. Raises EZipError for an
// entry that could write outside the target folder.
bool CheckEntries(const QString &Zip, const QString &Folder)
{
    QByteArray listing;
    // -slt prints one "key = value" line per property, the form UnsafeEntry parses, and -sccUTF-8
    // matches the fromUtf8 below.
    const QStringList args{QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-sccUTF-8"),
                           QStringLiteral("--"), Zip};
    if (!Succeeded(Run7z(args, Folder, &listing)))
        return false;
    const QString unsafe = TZipUtil::UnsafeEntry(QString::fromUtf8(listing));
    if (!unsafe.isEmpty())
        throw EZipError(Hooks::GetVarFormat(QStringLiteral("ZipUnsafeEntry"), {Zip, unsafe}));
    return true;
}

bool Extract(const QString &ToFolder, const QString &ZipFileName, bool KeepPaths,
             const QString &Mask)
{
    // The folder must exist before the listing, as both 7-Zip runs use it as their working
    // directory.
    EnsureFolder(ToFolder);
    const QString folder = Absolute(ToFolder);
    const QString zip = Absolute(ZipFileName);
    if (!CheckEntries(zip, folder))
        return false;
    // The x command recreates stored folders, e drops them. -y overwrites existing files without
    // asking, and -- keeps a Mask beginning with a dash from being read as a switch.
    const QStringList args{KeepPaths ? QStringLiteral("x") : QStringLiteral("e"),
                           QStringLiteral("-y"),
                           QStringLiteral("-r"),
                           QStringLiteral("-o") + folder,
                           QStringLiteral("--"),
                           zip,
                           Mask};
    return Succeeded(Run7z(args, folder));
}

// Other attributes may stand before the Unix mode, so only the last word counts: "A lrwxrwxrwx"
// gives ten characters starting with l, a link; "-rw-r--r--" does not.
bool IsLinkMode(const QString &Value)
{
    const QString mode = Value.section(u' ', -1, -1, QString::SectionSkipEmpty);
    return mode.size() == 10 && mode.startsWith(u'l');
}

// The dots must be a whole path part: a/../b is refused, a..b is not. The colon test catches drive
// forms such as C:x.
bool IsUnsafePath(const QString &Path)
{
    const QString path = TFileUtil::NativePath(Path);
    return path.startsWith(u'/') || (path.size() >= 2 && path.at(1) == u':') ||
           path.split(u'/').contains(QStringLiteral(".."));
}

} // namespace

QString TZipUtil::GetZipExePath(bool RaizeExeption)
{
    const QString found = TFileUtil::SearchFile(kZipExe);
    if (found != kZipExe && QFileInfo(found).isExecutable())
        return found;
    if (RaizeExeption)
        throw EZipError(kZipExe + QStringLiteral(" not found!"));
    return QString();
}

bool TZipUtil::PackFiles(const QString &ParentFolder, const QStringList &Files,
                         const QString &ZipFileName, bool AppendToArchive)
{
    const QString zip = Absolute(ZipFileName);
    EnsureFolder(TFileUtil::GetFolder(zip));
    // Called only for its exception, so that a missing 7z is reported before any archive is
    // copied.
    GetZipExePath(true);
    TTempFile archive(TempArchiveName(zip));
    // 7-Zip adds to this copy, so the old archive stays as it was until the rename. With no
    // archive yet, appending simply starts a new one.
    if (AppendToArchive && TFileUtil::FileExists(zip) && !QFile::copy(zip, archive.Name()))
        return false;
    TTempFile list(TFileUtil::GetTempFile(TFileUtil::GetTempFolder(), QStringLiteral("7z"), 10));
    if (!WriteListFile(list.Name(), ParentFolder, Files))
        return false;
    QStringList args{QStringLiteral("a")};
    if (zip.endsWith(QStringLiteral(".zip")))
        args << QStringLiteral("-tzip");
    args << QStringLiteral("-scsUTF-8") << QStringLiteral("-i@") + list.Name()
         << QStringLiteral("-y") << QStringLiteral("--") << archive.Name();
    // The working directory has to be the folder that the paths in the list are relative to.
    if (!Succeeded(Run7z(args, Absolute(ParentFolder))) || !TFileUtil::FileExists(archive.Name()))
        return false;
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(archive.Name()).toStdString(),
                            QFile::encodeName(zip).toStdString(), error);
    if (error)
        return false;
    archive.Release();
    return true;
}

bool TZipUtil::PackFile(const QString &ParentFolder, const QString &FileName,
                        const QString &ZipFileName, bool AppendToArchive)
{
    const QString parent = ParentFolder.isEmpty() ? TFileUtil::GetFolder(FileName) : ParentFolder;
    return PackFiles(parent, {FileName}, ZipFileName, AppendToArchive);
}

bool TZipUtil::PackFolder(const QString &Folder, const QString &ZipFileName, bool ParentFolderName,
                          const QString &FileMask, bool Recurse, bool AppendToArchive)
{
    TFileFind find;
    find.FindFiles(Folder, FileMask, TFileFind::ToOptions(Recurse, false));
    const QString folder = TFileUtil::AddSlash(Folder);
    // Decides the stored names: for x.txt in /data/set, the parent folder gives set/x.txt and the
    // folder itself gives x.txt.
    const QString parent = ParentFolderName ? TFileUtil::GetParentFolder(folder) : folder;
    return PackFiles(parent, find.FoundFiles, ZipFileName, AppendToArchive);
}

bool TZipUtil::UnpackFiles(const QString &ToFolder, const QString &ZipFileName,
                           const QString &ZipMask, bool UseFullPath)
{
    return Extract(ToFolder, ZipFileName, UseFullPath, ZipMask);
}

bool TZipUtil::UnpackFolder(const QString &ToFolder, const QString &ZipFileName,
                            const QString &ZipFolder)
{
    return Extract(ToFolder, ZipFileName, true, TFileUtil::AddSlash(ZipFolder) + u'*');
}

QString TZipUtil::UnsafeEntry(const QString &Listing)
{
    const QStringList lines = Listing.split(QRegularExpression(QStringLiteral("\r?\n")));
    // The header above the dashes has its own Path line naming the archive. CheckEntries is given
    // an absolute path, so reading from the top would refuse every archive.
    const qsizetype start = lines.indexOf(QStringLiteral("----------"));
    if (start < 0)
        return QString();
    QString path;
    for (qsizetype i = start + 1; i < lines.size(); ++i) {
        const QString key = lines[i].section(QStringLiteral(" = "), 0, 0);
        // Everything after the first separator is kept, so an entry named "a = b" stays whole.
        const QString value = lines[i].section(QStringLiteral(" = "), 1);
        if (key == u"Path") {
            path = value;
            if (IsUnsafePath(path))
                return path;
        } else if (((key == u"Attributes" || key == u"Mode") && IsLinkMode(value)) ||
                   ((key == u"Symbolic Link" || key == u"Hard Link" || key == u"Link") &&
                    !value.trimmed().isEmpty())) {
            // An entry's Path line comes before its other properties, so path still names the
            // entry these link marks belong to.
            return path;
        }
    }
    return QString();
}
