/*
 * Answers questions about file kinds from one static table and registers extensions with the
 * desktop. The masks are copied into a locked store that can be changed while the program runs;
 * captions and the members of composite kinds stay in the table. A composite has no mask of its
 * own: its masks and filters are built by recursion through its members. Registration writes files
 * whose names derive from one program key, then runs the desktop's tools, and stops at the first
 * error text. Removal rebuilds the same key to find those files again.
 */
#include "core/Extension_Functions.h"

#include "core/Hooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <array>
#include <atomic>
#include <mutex>

namespace {

// A row is either simple, with a mask and no members, or composite, with members and no mask. The
// null mask is what tells them apart.
struct TKind
{
    const char *CaptionKey; // nullptr: no caption
    const char *Mask;       // nullptr: composite
    TExtensionTypes Members;
};

using E = TExtensionType;
// Counts the rows through the last enumerator, so extAny has to stay last when a kind is added.
constexpr int KindCount = static_cast<int>(E::extAny) + 1;

// The rows are indexed by the enumerator's value and must stand in the order of TExtensionType. A
// row left out at the end would be filled with nulls and pass for a composite without members. A
// composite must not reach itself through its members, or GetMask and GetFilter would recurse
// without end.
const std::array<TKind, KindCount> &Kinds()
{
    static const std::array<TKind, KindCount> kinds = {{
        {nullptr, nullptr, {E::extMusic,   E::extVideo,   E::extMedia,        E::extPelmaroList,
                            E::extProList, E::extM3U,     E::extWinampList,   E::extPlayList,
                            E::extText,    E::extHTML,    E::extPelmaroMedia, E::extZip,
                            E::ext7Zip,    E::extArchive, E::extXML,          E::extImage,
                            E::extExe,     E::extBatch,   E::extExcel,        E::extAny}},
        {"Mask.Music", "*.aac;*.ac3;*.aiff;*.ape;*.flac;*.mp3;*.ogg;*.wav;*.wma", {}},
        {"Mask.Video", "*.mpg;*.mp4;*.avi;*.mov;*.mkv;*.ts;*.vob", {}},
        {nullptr, nullptr, {E::extMusic, E::extVideo}},
        {"Mask.PelmaroList", "*.mpl;*.jpl;*.ppl;*.npl;*.fpl;*.hpl;*.spl", {}},
        {"Mask.PelmaroList", "*.pro", {}},
        {"Mask.WinampLists", "*.m3u", {}},
        {"Mask.WinampLists", "*.pls;*.m3u", {}},
        {nullptr, nullptr, {E::extPelmaroList, E::extProList, E::extWinampList}},
        {"Mask.Text", "*.txt;*.doc;*.rtf", {}},
        {"Mask.HTML", "*.html;*.htm", {}},
        {nullptr, nullptr, {E::extMedia, E::extPlayList, E::extText}},
        {"Mask.Zip", "*.zip", {}},
        {"Mask.7Zip", "*.7z", {}},
        {nullptr, nullptr, {E::extZip, E::ext7Zip}},
        {"Mask.XML", "*.xml", {}},
        {"Mask.Image", "*.jpg;*.png;*.bmp", {}},
        {"Mask.Exe", "*.exe", {}},
        {"Mask.Batch", "*.cmd;*.bat", {}},
        {"Mask.Excel", "*.xls;*.xlsx", {}},
        {"Mask.AllFiles", "*.*", {}},
    }};
    return kinds;
}

const TKind &KindOf(TExtensionType type)
{
    return Kinds()[static_cast<int>(type)];
}
bool IsComposite(TExtensionType type)
{
    return KindOf(type).Mask == nullptr;
}

// The stored mask texts, filled from the table at first use.
struct TMaskStore
{
    // Guards Masks, which GetMask reads and SetMask writes, possibly from different threads.
    std::mutex Lock;
    std::array<QString, KindCount> Masks;
    TMaskStore()
    {
        // The slots of composites stay empty; GetMask never reads them.
        for (int i = 0; i < KindCount; ++i)
            if (Kinds()[i].Mask)
                Masks[i] = QLatin1String(Kinds()[i].Mask);
    }
};

// A local static is built once even when several threads come first together, and only when a mask
// is first needed.
TMaskStore &Store()
{
    static TMaskStore store;
    return store;
}

// Null until a display is installed; errors are then only returned. Being atomic, it needs no lock
// when it is set and read on different threads.
std::atomic<TExtension::TErrorDisplay> gErrorDisplay{nullptr};

// Walks the enumeration rather than the set, so the parts come in the order of TExtensionType
// however the set was written. A kind reached twice through nested composites is also listed
// twice.
template <typename TEach>
QString JoinKinds(const TExtensionTypes &types, const QString &sep, TEach each)
{
    QStringList parts;
    for (int i = 0; i < KindCount; ++i) {
        const auto type = static_cast<TExtensionType>(i);
        if (types.Contains(type))
            parts << each(type);
    }
    return parts.join(sep);
}

// After the split, captions stand at even positions and masks at odd ones:
// "Music|*.mp3|Text|*.txt" gives masks at 1 and 3. The readers of filters below rely on this.
QStringList SplitFilter(const QString &filters)
{
    QStringList items = filters.split(u'|');
    for (QString &item : items)
        item = item.trimmed();
    return items;
}

// The extension of a file name with its dot; empty without one.
QString FileExt(const QString &file)
{
    // The folder part is cut off first, so that a dot in a folder name is not taken for the
    // extension. Of several dots the last one counts: "a.tar.gz" gives ".gz".
    const QString name = QFileInfo(file).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

// The key "MyApp.abc" gives "application/x-myapp-abc". The MIME package, the desktop entry and the
// default setting must all carry this same type, or the desktop does not connect them.
QString MimeTypeOf(const QString &programKey)
{
    QString name = programKey.toLower();
    name.replace(u'.', u'-');
    return QStringLiteral("application/x-") + name;
}

QString DataFolder(const QString &sub)
{
    // This is the user's own data folder, so registering changes nothing for other users.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + sub;
}

QString MimePackagePath(const QString &programKey)
{
    return DataFolder(QStringLiteral("mime/packages/")) + programKey + QStringLiteral(".xml");
}

QString DesktopFilePath(const QString &programKey)
{
    return DataFolder(QStringLiteral("applications/")) + programKey + QStringLiteral(".desktop");
}

// The program's icon as the build puts it beside the program: "Images/" and
// the program's name with ".png".
QString ProgramIconSource(const QString &exe)
{
    const QFileInfo info(exe);
    return info.absolutePath() + QStringLiteral("/Images/") + info.completeBaseName() +
           QStringLiteral(".png");
}

// Where the desktop finds an icon named programKey.
QString IconPath(const QString &programKey)
{
    return DataFolder(QStringLiteral("icons/hicolor/256x256/apps/")) + programKey +
           QStringLiteral(".png");
}

QString CannotWrite(const QString &path)
{
    return QStringLiteral("Can't open, create or delete file: ") + QDir::toNativeSeparators(path);
}

// Replaces the file atomically; the error text, empty on success.
QString WriteWhole(const QString &path, const QString &text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return CannotWrite(path);
    QSaveFile file(path);
    // The new text goes to a temporary file that takes the old one's place only at commit. When an
    // earlier step fails, the temporary file is dropped and the old content stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return CannotWrite(path);
    return QString();
}

// Copies a file atomically; the error text, empty on success.
QString CopyWhole(const QString &from, const QString &to)
{
    // The source is opened before any folder is made, so a missing source leaves nothing behind.
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("Can't open file: ") + QDir::toNativeSeparators(from);
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return CannotWrite(to);
    QSaveFile file(to);
    if (!file.open(QIODevice::WriteOnly) || file.write(source.readAll()) < 0 || !file.commit())
        return CannotWrite(to);
    return QString();
}

// A file that is already gone counts as success. UnAssociate needs this, because the desktop entry
// and the icon exist only for some registrations.
QString RemoveFile(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        return CannotWrite(path);
    return QString();
}

// Runs a desktop tool with an argument list (never through a shell).
QString RunTool(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    // This joined text serves the error messages only; the process gets the list itself.
    QString command = program + u' ' + arguments.join(u' ');
    if (path.isEmpty())
        return QStringLiteral("Can't run: ") + command;
    QProcess process;
    process.start(path, arguments);
    // Blocks the calling thread for up to 30 seconds without serving events. A failed start, a
    // timeout, a crash and a non-zero exit code all end in the same error text.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        // Matters after a timeout, when the tool is still running; on a process that has ended it
        // does nothing.
        process.kill();
        return QStringLiteral("Can't run: ") + command;
    }
    return QString();
}

QString MimePackage(const QString &mimeType, const QString &comment, const QString &ext)
{
    // The texts land in XML attributes and content, where a raw "&", "<" or quote would break the
    // package. The extension brings its own dot, so ".abc" gives the pattern "*.abc".
    const auto escape = [](const QString &t) { return t.toHtmlEscaped(); };
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"%1\">\n"
               "    <comment>%2</comment>\n"
               "    <glob pattern=\"*%3\"/>\n"
               "  </mime-type>\n"
               "</mime-info>\n")
        .arg(escape(mimeType), escape(comment), escape(ext));
}

// A desktop entry's Exec quoting: the program in double quotes, its own quotes,
// backslashes, dollars and backquotes escaped.
QString QuoteExec(const QString &exe)
{
    // For example, /opt/a$b becomes "/opt/a\$b", with the double quotes included.
    QString quoted;
    for (const QChar c : exe) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

// Icon: the icon's name in the desktop's icon theme; none when empty.
QString DesktopEntry(const QString &name, const QString &exe, const QString &mimeType,
                     const QString &icon)
{
    // The %f is no place marker for arg, which looks for digits; it stays in the entry, where the
    // desktop puts the file to open. All values are filled in by one call, so a "%1" inside a name
    // is not replaced again. The fourth value is a whole line with its line end, or nothing, which
    // avoids an empty Icon key. NoDisplay keeps the entry out of the menus.
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2 %f\n"
                          "MimeType=%3;\n%4NoDisplay=true\n")
        .arg(name, QuoteExec(exe), mimeType,
             icon.isEmpty() ? QString() : QStringLiteral("Icon=") + icon + u'\n');
}

// Associate and UnAssociate leave through here, so an error is shown at most once and is returned
// in either case.
QString Finish(const QString &error, bool showError)
{
    if (showError && !error.isEmpty())
        if (const TExtension::TErrorDisplay display = gErrorDisplay.load())
            display(error);
    return error;
}

QString Blankless(const QString &text)
{
    QString result = text;
    result.remove(u' ');
    return result;
}

} // namespace

QString TExtension::GetMask(TExtensionType AType)
{
    // Must come before the lock: Masks calls GetMask again for each member, and this mutex cannot
    // be locked twice by one thread.
    if (IsComposite(AType))
        return Masks(KindOf(AType).Members);
    TMaskStore &store = Store();
    std::lock_guard lock(store.Lock);
    return store.Masks[static_cast<int>(AType)];
}

void TExtension::SetMask(TExtensionType AType, const QString &Value)
{
    // Filters and masks built after this call use the new text; strings handed out earlier keep
    // the old one.
    TMaskStore &store = Store();
    std::lock_guard lock(store.Lock);
    store.Masks[static_cast<int>(AType)] = Value;
}

QString TExtension::Masks(const TExtensionTypes &ATypes)
{
    return JoinKinds(ATypes, QStringLiteral(";"), [](TExtensionType t) { return GetMask(t); });
}

QString TExtension::GetExt(TExtensionType AType)
{
    QString mask = GetMask(AType);
    return mask.remove(u'*');
}

QString TExtension::Caption(TExtensionType AType)
{
    const char *key = KindOf(AType).CaptionKey;
    return key ? Hooks::GetVar(QLatin1String(key)) : QString();
}

QString TExtension::GetFilter(TExtensionType AType)
{
    const TKind &kind = KindOf(AType);
    // A composite gives one caption and mask pair for each member, not one pair with all masks:
    // extMedia yields the music pair followed by the video pair.
    if (IsComposite(AType))
        return Filters(kind.Members);
    if (!kind.CaptionKey)
        return QString();
    return Caption(AType) + u'|' + GetMask(AType);
}

QString TExtension::Filters(const TExtensionTypes &ATypes)
{
    return JoinKinds(ATypes, QStringLiteral("|"), [](TExtensionType t) { return GetFilter(t); });
}

bool TExtension::ExtIn(const QString &AExt, const TExtensionTypes &AExtTypes)
{
    // An empty extension would leave a lone "*" to look for, which occurs in nearly every mask
    // list.
    if (AExt.isEmpty())
        return false;
    const QString wanted = u'*' + AExt.toLower();
    for (int i = 0; i < KindCount; ++i) {
        const auto type = static_cast<TExtensionType>(i);
        // Looks for a piece of the mask text, not for a whole item as the mask-list form of FileIn
        // does. Both sides are lowered, so masks stored in capitals match too.
        if (AExtTypes.Contains(type) && GetMask(type).toLower().contains(wanted))
            return true;
    }
    return false;
}

bool TExtension::FileIn(const QString &AFile, const TExtensionTypes &AExtTypes)
{
    return ExtIn(FileExt(AFile).toLower(), AExtTypes);
}

bool TExtension::FileIn(const QString &AFile, const QString &AExtensions)
{
    // Only a list that is exactly "*.*" accepts every file; as one item among others it is
    // compared like any other mask.
    if (AExtensions == QStringLiteral("*.*"))
        return true;
    if (AExtensions.isEmpty())
        return false;
    // "Song.MP3" gives "*.mp3", which matches the second item of "*.ogg; *.mp3" once the blank is
    // trimmed. A name without an extension gives "*" and matches only an item that is just "*".
    const QString wanted = u'*' + FileExt(AFile).toLower();
    for (const QString &item : AExtensions.toLower().split(u';')) {
        const QString mask = item.trimmed();
        if (!mask.isEmpty() && mask.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString TExtension::FilterByIndex(const QString &Filters, int Index)
{
    const QStringList items = SplitFilter(Filters);
    // Pair Index needs 2 * Index items. The product is computed in qsizetype, so a large Index
    // does not overflow int.
    if (Index < 1 || items.size() < 2 * qsizetype(Index))
        return QString();
    // With "Music|*.mp3|Text|*.txt" and Index 2 this takes item 3, "*.txt", and answers ".txt". Of
    // several masks only the first loses its "*".
    return items[2 * Index - 1].mid(1);
}

int TExtension::FilterIndexByExt(const QString &Filters, const QString &Ext)
{
    const QStringList items = SplitFilter(Filters);
    // A caption at the end without a mask is ignored. The answer counts from 0 while FilterByIndex
    // counts from 1, so add 1 before passing it on.
    for (qsizetype pair = 0; 2 * pair + 1 < items.size(); ++pair)
        if (items[2 * pair + 1].contains(Ext, Qt::CaseInsensitive))
            return static_cast<int>(pair);
    return 0;
}

QString TExtension::QtFilter(const QString &Filters)
{
    const QStringList items = SplitFilter(Filters);
    QStringList parts;
    // "Music|*.mp3; *.ogg|All|*.*" becomes "Music (*.mp3 *.ogg);;All (*)". Qt separates masks by
    // blanks and filters by two semicolons.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        QStringList masks = items[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &mask : masks)
            mask = mask.trimmed();
        // Qt's dialogs take "*" for every file; "*.*" would hide names without a dot.
        masks.replaceInStrings(QRegularExpression(QStringLiteral("^\\*\\.\\*$")),
                               QStringLiteral("*"));
        parts << items[i] + QStringLiteral(" (") + masks.join(u' ') + u')';
    }
    return parts.join(QStringLiteral(";;"));
}

QString TExtension::ExtensionKey(const QString &Extension)
{
    // Cuts at the first dot, unlike FileExt: "a.tar.gz" gives ".tar.gz". Both "abc" and ".abc"
    // give ".abc".
    const qsizetype dot = Extension.indexOf(u'.');
    if (dot >= 1)
        return Extension.mid(dot);
    if (Extension.startsWith(u'.') || Extension.isEmpty())
        return Extension;
    return u'.' + Extension;
}

// "My App" with "abc" gives "MyApp.abc". This key names the registration's files, so UnAssociate
// finds them only with the same name and extension.
QString TExtension::ProgramKey(const QString &Extension, const QString &AppName)
{
    return Blankless(AppName) + ExtensionKey(Extension);
}

QString TExtension::Associate(const QString &Extension, const QString &AppName,
                              const QString &ExeName, int IconIndex, bool UseDefaultCommand,
                              bool ShowError)
{
    Q_UNUSED(IconIndex); // a desktop entry names its icon by theme, not by index
    const QString ext = ExtensionKey(Extension);
    // Less than two characters means an empty text or a lone dot, which would make a pattern that
    // names no extension.
    if (ext.size() < 2)
        return Finish(QStringLiteral("No file extension given"), ShowError);
    const QString programKey = ProgramKey(Extension, AppName);
    const QString mimeType = MimeTypeOf(programKey);
    // The steps run in order and each needs an empty error from the one before. Nothing is rolled
    // back: files written before a failure stay until UnAssociate removes them.
    QString error =
        WriteWhole(MimePackagePath(programKey), MimePackage(mimeType, Blankless(AppName), ext));
    // Without the default command only the MIME type is registered; no desktop entry, icon or
    // default program is set.
    if (error.isEmpty() && UseDefaultCommand) {
        const QString name = Hooks::GetVar(QStringLiteral("OpenIn")) + u' ' + Blankless(AppName);
        // The program's icon goes into the user's icon theme with its entry.
        const QString iconSource = ProgramIconSource(ExeName);
        // A program without an icon file is no error; its entry is then written without an Icon
        // line.
        const bool hasIcon = QFileInfo(iconSource).isFile();
        if (hasIcon)
            error = CopyWhole(iconSource, IconPath(programKey));
        if (error.isEmpty())
            error =
                WriteWhole(DesktopFilePath(programKey),
                           DesktopEntry(name, ExeName, mimeType, hasIcon ? programKey : QString()));
        // Comes after the entry is written, because xdg-mime is given the entry's file name.
        if (error.isEmpty())
            error = RunTool(
                QStringLiteral("xdg-mime"),
                {QStringLiteral("default"), programKey + QStringLiteral(".desktop"), mimeType});
    }
    if (error.isEmpty())
        error = UpdateIconCache();
    return Finish(error, ShowError);
}

QString TExtension::UnAssociate(const QString &Extension, const QString &AppName, bool ShowError)
{
    const QString ext = ExtensionKey(Extension);
    if (ext.size() < 2)
        return Finish(QStringLiteral("No file extension given"), ShowError);
    const QString programKey = ProgramKey(Extension, AppName);
    // Removes what Associate may have written, under the same key, and then rebuilds the database
    // so that the type disappears there too. A failed removal stops the rest.
    QString error = RemoveFile(MimePackagePath(programKey));
    if (error.isEmpty())
        error = RemoveFile(DesktopFilePath(programKey));
    if (error.isEmpty())
        error = RemoveFile(IconPath(programKey));
    if (error.isEmpty())
        error = UpdateIconCache();
    return Finish(error, ShowError);
}

QString TExtension::UpdateIconCache()
{
    const QString mime = DataFolder(QStringLiteral("mime"));
    // The tool reads its packages from this folder, which may not exist yet when nothing was ever
    // registered for this user.
    if (!QDir().mkpath(mime + QStringLiteral("/packages")))
        return CannotWrite(mime);
    return RunTool(QStringLiteral("update-mime-database"), {mime});
}

void TExtension::SetErrorDisplay(TErrorDisplay Display)
{
    // Passing null turns the display off again; Finish loads the pointer once, so its test and its
    // call see the same value.
    gErrorDisplay.store(Display);
}
