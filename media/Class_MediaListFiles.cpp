// The list files that carry media lists to and from ordinary players:
// extended M3U and PLS.
#include "core/Exception.h"
#include "core/Extension_Functions.h"
#include "core/File_Functions.h"
#include "core/Hooks.h"
#include "core/Time_Functions.h"
#include "core/Type_Functions.h"
#include "framework/Language_Functions.h"
#include "framework/MessageBox_Functions.h"
#include "media/Class_MediaList.h"
#include "media/Class_PlayLists.h"
#include "media/Class_ProList.h"

namespace {

// Control characters never stand in a list a player wrote: a file holding
// them is binary data read as text, and none of its lines names a file.
bool IsListText(const QStringList &Lines)
{
    // One such character anywhere rejects the whole file, not just its line. A file without lines
    // passes and simply gives no items.
    for (const QString &Line : Lines)
        for (const QChar C : Line)
            if (C.unicode() < 0x20 && C != u'\t')
                return false;
    return true;
}

// Whole seconds; a negative length ("-1" marks a stream or an unknown
// length) or a text that is no number reads as unknown.
TDateTime SecondsValue(const QString &Text)
{
    // " 215 " reads as 215 seconds. "12.5" and a number too large for an int fail the conversion
    // and give 0, as "0" and "-1" do.
    bool Ok = false;
    const int Seconds = Text.trimmed().toInt(&Ok);
    return Ok && Seconds > 0 ? TimeUtil().SecToTime(Seconds) : 0;
}

QString ListItemPath(const QString &Folder, const QString &Path)
{
    return TFileUtil::GetFullPath(Folder, Path);
}

// The key without its entry number: "File12" is "File".
QString KeyWithoutNumber(const QString &Key)
{
    // Only digits at the end are cut: "File" stays whole, "File1a" stays whole and "12" becomes
    // empty.
    qsizetype End = Key.size();
    while (End > 0 && Key.at(End - 1).isDigit())
        --End;
    return Key.left(End);
}

// The static inside the function is built at its first use, so the limit can be read or set during
// the start of the program whatever the order of initialisation.
std::atomic<qsizetype> &ListImportLimitValue()
{
    static std::atomic<qsizetype> Limit{DefaultListImportLimit};
    return Limit;
}

[[noreturn]] void RaiseImportLimit(const QString &FileName, qsizetype Limit)
{
    throw EListImportLimit(
        Hooks::GetVarFormat(QStringLiteral("ListImportLimit"), {FileName, QString::number(Limit)}));
}

// Counts the items one list file gives, up to the limit.
class TImportBudget
{
public:
    explicit TImportBudget(const QString &FileName) : FFileName(FileName) {}
    void Take()
    {
        // With a limit of 3, three calls pass and the fourth raises. The readers call this before
        // they add the item, so exactly the first three are in the list by then.
        if (++FTaken > FLimit)
            RaiseImportLimit(FFileName, FLimit);
    }

private:
    // Only a reference: the name must outlive the budget. The readers pass their own parameter,
    // which does.
    const QString &FFileName;
    // Read once when the budget is made, so a change of the limit during an import does not touch
    // the file being read.
    const qsizetype FLimit = ListImportLimit();
    qsizetype FTaken = 0;
};

} // namespace

qsizetype ListImportLimit()
{
    // Relaxed order is enough because the number stands alone; no other data is published along
    // with it.
    return ListImportLimitValue().load(std::memory_order_relaxed);
}

void SetListImportLimit(qsizetype Items)
{
    ListImportLimitValue().store(Items > 0 ? Items : DefaultListImportLimit,
                                 std::memory_order_relaxed);
}

std::unique_ptr<TMedia> TMediaList::NewItem()
{
    // Count() covers everything the list holds, so the limit measures one file only when the read
    // begins with an empty list, as ExpandListFile arranges with a new TProList.
    if (FItemLimit > 0 && Count() >= FItemLimit)
        RaiseImportLimit(ListDataFile().FileName(), FItemLimit);
    return Base::NewItem();
}

bool TMediaList::ImportFile(const TMedia *Media, QString FileName, TMediaImportMode ImportMode)
{
    FDefMedia = Media ? Media : &DefaultMedia();
    // The template is only borrowed from the caller. The guard clears the pointer on every way
    // out, including a raised EListImportLimit, and ImportOne may therefore be called only while
    // ImportFile is running.
    struct TForget
    {
        const TMedia *&Template;
        ~TForget() { Template = nullptr; }
    } Forget{FDefMedia};
    if (FileName.isEmpty())
        FileName =
            FDefMedia->FileName().isEmpty() ? FDefMedia->TextFileName : FDefMedia->FileName();
    if (FileName.isEmpty())
        return false;
    const bool IsList = TExtension::FileIn(FileName, {TExtensionType::extPlayList});
    // A file that is no list has nothing to expand, so this also keeps mimAsk from putting the
    // question for it.
    if (!IsList)
        ImportMode = TMediaImportMode::mimDoNotExpand;
    if (ImportMode == TMediaImportMode::mimAsk)
        ImportMode = TMessageBox::YesNo(nullptr, GetVar(QStringLiteral("PlayListRead")) +
                                                     QStringLiteral("\n\r") + FileName)
                         ? TMediaImportMode::mimExpand
                         : TMediaImportMode::mimDoNotExpand;
    if (ImportMode == TMediaImportMode::mimExpand && IsList)
        ExpandListFile(FileName);
    else
        ImportOne(FileName);
    return !IsEmpty();
}

void TMediaList::ImportFiles(const QStringList &Files, TMediaImportMode ImportMode)
{
    // An EListImportLimit from one file ends the loop: the files after it are not imported, and
    // what was added before stays.
    for (const QString &FileName : Files)
        ImportFile(nullptr, FileName, ImportMode);
}

void TMediaList::ImportOne(const QString &FileName)
{
    static const TExtensionTypes Importable{TExtensionType::extMedia, TExtensionType::extPlayList,
                                            TExtensionType::extText};
    if (!TExtension::FileIn(FileName, Importable))
        return;
    auto Item = std::make_unique<TMedia>();
    // The template is copied first and the name set over it; in the other order the template's
    // name would replace the imported one.
    Item->Assign(static_cast<const TBasicProp &>(*FDefMedia));
    if (TExtension::FileIn(FileName, {TExtensionType::extText}))
        Item->TextFileName = FileName;
    else
        Item->SetFileName(FileName);
    Add(std::move(Item), false, -1);
}

void TMediaList::ExpandListFile(const QString &FileName)
{
    if (TExtension::FileIn(FileName, {TExtensionType::extWinampList})) {
        ImportWinampList(FileName);
        return;
    }
    if (TExtension::FileIn(FileName, {TExtensionType::extPelmaroList})) {
        ExpandPlayList(FileName);
    } else if (TExtension::FileIn(FileName, {TExtensionType::extProList})) {
        TProList List;
        // The limit has to be set before the load, since NewItem checks it while the file is read.
        // The lists that ImportWinampList reads are counted by TImportBudget instead.
        List.Medias().SetItemLimit(ListImportLimit());
        try {
            if (List.LoadFromFile(FileName))
                AddListCopy(List.Medias());
        } catch (const EListImportLimit &) {
            // What was read is kept, as far as the limit.
            AddListCopy(List.Medias());
            // The rethrow skips the removal at the end of this method, so it is done here as well.
            // It goes over the whole list, not only the items just added, and compares the names
            // exactly, letter case included.
            RemoveWhere([&FileName](const TMedia &Item) { return Item.FileName() == FileName; });
            throw;
        }
    } else {
        return;
    }
    // A list that names itself would otherwise be expanded again and again
    // by whoever expands this list.
    RemoveWhere([&FileName](const TMedia &Item) { return Item.FileName() == FileName; });
}

// The playlist is a local object whose items end with it, so copies are added. A playlist that
// does not load adds nothing.
void TMediaList::ExpandPlayList(const QString &FileName)
{
    TPlayList List;
    if (!List.LoadFromFile(FileName))
        return;
    // The playlist's reader blanks the name of an item that names the
    // playlist itself: such an item names nothing any more and is left out.
    for (TMedia *Item : List.Medias())
        if (!Item->FileName().isEmpty() || !Item->TextFileName.isEmpty())
            AddCopy(Item, false, -1);
}

// The template here is DefaultMedia, not the one given to ImportFile. Duration and title are set
// even when they are 0 and empty, so the template's own values do not show through. The list owns
// the new item; the pointer returned is for filling in details, as ReadPLS does.
TMedia *TMediaList::AddFromTemplate(const QString &FileName, TDateTime Duration,
                                    const QString &Title)
{
    auto Item = std::make_unique<TMedia>();
    Item->Assign(static_cast<const TBasicProp &>(DefaultMedia()));
    Item->SetFileName(FileName);
    Item->SetDuration(Duration);
    Item->SetTitle(Title);
    return Add(std::move(Item), false, -1);
}

void TMediaList::ImportWinampList(const QString &FileName)
{
    QStringList Lines;
    // Both tests come before the first item is added, so a rejected file leaves the list
    // untouched.
    if (!TStringsTypeHelper::LoadFromFileUTF8(Lines, FileName) || !IsListText(Lines))
        return;
    const QString Ext = TFileUtil::GetExt(FileName).toLower();
    if (Ext == u".m3u")
        ReadM3U(Lines, FileName);
    else if (Ext == u".pls")
        ReadPLS(Lines, FileName);
}

void TMediaList::ReadM3U(const QStringList &Lines, const QString &FileName)
{
    const QString Folder = TFileUtil::GetFolder(FileName);
    TImportBudget Budget(FileName);
    TDateTime Duration = 0;
    QString Title;
    for (const QString &Line : Lines) {
        if (Line.compare(u"#EXTM3U", Qt::CaseInsensitive) == 0)
            continue;
        if (Line.startsWith(u"#EXTINF")) {
            // In "#EXTINF:215,Song" the colon is at 7 and the comma at 11, so the length is the
            // text from 8 to 10, "215", and the title starts at 12. Without a comma all the rest
            // is read as the length and the title is empty; without a colon the length text is
            // empty and gives 0.
            const qsizetype Colon = Line.indexOf(u':');
            const qsizetype Comma = Line.indexOf(u',');
            const qsizetype From = Colon < 0 ? Line.size() : Colon + 1;
            const qsizetype To = Comma < From ? Line.size() : Comma;
            Duration = SecondsValue(Line.mid(From, To - From));
            Title = Comma < 0 ? QString() : Line.mid(Comma + 1);
            continue;
        }
        if (Line.isEmpty() || Line.startsWith(u'#'))
            continue;
        Budget.Take();
        AddFromTemplate(ListItemPath(Folder, Line), Duration, Title);
        // Length and title belong to the next path only; a path without its own #EXTINF line must
        // not inherit them.
        Duration = 0;
        Title.clear();
    }
}

void TMediaList::ReadPLS(const QStringList &Lines, const QString &FileName)
{
    const QString Folder = TFileUtil::GetFolder(FileName);
    TImportBudget Budget(FileName);
    // The item of the latest File line. Entry numbers are not compared: a Title or Length line
    // goes to the File line before it, and one that comes before the first File line is dropped.
    TMedia *Current = nullptr;
    for (const QString &Line : Lines) {
        // The split is at the first equals sign, so a title or path may contain more of them.
        // Lines without one, such as the "[playlist]" heading, are passed over.
        const qsizetype Equal = Line.indexOf(u'=');
        if (Equal < 0)
            continue;
        const QString Key = KeyWithoutNumber(Line.left(Equal));
        const QString Value = Line.mid(Equal + 1);
        if (Key.compare(u"File", Qt::CaseInsensitive) == 0) {
            Budget.Take();
            Current = AddFromTemplate(ListItemPath(Folder, Value), 0, QString());
        } else if (Current && Key.compare(u"Title", Qt::CaseInsensitive) == 0)
            Current->SetTitle(Value);
        else if (Current && Key.compare(u"Length", Qt::CaseInsensitive) == 0)
            Current->SetDuration(SecondsValue(Value));
    }
}

void TMediaList::ExportPlayList(const QString &ListFileName)
{
    const QString Ext = TFileUtil::GetExt(ListFileName).toLower();
    if (Ext == u".m3u") {
        WriteM3U(ListFileName);
    } else if (Ext == u".pro") {
        TProList List;
        // The items are copied into the temporary list, so this list keeps its own.
        List.Medias().AddListCopy(*this);
        List.SaveToFile(ListFileName);
    }
}

void TMediaList::WriteM3U(const QString &ListFileName)
{
    const QString Folder = TFileUtil::GetFolder(ListFileName);
    QStringList Lines{QStringLiteral("#EXTM3U")};
    for (TMedia *Item : *this) {
        // An item without a media file, such as one with only a text file, has no path to write
        // and is left out with its #EXTINF line.
        if (Item->FileName().isEmpty())
            continue;
        Lines.append(QStringLiteral("#EXTINF:") +
                     QString::number(TimeUtil().ToSecInt(Item->Duration())) + u',' + Item->Title());
        Lines.append(
            TFileUtil::StoredPathText(TFileUtil::GetRelativePath(Folder, Item->FileName())));
    }
    // Written as UTF-8, the encoding ImportWinampList reads; a failed write raises.
    TStringsTypeHelper::WriteToFileOrRaise(Lines, ListFileName, TTextEncoding::UTF8, false);
}
