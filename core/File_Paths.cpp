// Path texts of TFileUtil: no file-system access here except where IsFolder
// is asked (GetFolder, AddFolderSlash).
#include "core/File_Functions.h"

namespace {

using TStringTypeHelper::Trim;

// Looser than IsDrivePath: no slash has to follow the colon, so "D:a.mp3" counts as having a
// drive.
bool HasDriveColon(const QString &P)
{
    return P.size() >= 2 && P.at(1) == u':';
}

// Index of the first character of the name: after the last "/" or after the
// drive colon. A colon elsewhere is part of a native name.
qsizetype NameStart(const QString &P)
{
    // A path that ends with "/" gives its own length here, so the name taken from that index is
    // empty.
    const qsizetype slash = P.lastIndexOf(u'/');
    if (slash >= 0)
        return slash + 1;
    return HasDriveColon(P) ? 2 : 0;
}

// Native paths compare exactly; drive and server paths as their system did.
Qt::CaseSensitivity PathCase(const QString &P)
{
    return (HasDriveColon(P) || TFileUtil::IsServerPath(P)) ? Qt::CaseInsensitive
                                                            : Qt::CaseSensitive;
}

// "." and ".." segments resolved (".." above the start is dropped), empty
// segments removed; a leading and a trailing "/" are kept.
QString Canonicalize(const QString &P)
{
    // The parts work as a stack: in "a/../../b" the first ".." removes "a", the second finds
    // nothing to remove, and "b" is left.
    QStringList parts;
    for (const QString &segment : P.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (segment != u".") {
            parts << segment;
        }
    }
    QString result = parts.join(u'/');
    if (P.startsWith(u'/'))
        result.prepend(u'/');
    // The split loses the closing slash, and a final "." or ".." names a folder as well, so
    // "a/b/.." gives "a/". Without the check for remaining parts, "/" would become "//", which
    // reads as the start of a server path.
    const bool endsAsFolder = P.endsWith(u'/') || P.endsWith(u"/.") || P.endsWith(u"/..");
    if (endsAsFolder && !parts.isEmpty())
        result += u'/';
    return result;
}

// The root that a leading "/" of a relative path refers to.
QString RootOf(const QString &Base)
{
    // Servers are tested first because GetDrive answers for them too, but with the share included.
    // A relative base has no root and gives an empty text.
    if (TFileUtil::IsServerPath(Base))
        return TFileUtil::GetServerRoot(Base);
    const QString drive = TFileUtil::GetDrive(Base);
    if (!drive.isEmpty())
        return drive + u'/';
    return Base.startsWith(u'/') ? QStringLiteral("/") : QString();
}

// The relative text of Destination seen from the folder Origin.
QString RelativeText(const QString &Origin, const QString &Destination)
{
    const Qt::CaseSensitivity cs = PathCase(Origin);
    if (Destination.isEmpty() || Origin.compare(Destination, cs) == 0)
        return QStringLiteral(".");
    if (Origin.isEmpty())
        return Destination;
    const QString originDrive = TFileUtil::GetDrive(Origin);
    const QString destDrive = TFileUtil::GetDrive(Destination);
    if (!destDrive.isEmpty() && originDrive.compare(destDrive, Qt::CaseInsensitive) != 0)
        return Destination;
    if (!originDrive.isEmpty() && Destination.startsWith(u'/') && !Destination.startsWith(u"//"))
        return originDrive + Destination;

    // Rooted means that a "/" follows the drive part, which is empty for a native path.
    auto rooted = [](const QString &P) {
        const qsizetype at = TFileUtil::GetDrive(P).size();
        return at < P.size() && P.at(at) == u'/';
    };
    // A relative Destination is taken as lying inside a rooted Origin: "/m/" and "a.mp3" give
    // "/m/a.mp3".
    if (rooted(Origin) && !rooted(Destination)) {
        QString tail = Destination;
        if (tail.startsWith(u'/'))
            tail.remove(0, 1);
        return TFileUtil::AddSlash(Origin) + tail;
    }
    // Each Origin segment after the shared start costs one "..": from "/m/a/b/" to "/m/c/x.mp3"
    // only "m" is shared, which gives "../../c/x.mp3". Origin must therefore be a folder, since a
    // file name at its end would add a step.
    const QStringList from = Origin.split(u'/', Qt::SkipEmptyParts);
    const QStringList to = Destination.split(u'/', Qt::SkipEmptyParts);
    qsizetype same = 0;
    while (same < from.size() && same < to.size() && from[same].compare(to[same], cs) == 0)
        ++same;
    QStringList result;
    for (qsizetype i = same; i < from.size(); ++i)
        result << QStringLiteral("..");
    result << to.mid(same);
    return result.join(u'/');
}

} // namespace

QString TFileUtil::NativePath(const QString &Path)
{
    QString result = Path;
    return result.replace(u'\\', u'/');
}

QString TFileUtil::StoredPathText(const QString &Path, bool Backslashes)
{
    // Tested first, because a URL is neither a drive nor a full path and would get backslashes
    // when Backslashes is set.
    if (IsURL(Path))
        return Path;
    const bool Windows = IsDrivePath(Path) || IsServerPath(Path);
    if (!Windows && (!Backslashes || IsFullPath(Path)))
        return Path;
    QString result = Path;
    return result.replace(u'/', u'\\');
}

QString TFileUtil::AddSlash(const QString &Path)
{
    // A blank text stays empty; with a slash added it would turn from "no folder" into the root
    // "/".
    if (Trim(Path).isEmpty())
        return QString();
    const QString result = NativePath(Path);
    return result.endsWith(u'/') ? result : result + u'/';
}

QString TFileUtil::AddFolderSlash(const QString &Path)
{
    return IsFolder(Path) ? AddSlash(Path) : NativePath(Path);
}

QString TFileUtil::DeleteSlash(const QString &Path)
{
    // Removes one slash at most, and does so for a root too: "/" becomes empty and "D:/" becomes
    // "D:". GetFullPath relies on this when it puts a root before a text that starts with "/".
    const QString result = NativePath(Path);
    return result.endsWith(u'/') ? result.chopped(1) : result;
}

bool TFileUtil::HasSlash(const QString &Path)
{
    return Path.endsWith(u'/') || Path.endsWith(u'\\');
}

QString TFileUtil::AddQuotes(const QString &S, bool IfHasSpace)
{
    if (IfHasSpace && !S.contains(u' '))
        return S;
    // Trimming comes before the quotes are removed, so that outer blanks don't hide them and a
    // quoted text isn't quoted twice.
    return u'"' + DeleteQuotes(Trim(S)) + u'"';
}

QString TFileUtil::DeleteQuotes(const QString &S)
{
    QString result = S;
    if (result.startsWith(u'"'))
        result.remove(0, 1);
    if (result.endsWith(u'"'))
        result.chop(1);
    return result;
}

QString TFileUtil::GetDrive(const QString &Path)
{
    const QString p = NativePath(Path);
    if (HasDriveColon(p))
        return p.left(2);
    if (!IsServerPath(p))
        return QString();
    // For a server path the drive is server and share without a closing slash: "//server/share/x"
    // gives "//server/share".
    const qsizetype serverEnd = p.indexOf(u'/', 2);
    if (serverEnd < 0)
        return p;
    const qsizetype shareEnd = p.indexOf(u'/', serverEnd + 1);
    return shareEnd < 0 ? p : p.left(shareEnd);
}

QString TFileUtil::GetServerRoot(const QString &Path)
{
    const QString p = NativePath(Path);
    // Stops after the server name, before the share, and keeps the slash: "//server/share/x" gives
    // "//server/". Without a slash after the name the result is empty.
    const qsizetype slash = p.indexOf(u'/', 2);
    return slash < 0 ? QString() : p.left(slash + 1);
}

bool TFileUtil::IsServerPath(const QString &Path)
{
    return NativePath(Path.left(2)) == u"//";
}

bool TFileUtil::IsDrivePath(const QString &Path)
{
    // The slash is required, so "D:a.mp3" is not absolute here.
    return Path.size() >= 3 && Path.at(1) == u':' && (Path.at(2) == u'/' || Path.at(2) == u'\\');
}

bool TFileUtil::IsFullPath(const QString &Path)
{
    return Path.startsWith(u'/') || Path.startsWith(u'\\') || IsDrivePath(Path);
}

bool TFileUtil::IsURL(const QString &AFileName)
{
    for (const char *scheme : {"http://", "https://", "ftp://"})
        if (AFileName.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    return false;
}

bool TFileUtil::SameDrive(const QString &Path1, const QString &Path2)
{
    // Servers compare without their shares, so two shares of one server count as the same drive.
    // Two native paths both have an empty drive and match as well.
    if (IsServerPath(Path1))
        return GetServerRoot(Path1).compare(GetServerRoot(Path2), Qt::CaseInsensitive) == 0;
    return GetDrive(Path1).compare(GetDrive(Path2), Qt::CaseInsensitive) == 0;
}

QString TFileUtil::GetFileName(const QString &Path)
{
    const QString p = NativePath(DeleteQuotes(Path));
    return p.mid(NameStart(p));
}

QString TFileUtil::GetFileNameNoExt(const QString &Path)
{
    const QString name = GetFileName(Path);
    return name.left(name.size() - GetFileExt(name).size());
}

QString TFileUtil::GetFileExt(const QString &FileName)
{
    const QString p = NativePath(FileName);
    // The last dot counts only inside the name: "/a.b/c" has no extension, while ".profile" is all
    // extension. The dot is part of the result.
    const qsizetype dot = p.lastIndexOf(u'.');
    return dot >= NameStart(p) ? p.mid(dot) : QString();
}

QString TFileUtil::GetExt(const QString &FileName, bool RemoveDot)
{
    const QString ext = GetFileExt(FileName);
    return RemoveDot ? ext.mid(1) : ext;
}

bool TFileUtil::HasExtension(const QString &FileName)
{
    return !GetFileExt(FileName).isEmpty();
}

QString TFileUtil::RemoveExt(const QString &Path)
{
    const QString p = NativePath(Path);
    const qsizetype ext = GetFileExt(p).size();
    return ext > 0 ? p.chopped(ext) : p;
}

QString TFileUtil::SetExt(const QString &FileName, const QString &Ext)
{
    // Ext is appended, not exchanged: "a.tar" with ".gz" becomes "a.tar.gz".
    return GetFileExt(FileName) == Ext ? FileName : FileName + Ext;
}

bool TFileUtil::ExtInMask(const QString &Ext, const QString &Mask)
{
    // Ext must bring its dot: ".MP3" is looked up as "*.mp3" in the mask.
    return Mask.toLower().contains(u'*' + Ext.toLower());
}

QString TFileUtil::GetFolder(const QString &Path)
{
    // An existing folder given without a closing slash comes back without one, so callers that
    // append to the result must add it.
    const QString p = NativePath(Path);
    if (p.endsWith(u'/') || IsFolder(p))
        return p;
    const QString unquoted = DeleteQuotes(p);
    return unquoted.left(NameStart(unquoted));
}

QString TFileUtil::GetParentFolder(const QString &Folder)
{
    const QString p = DeleteSlash(Folder);
    return p.left(p.lastIndexOf(u'/') + 1);
}

QString TFileUtil::GetLastFolder(const QString &Path)
{
    const QString folder = HasSlash(Path) ? NativePath(Path) : GetFolder(Path);
    return GetFileName(DeleteSlash(folder));
}

QString TFileUtil::CompactPath(const QString &Path, int MaxChars)
{
    if (Path.size() <= MaxChars)
        return Path;
    const QString p = NativePath(Path);
    const QString name = p.mid(NameStart(p));
    if (name.size() > MaxChars)
        return QStringLiteral("...") + name.right(MaxChars);
    // MaxChars counts the kept characters and the dots come on top: "/music/album/song.mp3" with
    // 15 keeps 7 of the folder and 8 of the name, giving "/music/.../song.mp3".
    return p.left(NameStart(p)).left(MaxChars - name.size()) + QStringLiteral(".../") + name;
}

QString TFileUtil::MakePath(const QStringList &PathElements)
{
    QString result;
    for (const QString &element : PathElements)
        result = result.isEmpty() ? NativePath(element) : AddSlash(result) + NativePath(element);
    // A server path keeps the two slashes it starts with.
    const bool server = IsServerPath(result);
    // An element that starts with "/" doubles the slash at its joint. The replacement also
    // shortens a server's opening slashes, which the next step restores.
    result.replace(QStringLiteral("//"), QStringLiteral("/"));
    return server && !IsServerPath(result) ? u'/' + result : result;
}

QString TFileUtil::ValidateFileName(const QString &Path)
{
    QString result;
    // Separators are dropped too, so the result is a single name, possibly empty.
    for (QChar c : Path)
        if (c.unicode() >= 32 && !QStringView(u"\"*/:<>?\\|").contains(c))
            result += c;
    return Trim(result);
}

QString TFileUtil::ValidateFolderName(const QString &Path)
{
    QString result;
    // Separators and the colon stay, so a whole path can be passed.
    for (QChar c : Path)
        if (c.unicode() >= 32 && !QStringView(u"\"<>|").contains(c))
            result += c;
    return NativePath(Trim(result));
}

QString TFileUtil::GetFullPath(const QString &BaseFolder, const QString &RelativePath)
{
    const QString relative = NativePath(RelativePath);
    if (BaseFolder.isEmpty() || IsURL(RelativePath) || IsDrivePath(relative) ||
        IsServerPath(relative))
        return IsURL(RelativePath) ? RelativePath : relative;
    const QString base = GetFolder(BaseFolder);
    if (relative.isEmpty() || relative == u"/")
        return base;
    const QString root = RootOf(base);
    const QString rootNoSlash = DeleteSlash(root);
    // A leading "/" means the root of the base: "/Music/a.mp3" seen from "D:/Lists/" becomes
    // "D:/Music/a.mp3".
    if (relative.startsWith(u'/'))
        return rootNoSlash + relative;
    // The root is cut off before resolving, so ".." can't climb above it: "D:/Lists/Rock/" with
    // "../a.mp3" resolves "Lists/Rock/../a.mp3" to "Lists/a.mp3", then puts "D:/" back.
    const QString canonical = Canonicalize(AddSlash(base.mid(root.size())) + relative);
    return (canonical.startsWith(u'/') ? rootNoSlash : root) + canonical;
}

QString TFileUtil::GetFullPath_OrRelative(const QString &BaseFolder, const QString &RealtivePath)
{
    return BaseFolder.isEmpty() ? RealtivePath : GetFullPath(BaseFolder, RealtivePath);
}

QString TFileUtil::GetRelativePath(const QString &BaseFolder, const QString &FullPath)
{
    if (IsURL(FullPath))
        return FullPath;
    if (BaseFolder.isEmpty() || (IsServerPath(FullPath) && !IsServerPath(BaseFolder)))
        return NativePath(FullPath);
    QString base = GetFolder(BaseFolder);
    QString full = NativePath(FullPath);
    if (!SameDrive(base, full))
        return full;
    // Both server roots are swapped for one placeholder drive, because RelativeText would see
    // different shares as different drives. "//srv/music/" and "//srv/data/a.mp3" become
    // "c:/music/" and "c:/data/a.mp3", giving "../data/a.mp3".
    if (IsServerPath(base)) {
        const QString serverRoot = GetServerRoot(base);
        const QString drive = QStringLiteral("c:/");
        base.replace(base.indexOf(serverRoot, 0, Qt::CaseInsensitive), serverRoot.size(), drive);
        const qsizetype at = full.indexOf(serverRoot, 0, Qt::CaseInsensitive);
        if (at >= 0)
            full.replace(at, serverRoot.size(), drive);
    }
    QString result = RelativeText(base, full);
    if (result == u".")
        result.clear();
    // Splitting dropped the closing slash of a folder, so it is added again; the empty result for
    // the base folder itself stays empty.
    return HasSlash(FullPath) ? AddSlash(result) : result;
}

QString TFileUtil::GetRelativePath_OrFull(const QString &BaseFolder, const QString &FullPath)
{
    // Without a base the text comes back untouched, whereas GetRelativePath would change its
    // separators.
    return BaseFolder.isEmpty() ? FullPath : GetRelativePath(BaseFolder, FullPath);
}
