/*
 * Holds one playlist, made of a header, media items, folder lists and a retransmit source, and
 * turns it into sectioned text and back. Two flags choose whether Read takes the header, the items
 * or both. The items also carry fields derived from the header (play type, list file name, list
 * title), which TestMedias fills in after a read and which are stripped while the list is written.
 * The rest builds display titles and default file names from the header's start time and type.
 */
#include "media/Class_PlayLists.h"

#include "core/File_Functions.h"
#include "core/FormatSettings.h"
#include "core/Hooks.h"
#include "core/TextEncoding.h"
#include "media/Class_CommonSettings_Media.h"

#include <vector>

namespace {

const QString HeaderSection = QStringLiteral("[Header]");
const QString FilesSection = QStringLiteral("[Files]");
const QString VersionLine = QStringLiteral("Version=2");
const QString Separator = QStringLiteral(" | ");

// The playlist fields of one item, kept while the items are written without them.
struct TItemListFields
{
    // Not owned: the playlist must keep its items for as long as the saved record is in use.
    TMedia *Item;
    TPlayType PlayType;
    QString ListFileName;
    QString ListTitle;
};

// Strips the items' playlist fields for a write and, unless the write is
// marked done, puts back exactly what they held: a failed write leaves the
// loaded items as they were.
class TStrippedItems
{
public:
    explicit TStrippedItems(TPlayList &List)
    {
        // The fields are saved before TestMedias(true) empties them; the other order would save
        // blanks.
        for (TMedia *Item : List.Medias())
            FSaved.push_back({Item, Item->PlayType, Item->ListFileName, Item->ListTitle});
        List.TestMedias(true);
    }
    // Also runs when an exception leaves the scope, which is how a failed write gets its fields
    // back.
    ~TStrippedItems()
    {
        if (!FDone)
            Restore();
    }
    TStrippedItems(const TStrippedItems &) = delete;
    TStrippedItems &operator=(const TStrippedItems &) = delete;
    // After this the items stay stripped, so the caller has to fill them again, as SaveToFile does
    // with TestMedias(false).
    void Done() { FDone = true; }

private:
    std::vector<TItemListFields> FSaved;
    bool FDone = false;

    void Restore()
    {
        for (const TItemListFields &Saved : FSaved) {
            Saved.Item->PlayType = Saved.PlayType;
            Saved.Item->ListFileName = Saved.ListFileName;
            Saved.Item->ListTitle = Saved.ListTitle;
        }
    }
};

// Reading sets both flags back on the way out, whatever happens.
class TPartRead
{
public:
    TPartRead(bool &Header, bool &Medias, bool ReadHeader) : FHeader(Header), FMedias(Medias)
    {
        // Exactly one of the two flags is set during a part read.
        FHeader = ReadHeader;
        FMedias = !ReadHeader;
    }
    ~TPartRead()
    {
        // Sets true instead of the earlier values, so outside a part read Read takes both parts.
        FHeader = true;
        FMedias = true;
    }
    TPartRead(const TPartRead &) = delete;
    TPartRead &operator=(const TPartRead &) = delete;

private:
    bool &FHeader;
    bool &FMedias;
};

// A date of 0 or less means the list is bound to a day type, not a date. The day type with ordinal
// 3 then gives "03", while a dated list gives a text such as "2024-05-17".
QString DatePart(TDateTime ADate, TDayType ADay)
{
    if (ADate > 0)
        return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate, StorageFormatSettings());
    return u'0' + QString::number(int(ADay));
}

QString TimePart(TDateTime ATime)
{
    // Dashes replace the colons because Windows does not allow a colon in a file name. A negative
    // time counts as midnight, "00-00-00".
    return FormatDateTime(QStringLiteral("hh-nn-ss"), ATime > 0 ? ATime : 0,
                          StorageFormatSettings());
}

QString ReduceDoubleBlanks(QString Text)
{
    // One pass is not enough: four blanks become two, and only the next pass makes them one. Each
    // pass shortens the text, so the loop ends.
    while (Text.contains(QStringLiteral("  ")))
        Text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return Text;
}

bool TitleWithFileName()
{
    const TCommonSettingsMedia *Settings = MediaSettings();
    return Settings && Settings->Mode_PlayList_TitleWithFileName();
}

} // namespace

TPlayList::TPlayList()
    : FFolderLists(std::make_unique<TFolderLists>(true)),
      FMedias(std::make_unique<TMediaList>(true)),
      FRetransmitSource(std::make_unique<TRetransmitSource>())
{
    Ini.Setup(HeaderSection, QStringLiteral("Description"), false);
    FRetransmitSource->Clear();
}

TPlayList::~TPlayList() = default;

void TPlayList::Clear()
{
    TBasicProp::Clear();
    ListID.clear();
    Header.Clear();
    FFolderLists->Clear();
    FMedias->Clear();
    FRetransmitSource->Clear();
}

void TPlayList::Assign(const TBasicProp &Value)
{
    TBasicProp::Assign(Value);
    const auto *Other = dynamic_cast<const TPlayList *>(&Value);
    if (!Other || Other == this)
        return;
    ListID = Other->ListID;
    Header = Other->Header;
    FMedias->AssignCopy(*Other->FMedias);
    FFolderLists->AssignCopy(*Other->FFolderLists);
    FRetransmitSource->Assign(*Other->FRetransmitSource);
}

void TPlayList::ReadHeader(const QStringList &SL)
{
    Header.Clear();
    qsizetype I = 0;
    while (I < SL.size() && !TStringTypeHelper::SameText(SL.at(I), HeaderSection))
        ++I;
    for (++I; I < SL.size() && !SL.at(I).startsWith(u'['); ++I) {
        const QString &Line = SL.at(I);
        const qsizetype At = Line.indexOf(u'=');
        // Splits at the first equals sign only, so "Title=A=B" gives the value "A=B". Lines
        // without one are skipped.
        if (At >= 0)
            Header.Read(Line.left(At), Line.mid(At + 1));
    }
    FRetransmitSource->Clear();
    FRetransmitSource->Read(SL);
    FFolderLists->Read(SL);
    // Must follow the folder lists' read, since it removes entries from them.
    TestHeader();
}

void TPlayList::Read(const QStringList &SL)
{
    if (FLoadHeader)
        ReadHeader(SL);
    if (FLoadMedias) {
        FMedias->LoadFromStrings(SL);
        // Copies header values into the items, so the header has to be read first. In a read of
        // the items alone they take the header already in memory.
        TestMedias(false);
    }
}

void TPlayList::Write(QStringList &SL, bool AddSection)
{
    Q_UNUSED(AddSection);
    TBasicProp::Write(SL, true);
    Header.Write(SL, TPlayListVersion::plvCurrent);
    // Other play types do not store their retransmit source, even if it holds data.
    if (Header.PlayType == TPlayType::ptSource)
        FRetransmitSource->Write(SL, true);
    if (!FFolderLists->IsEmpty())
        FFolderLists->Write(SL, true);
    if (!FMedias->IsEmpty())
        FMedias->Write(SL, true);
}

// Unlike Write, this leaves out the retransmit source and writes the [Files] section even when
// there are no items.
void TPlayList::WriteVersion1(QStringList &SL)
{
    SL.append(VersionLine);
    SL.append(HeaderSection);
    Header.Write(SL, TPlayListVersion::plvVersion1);
    if (!FFolderLists->IsEmpty())
        FFolderLists->Write(SL, true);
    SL.append(QString());
    SL.append(FilesSection);
    for (TMedia *Item : *FMedias) {
        Item->WriteVersion(SL, false, 1);
        SL.append(QString());
    }
}

void TPlayList::SaveToFile(const QString &AFileName)
{
    // The name comes first because TestHeader and TestMedias compare paths with it to find entries
    // that point at the playlist itself.
    SetDataFileName(AFileName);
    // Brings the duration and file count in the header up to date before they are written.
    UpdateMediaTimes(0);
    TestHeader();
    TStrippedItems Stripped(*this);
    Ini.DataSaveToFile(false);
    Stripped.Done();
    // Fills the stripped fields again, now with the new file name and the title that belongs to
    // it.
    TestMedias(false);
}

void TPlayList::SaveVersion1(const QString &AFileName)
{
    // A copy, as the next SetDataFileName changes the name it is read from.
    const QString OwnName = DataFile.FileName();
    struct TRestoreName
    {
        TPlayList &List;
        const QString &Name;
        // Gives the playlist its own name back on each way out, including a failed write, so this
        // export does not rebind it to the exported file.
        ~TRestoreName() { List.RestoreFileName(Name); }
    } RestoreName{*this, OwnName};
    SetDataFileName(AFileName);
    QStringList SL;
    {
        // Done is not called here, so the items get their fields back at the end of this block,
        // before the file is written.
        TStrippedItems Stripped(*this);
        WriteVersion1(SL);
    }
    TStringsTypeHelper::WriteToFileOrRaise(SL, AFileName, TTextEncoding::ANSI, false);
}

void TPlayList::SetDataFileName(const QString &AFileName)
{
    TBasicProp::SetDataFileName(AFileName);
    // The lists receive the name as DataFile now holds it, not the raw argument, so all of them
    // agree.
    FMedias->SetDataFileName(DataFile.FileName());
    FFolderLists->SetDataFileName(DataFile.FileName());
}

void TPlayList::RestoreFileName(const QString &AFileName)
{
    // A playlist without a file stays without one.
    if (AFileName.isEmpty())
        DataFile.SetFileName(AFileName);
    SetDataFileName(AFileName);
}

bool TPlayList::LoadHeader(const QString &FileName)
{
    // The guard is destroyed only after the return value is computed, so the flags hold for the
    // whole LoadFromFile call.
    const TPartRead Part(FLoadHeader, FLoadMedias, true);
    return LoadFromFile(FileName);
}

bool TPlayList::LoadMedias(const QString &AFileName)
{
    const TPartRead Part(FLoadHeader, FLoadMedias, false);
    return LoadFromFile(AFileName);
}

// The header's duration and count are derived from the items and go stale when those change, until
// this runs again.
void TPlayList::UpdateMediaTimes(TDateTime FirstDateTime)
{
    FMedias->CalcStartStopTime(FirstDateTime);
    Header.Duration = FMedias->GetMixDuration();
    Header.FilesCount = FMedias->Count();
}

bool TPlayList::IsOwnFile(const QString &FileName) const
{
    // Without the checks for empty names, a playlist that has no file yet could match entries that
    // have no path.
    return !FileName.isEmpty() && !DataFile.FileName().isEmpty() &&
           PropListDetail::SamePathKey(FileName) ==
               PropListDetail::SamePathKey(DataFile.FileName());
}

void TPlayList::TestHeader()
{
    // Entries are removed inside the loop, so it walks ReverseList and not the folder lists
    // themselves. An entry naming this playlist's own file would make the list contain itself.
    for (TFolderList *Folder : FFolderLists->ReverseList())
        if (IsOwnFile(Folder->Path))
            FFolderLists->Remove(Folder);
    // A source list starts and stops at once, whatever the file or the caller had set.
    if (Header.PlayType == TPlayType::ptSource) {
        Header.StartType = TListStartType::lstartNow;
        Header.StopType = TListStopType::lstopNow;
    }
}

void TPlayList::TestMedias(bool Reset)
{
    const QString Title = Reset ? QString() : GetListTitle();
    for (TMedia *Item : *FMedias) {
        // Only the name is emptied; the item stays in the list, so the file count does not change.
        if (IsOwnFile(Item->FileName()))
            Item->SetFileName(QString());
        if (Reset) {
            Item->PlayType = TPlayType::ptNone;
            Item->ListFileName.clear();
            Item->ListTitle.clear();
            continue;
        }
        Item->PlayType = Header.PlayType;
        Item->ListFileName = DataFile.FileName();
        Item->ListTitle = Title;
        // Only an item whose fade is not personal and still counts as default follows the header's
        // default fade; other fades are left alone.
        if (!Item->Fade.IsPersonal && Item->Fade.IsDefault() &&
            Header.DefaultFadeID != Item->Fade.ID())
            Item->SetFadeID(Header.DefaultFadeID);
    }
}

void TPlayList::TestPlayList()
{
    TestHeader();
    TestMedias(false);
}

QString TPlayList::ListTitle(TTitleForm Form) const
{
    const TTimeEvent &Start = Header.Start;
    QString Text = Start.IsDated() ? TDateTimeTypeHelper::ToDateString(Start.Date())
                                   : TDayTypeHelper::ToCaption(Start.Day());
    Text += Separator;
    Text += Start.IsAnyTime()
                ? Start.TimeCaption()
                : FormatDateTime(QStringLiteral("hh:nn:ss"), Start.Time(), StorageFormatSettings());
    const bool WithType = Form != TTitleForm::tfNoType;
    // An empty title keeps its place when the type follows: date, time and type give "date | time
    // | | [type]" after the blanks are reduced. Without the type, an empty title is left out
    // together with its separator.
    if (!Header.Title.isEmpty() || WithType)
        Text += Separator + Header.Title;
    if (TitleWithFileName())
        Text += Separator + DataFile.FileNameOnly;
    if (WithType) {
        QString Type = GetPlayTypeCaption(Header.PlayType);
        if (Header.IsReserve)
            Type += QStringLiteral(", ") + Hooks::GetVar(QStringLiteral("Reserve"));
        Text += (Form == TTitleForm::tfMultiLine ? QStringLiteral("\r\n") : Separator) +
                QStringLiteral(" [") + Type + u']';
    }
    // The separator before the bracket brings a second blank, which goes here; double blanks
    // inside the title itself are reduced too.
    return ReduceDoubleBlanks(Text);
}

QString TPlayList::GetListTitle() const
{
    return ListTitle(TTitleForm::tfLine);
}

QString TPlayList::GetListTitleMultiLine() const
{
    return ListTitle(TTitleForm::tfMultiLine);
}

QString TPlayList::GetListTitleNoType() const
{
    return ListTitle(TTitleForm::tfNoType);
}

QString TPlayList::DefaultFileName(const QString &ListFolder, TDateTime ADate, TDateTime ATime,
                                   TDayType ADay, TPlayType AType, bool IsReserve,
                                   qint32 ReserveLevel)
{
    // With no date, day ordinal 3, time 08:30, IsReserve set and level 2, the name becomes
    // "03_08-30-00_r2" plus the extension of the play type.
    QString Name = DatePart(ADate, ADay) + u'_' + TimePart(ATime);
    if (IsReserve)
        Name += QStringLiteral("_r");
    if (ReserveLevel > 0)
        Name += QString::number(ReserveLevel);
    return TFileUtil::AddSlash(ListFolder) + Name + GetPlayTypeExt(AType);
}

QString TPlayList::DefaultFileName_Version1(const QString &ListFolder, TDateTime ADate,
                                            TDateTime ATime, TDayType ADay, TPlayType AType,
                                            bool UseDayFolders, bool LocalizeFolder)
{
    QString Folder = TFileUtil::AddSlash(ListFolder);
    // The range test relies on Monday to Sunday being consecutive in TDayType; a day type outside
    // it gets no folder of its own.
    if (UseDayFolders && ADay >= TDayType::dtMonday && ADay <= TDayType::dtSunday)
        Folder +=
            (LocalizeFolder ? TDayTypeHelper::ToCaption(ADay) : TDayTypeHelper::ToString(ADay)) +
            u'/';
    return Folder + DatePart(ADate, ADay) + u'_' + TimePart(ATime) + GetPlayTypeExt(AType);
}

QString TPlayList::GetDefaultFileName(const QString &AFolder) const
{
    return DefaultFileName(AFolder, Header.Start.Date(), Header.Start.Time(), Header.Start.GetDay(),
                           Header.PlayType, Header.IsReserve, Header.ReserveLevel);
}

bool TPlayList::ListExists() const
{
    // Asks the disk about the current file name, not about the name GetDefaultFileName would
    // build.
    return TFileUtil::FileExists(DataFile.FileName());
}
