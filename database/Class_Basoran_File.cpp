/*
 * Maps one media file between four forms: its database row, a TMedia item, the tags of the audio
 * file and the fields kept here. Reading goes through ParseDataSet, storing through FillFields and
 * FillQuery, and the audio file is reached through LocalFile. Marks and curve live twice, in the
 * row's fields and in BasoranFade.Fade: ToFade copies fields to fade, FromFade copies them back,
 * so whoever changes one side has to run the matching call before the other is used. FOwnWaveForm
 * tells whether the curve text belongs to this row and is written, or is just a link to, or a copy
 * of, the stored one.
 */
#include "database/Class_Basoran_File.h"

#include "core/File_Functions.h"
#include "core/Time_Functions.h"
#include "database/Class_Basoran_Connection.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"
#include "media/Class_MediaList.h"

#include <cmath>
#include <limits>

namespace {

// A QVariant holding a null pointer value: it has a type, unlike a default constructed QVariant,
// yet isNull() is true for it.
const QVariant Null = QVariant::fromValue(nullptr);
// Marks a curve text that is a reference, not samples: "DB=17" stands for the curve stored in the
// row with ID 17. ParseDataSet builds such links and LoadWaveForm resolves them.
const QString WaveFormLinkPrefix = QStringLiteral("DB=");

// The columns a file row writes, in the order the other programs of the
// suite write them.
const QStringList FileColumns = {
    QStringLiteral("Artist_Id"),        QStringLiteral("Album_Id"),
    QStringLiteral("Type_Id"),          QStringLiteral("Style_Id"),
    QStringLiteral("Rate_Id"),          QStringLiteral("Mood_Id"),
    QStringLiteral("Info_Id"),          QStringLiteral("Temp_Id"),
    QStringLiteral("Fade_Id"),          QStringLiteral("Partition_Id"),
    QStringLiteral("File_Path"),        QStringLiteral("Text_File"),
    QStringLiteral("File_Title"),       QStringLiteral("File_Song"),
    QStringLiteral("File_Time"),        QStringLiteral("File_Outro_Time"),
    QStringLiteral("File_Intro_Time"),  QStringLiteral("Trim_Start"),
    QStringLiteral("Trim_End"),         QStringLiteral("File_UseTime"),
    QStringLiteral("File_CD"),          QStringLiteral("File_Track"),
    QStringLiteral("File_Year"),        QStringLiteral("File_Size"),
    QStringLiteral("File_Duration"),    QStringLiteral("File_Channels"),
    QStringLiteral("File_Sample_Rate"), QStringLiteral("File_Bitrate"),
    QStringLiteral("Composer_Id"),      QStringLiteral("Text_Author_Id"),
    QStringLiteral("Producer_Id"),      QStringLiteral("Wave_Form"),
    QStringLiteral("Time_Create"),      QStringLiteral("Time_Change"),
    QStringLiteral("File_Time_Create"), QStringLiteral("File_Time_Change")};

// The one column that is not written every time; FillFields and FillQuery both make it depend on
// FOwnWaveForm.
const QString WaveFormColumn = QStringLiteral("Wave_Form");

// The range of an integer column; a value outside it is written as NULL,
// because a server in strict mode refuses the whole statement for it (the
// largest duration means "no end" and fits no int(11)).
struct TIntRange
{
    // Both limits are inclusive, and 64 bits wide so that a value beyond the column's range can
    // still be compared with them.
    qint64 Min;
    qint64 Max;
};

constexpr TIntRange Int32Range{std::numeric_limits<qint32>::min(),
                               std::numeric_limits<qint32>::max()};
constexpr TIntRange Int16Range{std::numeric_limits<qint16>::min(),
                               std::numeric_limits<qint16>::max()};
constexpr TIntRange Int8Range{std::numeric_limits<qint8>::min(), std::numeric_limits<qint8>::max()};

// Turns a nullable value into what an integer column accepts. With Int16Range, 320 passes as 320,
// while 40000 is above 32767 and becomes NULL instead of being cut to a wrong number.
QVariant InRange(const TNullable &Value, TIntRange Range)
{
    if (Value.IsNull())
        return Null;
    try {
        const qint64 Number = VarToInt64(Value.Value);
        if (Number < Range.Min || Number > Range.Max)
            return Null;
        return QVariant(qlonglong(Number));
    } catch (const EVariantTypeCastError &) {
        // A value that cannot be converted to a number is treated like one out of range, so a
        // single bad field does not stop the whole row from being stored.
        return Null;
    }
}

QVariant TimeValue(const TDTime &Value)
{
    return Value.IsNull() ? Null : DateTimeToVariant(Value.AsDateTime());
}

// Used for the trim marks read from a row, where a missing value counts as no trimming, that is 0.
TInteger ZeroForNull(const TInteger &Value)
{
    return Value.IsNull() ? TInteger(0) : Value;
}

// A mark as the row keeps it: 0 is no mark.
TInteger MarkOrNull(TDurationMs Value)
{
    return Value != 0 ? TInteger(int(Value)) : TInteger(Null);
}

// The way back from MarkOrNull: NULL becomes 0, the fade's value for a mark that is not set. A
// mark of 1500 passes both ways unchanged.
int MarkValue(const TInteger &Value)
{
    return Value.IsNull() ? 0 : Value.AsInteger();
}

// The prefix is matched in either case, so "db=17" is a link too. An empty text is none.
bool IsWaveFormLink(const QString &Text)
{
    return Text.startsWith(WaveFormLinkPrefix, Qt::CaseInsensitive);
}

// A whole number of an integer column, NULL for any other text.
TInteger IntegerOrNull(const QString &Text)
{
    bool Ok = false;
    const int Number = Text.trimmed().toInt(&Ok);
    return Ok ? TInteger(Number) : TInteger(Null);
}

// Spaces around the number are allowed, other characters are not: " 7 " gives 7, "7a" gives 0. Use
// IntegerOrNull where a missing number has to stay distinguishable from 0.
int IntegerOrZero(const QString &Text)
{
    bool Ok = false;
    const int Number = Text.trimmed().toInt(&Ok);
    return Ok ? Number : 0;
}

QString IDText(const TBasoranData &Row)
{
    return Row.DBID.AsString();
}

// True for a folder written the Unix way: it starts with "/", is no server path and holds no
// backslash. FullFileName picks the separator by this.
bool IsNativeFolder(const QString &Folder)
{
    return Folder.startsWith(u'/') && !TFileUtil::IsServerPath(Folder) && !Folder.contains(u'\\');
}

// Index of the last "\", "/" or ":"; -1 for none.
qsizetype LastDelimiter(const QString &Path)
{
    for (qsizetype I = Path.size() - 1; I >= 0; --I) {
        const QChar C = Path.at(I);
        if (C == u'\\' || C == u'/' || C == u':')
            return I;
    }
    return -1;
}

} // namespace

// ---- life cycle -------------------------------------------------------------

TBasoranFile::TBasoranFile()
{
    Table = TBasoranTableType::tblFile;
    Name = Null;
    // The fade row keeps a pointer to the file row it belongs to, so it has to be set for each new
    // object, and Assign sets it again after copying.
    BasoranFade.Owner = this;
    // The qualified call names the version that runs: during construction a virtual call would not
    // reach an override of a derived class anyway.
    TBasoranFile::Clear();
}

TBasoranFile::~TBasoranFile() = default;

// Resets the three groups of ClearData and then the fields that belong to none of them. With
// FLoadState empty and FOwnWaveForm false, the row counts as neither read nor holding a curve to
// store.
void TBasoranFile::Clear()
{
    TBasoranData::Clear();
    ClearData(true, true, true);
    FileType.Clear();
    Partition.DBID = Null;
    Folder = Null;
    TextFile = Null;
    DurationMs = Null;
    FixedDuration = Null;
    Temp.Clear();
    FLoadState.clear();
    FOwnWaveForm = false;
}

// Empties the fields by origin, so that a caller can drop one group and keep the others:
// AClearInfo takes what is measured from the file, including the curve and the times, AClearData
// the descriptive texts with their linked rows, AClearFade the fade and the four marks. File name,
// folder and duration are left alone.
void TBasoranFile::ClearData(bool AClearInfo, bool AClearData, bool AClearFade)
{
    if (AClearInfo) {
        for (TInteger *Value : {&Bitrate, &Channels, &FileSize, &SampleRate})
            *Value = Null;
        RealDurationMs = Null;
        WaveForm = Null;
        for (TDTime *Time : {&DBTimeCreate, &DBTimeChange, &FileTimeCreate, &FileTimeChange})
            *Time = Null;
    }
    if (AClearData) {
        for (TString *Text : {&Song, &Title, &CD, &Comment})
            *Text = Null;
        Year = Null;
        Track = Null;
        for (TBasoranData *Row : std::initializer_list<TBasoranData *>{
                 &Artist, &Album, &Style, &Composer, &TextAuthor, &Producer, &Rate, &Mood, &Info})
            Row->Clear();
    }
    if (AClearFade) {
        BasoranFade.Clear();
        for (TInteger *Mark : {&IntroMs, &OutroMs, &TrimStartMs, &TrimEndMs})
            *Mark = Null;
    }
}

void TBasoranFile::Assign(const TBasicProp &AData)
{
    // The parameter type is that of the base class, so the real type is checked before anything is
    // changed; a source of another class raises EInvalidCast and leaves this row as it was.
    const auto *Source = dynamic_cast<const TBasoranFile *>(&AData);
    if (!Source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    TBasoranData::Assign(AData);
    // The load state and the ownership of the curve go along with the values, so the copy compares
    // and stores just as its source would.
    FLoadState = Source->FLoadState;
    FOwnWaveForm = Source->FOwnWaveForm;
    // Linked rows are copied by value into this row's own members, not shared. The cast picks the
    // virtual Assign that takes a TBasicProp, so each row class copies its own additional fields,
    // such as the TFade of a fade row.
    for (auto Row : std::initializer_list<std::pair<TBasoranData *, const TBasoranData *>>{
             {&Album, &Source->Album},
             {&Artist, &Source->Artist},
             {&BasoranFade, &Source->BasoranFade},
             {&Composer, &Source->Composer},
             {&FileType, &Source->FileType},
             {&Info, &Source->Info},
             {&Mood, &Source->Mood},
             {&Partition, &Source->Partition},
             {&Producer, &Source->Producer},
             {&Rate, &Source->Rate},
             {&Style, &Source->Style},
             {&Temp, &Source->Temp},
             {&TextAuthor, &Source->TextAuthor}})
        Row.first->Assign(static_cast<const TBasicProp &>(*Row.second));
    // The copied fade row has to point to this file, not to the source, which may be gone before
    // the copy.
    BasoranFade.Owner = this;
    Bitrate = Source->Bitrate;
    CD = Source->CD;
    Channels = Source->Channels;
    Comment = Source->Comment;
    DurationMs = Source->DurationMs;
    FileSize = Source->FileSize;
    FixedDuration = Source->FixedDuration;
    Folder = Source->Folder;
    InfoData.Assign(Source->InfoData);
    IntroMs = Source->IntroMs;
    OutroMs = Source->OutroMs;
    RealDurationMs = Source->RealDurationMs;
    SampleRate = Source->SampleRate;
    Song = Source->Song;
    TagData.Assign(Source->TagData);
    TextFile = Source->TextFile;
    Title = Source->Title;
    Track = Source->Track;
    TrimEndMs = Source->TrimEndMs;
    TrimStartMs = Source->TrimStartMs;
    WaveForm = Source->WaveForm;
    Year = Source->Year;
    DBTimeCreate = Source->DBTimeCreate;
    DBTimeChange = Source->DBTimeChange;
    FileTimeCreate = Source->FileTimeCreate;
    FileTimeChange = Source->FileTimeChange;
}

// ---- paths ------------------------------------------------------------------

QString TBasoranFile::FullFileName() const
{
    const QString Dir = Folder.AsString().trimmed();
    if (Dir.isEmpty())
        return Name.AsString();
    if (TFileUtil::HasSlash(Dir) || Dir.endsWith(u':'))
        return Dir + Name.AsString();
    return Dir + (IsNativeFolder(Dir) ? u'/' : u'\\') + Name.AsString();
}

// Name and folder are replaced together; a path without a delimiter leaves the folder text empty.
void TBasoranFile::SetFullFileName(const QString &Value)
{
    QString AFolder, AName;
    SplitFullFileName(Value, AFolder, AName);
    Name = AName;
    Folder = AFolder;
}

void TBasoranFile::SplitFullFileName(const QString &Path, QString &AFolder, QString &AName)
{
    // The delimiter stays with the folder: "D:\Music\a.mp3" splits at index 8 into "D:\Music\" and
    // "a.mp3". With no delimiter the index is -1, so Mid starts at 0 and takes the whole text as
    // the name, while Left(0) is empty.
    const qsizetype Split = LastDelimiter(Path);
    AName = Path.mid(Split + 1);
    AFolder = StoredFolder(Path.left(Split + 1));
}

QString TBasoranFile::StoredFolder(const QString &Folder)
{
    return TFileUtil::StoredPathText(Folder);
}

// The gate to the disk: returns the path of the existing file, or an empty string that callers
// take as "nothing to do". The stored path is turned into a native one and then looked up without
// regard to case, because rows may spell a path differently from the disk.
QString TBasoranFile::LocalFile() const
{
    const QString Native = TFileUtil::NativePath(FullFileName());
    // Without a name the path would be just the folder, and a relative path would depend on the
    // current directory, so both are refused before the disk is searched.
    if (Name.AsString().isEmpty() || !TFileUtil::IsFullPath(Native))
        return QString();
    const QString Found = TFileUtil::FindPathIgnoreCase(Native);
    return TFileUtil::FileExists(Found) ? Found : QString();
}

// ---- values -----------------------------------------------------------------

TDateTime TBasoranFile::DurationDT() const
{
    return TimeUtil().MSecToTime(DurationMs.IsNull() ? 0 : DurationMs.AsInt64());
}

QString TBasoranFile::GetChannelsStr() const
{
    if (Channels.IsNull())
        return QString();
    // The column holds the ordinal of TChannelType plus one, as InfoFromFile stores it, so one is
    // taken off here. The range check has to come before the cast, since a row may hold any
    // number.
    const int Kind = Channels.AsInteger() - 1;
    if (Kind < int(TChannelType::ctStereo) || Kind > int(TChannelType::ctUnknown))
        return QString();
    return TChannelTypeHelper::ToCaption(TChannelType(Kind));
}

// The part of the duration left between the fade's start and mix marks. With 200000 ms, a start
// mark of 500 and a mix mark of 3000 the result is 196500. A NULL duration counts as 0, so the
// result can be negative.
qint64 TBasoranFile::GetMixDurationMs() const
{
    const TSimpleFade &Simple = BasoranFade.Fade.Simple;
    return (DurationMs.IsNull() ? 0 : DurationMs.AsInt64()) -
           Simple.GetValue(TWaveMarkType::wmInStart) - Simple.GetValue(TWaveMarkType::wmOutMix);
}

// Joins the stored values into one text, each followed by a comma, so that two states of a row can
// be compared as strings. Linked rows enter by ID, not by name, and the curve by the length of its
// text. The order of the values matters: texts are comparable only if built by the same sequence.
QString TBasoranFile::StateText() const
{
    QStringList Values;
    for (const TBasoranData *Row :
         std::initializer_list<const TBasoranData *>{&Artist, &Album, &FileType, &Style, &Rate,
                                                     &Mood, &Info, &Temp, &BasoranFade, &Partition})
        Values << IDText(*Row);
    Values << Name.AsString() << Folder.AsString() << TextFile.AsString() << Song.AsString();
    Values << DurationMs.AsString() << IntroMs.AsString() << OutroMs.AsString()
           << TrimStartMs.AsString() << TrimEndMs.AsString();
    Values << FixedDuration.AsString();
    Values << CD.AsString() << Track.AsString() << Year.AsString() << FileSize.AsString()
           << RealDurationMs.AsString() << Channels.AsString() << SampleRate.AsString()
           << Bitrate.AsString();
    Values << IDText(Composer) << IDText(TextAuthor) << IDText(Producer);
    Values << Title.AsString();
    Values << QString::number(WaveForm.AsString().size());
    Values << FileTimeCreate.AsString() << FileTimeChange.AsString();
    QString Result;
    for (const QString &Value : Values)
        Result += Value + u',';
    return Result;
}

// ---- storing and reading ----------------------------------------------------

void TBasoranFile::FillFields()
{
    TBasoranData::FillFields();
    // The curve column is listed only when this row has a curve text of its own to store.
    // Otherwise it is left out, so an update does not overwrite the stored curve with a link text.
    // FillQuery has to use the same condition, or the columns and the values no longer match.
    for (const QString &Column : FileColumns)
        if (Column != WaveFormColumn || FOwnWaveForm)
            Fields.Add(Column);
}

bool TBasoranFile::FillQuery(TDBQuery &Query)
{
    const bool Result = TBasoranData::FillQuery(Query);
    // Column names are spelled here a second time; a column added to FileColumns needs a Set call
    // below, and the other way round.
    const auto Set = [&Query](const char *Column, const QVariant &Value) {
        Query.ParamByName(QString::fromLatin1(Column)).SetValue(Value);
    };
    // Linked rows are stored as IDs alone. A name without an ID is lost here, so the linked rows
    // need their DBID before the query is filled; a NULL ID writes NULL.
    Set("Artist_Id", Artist.DBID.Value);
    Set("Album_Id", Album.DBID.Value);
    Set("Type_Id", FileType.DBID.Value);
    Set("Style_Id", Style.DBID.Value);
    Set("Rate_Id", Rate.DBID.Value);
    Set("Mood_Id", Mood.DBID.Value);
    Set("Info_Id", Info.DBID.Value);
    Set("Temp_Id", Temp.DBID.Value);
    Set("Fade_Id", BasoranFade.DBID.Value);
    Set("Partition_Id", Partition.DBID.Value);
    Set("File_Path", Folder.Value);
    Set("Text_File", TextFile.Value);
    Set("File_Title", Title.Value);
    Set("File_Song", Song.Value);
    // The field is 64 bits wide but the column is not: a duration above 2147483647 ms is written
    // as NULL.
    Set("File_Time", InRange(DurationMs, Int32Range));
    Set("File_Outro_Time", InRange(OutroMs, Int32Range));
    Set("File_Intro_Time", InRange(IntroMs, Int32Range));
    Set("Trim_Start", InRange(TrimStartMs, Int32Range));
    Set("Trim_End", InRange(TrimEndMs, Int32Range));
    Set("File_UseTime", FixedDuration.AsInteger());
    Set("File_CD", CD.Value);
    Set("File_Track", InRange(Track, Int32Range));
    Set("File_Year", InRange(Year, Int32Range));
    Set("File_Size", InRange(FileSize, Int32Range));
    Set("File_Duration", InRange(RealDurationMs, Int32Range));
    // This column is the narrowest, with room for -128 to 127.
    Set("File_Channels", InRange(Channels, Int8Range));
    Set("File_Sample_Rate", InRange(SampleRate, Int32Range));
    Set("File_Bitrate", InRange(Bitrate, Int16Range));
    Set("Composer_Id", Composer.DBID.Value);
    Set("Text_Author_Id", TextAuthor.DBID.Value);
    Set("Producer_Id", Producer.DBID.Value);
    if (FOwnWaveForm)
        Set("Wave_Form", WaveForm.Value);
    Set("Time_Create", TimeValue(DBTimeCreate));
    Set("Time_Change", TimeValue(DBTimeChange));
    Set("File_Time_Create", TimeValue(FileTimeCreate));
    Set("File_Time_Change", TimeValue(FileTimeChange));
    return Result;
}

void TBasoranFile::ParseDataSet(const TDataSet &AData)
{
    using namespace BasoranDataRead;
    // The base class goes first: the curve link below is made from DBID, which has to be that of
    // the record being read.
    TBasoranData::ParseDataSet(AData);
    Title = Text(AData, QStringLiteral("File_Title"));
    Song = Text(AData, QStringLiteral("File_Song"));
    Folder = Text(AData, QStringLiteral("File_Path"));
    DurationMs = Int64(AData, QStringLiteral("File_Time"));
    IntroMs = Integer(AData, QStringLiteral("File_Intro_Time"));
    OutroMs = Integer(AData, QStringLiteral("File_Outro_Time"));
    TrimStartMs = ZeroForNull(Integer(AData, QStringLiteral("Trim_Start")));
    TrimEndMs = ZeroForNull(Integer(AData, QStringLiteral("Trim_End")));
    DBTimeCreate = DateTime(AData, QStringLiteral("Time_Create"));
    DBTimeChange = DateTime(AData, QStringLiteral("Time_Change"));
    FileTimeCreate = DateTime(AData, QStringLiteral("File_Time_Create"));
    FileTimeChange = DateTime(AData, QStringLiteral("File_Time_Change"));
    FixedDuration = Boolean(AData, QStringLiteral("File_Usetime"));
    CD = Text(AData, QStringLiteral("File_CD"));
    Track = Integer(AData, QStringLiteral("File_Track"));
    TextFile = Text(AData, QStringLiteral("Text_File"));
    Year = Integer(AData, QStringLiteral("File_Year"));
    FileSize = Integer(AData, QStringLiteral("File_Size"));
    RealDurationMs = Int64(AData, QStringLiteral("File_Duration"));
    Channels = Integer(AData, QStringLiteral("File_Channels"));
    SampleRate = Integer(AData, QStringLiteral("File_Sample_rate"));
    Bitrate = Integer(AData, QStringLiteral("File_Bitrate"));
    // The curve itself stays in the database until someone asks for it.
    if (Text(AData, WaveFormColumn).IsNotNull())
        SetWaveFormText(WaveFormLinkPrefix + DBID.AsString(), false);
    // ToFade needs the fade row's name and the marks, so it follows the linked rows. The load
    // state is taken last, because it contains the IDs of those rows.
    ReadLinkedRows(AData);
    ToFade();
    FLoadState = StateText();
}

// Hands the same record to each linked row, which picks its own columns from it; no further query
// is made here.
void TBasoranFile::ReadLinkedRows(const TDataSet &AData)
{
    // The artist reads its country and sex rows itself.
    for (TBasoranData *Row : std::initializer_list<TBasoranData *>{
             &Partition, &Artist, &Album, &Style, &Mood, &Info, &Rate, &Temp, &FileType, &Composer,
             &TextAuthor, &Producer, &BasoranFade})
        Row->ParseDataSet(AData);
}

// Sets the curve text and its ownership together. Own is true for a curve this row has to write,
// false for a link or for text that the database already holds.
void TBasoranFile::SetWaveFormText(const TString &Value, bool Own)
{
    WaveForm = Value;
    FOwnWaveForm = Own;
}

// Replaces a link by the curve it refers to; a row with real samples or with none is left
// untouched, so a repeated call does nothing once the curve is there.
void TBasoranFile::LoadWaveForm(TBasoranConnection &Connection)
{
    const QString Text = WaveForm.AsString();
    if (!IsWaveFormLink(Text))
        return;
    bool Ok = false;
    // The text behind the prefix is the row ID: "DB=17" gives 17. Without a readable number the
    // connection is asked for ID 0.
    const int FileID = Text.mid(WaveFormLinkPrefix.size()).trimmed().toInt(&Ok);
    // The stored curve: writing it back would change nothing.
    SetWaveFormText(Connection.LoadWaveForm(Ok ? FileID : 0), false);
}

// ---- fade -------------------------------------------------------------------

void TBasoranFile::ToFade()
{
    BasoranFade.ToFade();
    TFade &Fade = BasoranFade.Fade;
    Fade.HasWaveForm = WaveForm.IsNotNull();
    // Link and samples are both emptied first, so that at most one of them is filled below and
    // nothing of an earlier curve remains.
    Fade.WaveFormLink.clear();
    Fade.AudioSamples.Clear();
    if (Fade.HasWaveForm) {
        const QString Text = WaveForm.AsString();
        if (IsWaveFormLink(Text))
            Fade.WaveFormLink = Text;
        else
            Fade.AudioSamples.FromString(Text);
    }
    using W = TWaveMarkType;
    Fade.ExtraMarks.SetValue(W::wmIntro, MarkValue(IntroMs));
    Fade.ExtraMarks.SetValue(W::wmOutro, MarkValue(OutroMs));
    Fade.ExtraMarks.SetValue(W::wmTrimStart, MarkValue(TrimStartMs));
    Fade.ExtraMarks.SetValue(W::wmTrimEnd, MarkValue(TrimEndMs));
}

// Carries the fade's name, curve and marks back into the row's fields. Samples win over a link;
// with neither, the curve becomes NULL and is marked as the row's own, so the next write clears
// the column. InfoFromFile corrects that mark afterwards.
void TBasoranFile::FromFade()
{
    BasoranFade.FromFade();
    TFade &Fade = BasoranFade.Fade;
    if (!Fade.AudioSamples.IsEmpty())
        SetWaveFormText(Fade.AudioSamples.ToString(false), true);
    else if (Fade.HasWaveForm && IsWaveFormLink(Fade.WaveFormLink))
        // The curve is still the one kept in the database, never loaded.
        SetWaveFormText(Fade.WaveFormLink, false);
    else
        SetWaveFormText(TString(Null), true);
    using W = TWaveMarkType;
    // Marks of 0 become NULL, the reverse of what ToFade does.
    IntroMs = MarkOrNull(Fade.ExtraMarks.GetValue(W::wmIntro));
    OutroMs = MarkOrNull(Fade.ExtraMarks.GetValue(W::wmOutro));
    TrimStartMs = MarkOrNull(Fade.ExtraMarks.GetValue(W::wmTrimStart));
    TrimEndMs = MarkOrNull(Fade.ExtraMarks.GetValue(W::wmTrimEnd));
}

// ---- media items ------------------------------------------------------------

void TBasoranFile::ToMedia(TMedia &Media)
{
    Media.BasoranID = DBID.IsNull() ? 0 : DBID.AsInteger();
    Media.SetFileName(TFileUtil::NativePath(FullFileName()));
    Media.SetDurationMs(DurationMs.IsNull() ? 0 : DurationMs.AsInt64());
    Media.FixedDuration = FixedDuration.AsBoolean();
    Media.CDLabel = CD.AsString();
    Media.SetTitle(Title.AsString());
    TMediaInfo &MediaInfo = Media.Info;
    MediaInfo.Album = Album.Name.AsString();
    MediaInfo.Artist = Artist.Name.AsString();
    MediaInfo.Composer = Composer.Name.AsString();
    MediaInfo.Genre = Style.Name.AsString();
    MediaInfo.Info = Info.Name.AsString();
    MediaInfo.Partition = Partition.Name.AsString();
    MediaInfo.Producer = Producer.Name.AsString();
    MediaInfo.Song = Song.AsString();
    MediaInfo.TextAuthor = TextAuthor.Name.AsString();
    MediaInfo.Year = Year.AsString();
    Media.TextFileName = TextFile.AsString();
    ToFade();
    Media.AssignFade(BasoranFade.Fade);
    // Set separately, so that the flag holds whatever AssignFade leaves in it; it also has to be
    // true for a mere link, where the item has no samples yet.
    Media.Fade.HasWaveForm = BasoranFade.Fade.HasWaveForm;
}

void TBasoranFile::FromMedia(const TMedia &Media)
{
    // An item without a row leaves the DBID of this object as it is, instead of replacing it by 0.
    if (Media.BasoranID != 0)
        DBID = Media.BasoranID;
    SetFullFileName(Media.FileName());
    DurationMs = Media.GetDurationMs();
    FixedDuration = Media.FixedDuration;
    TextFile = TFileUtil::StoredPathText(Media.TextFileName);
    CD = Media.CDLabel;
    using W = TWaveMarkType;
    const TExtraMarks &Marks = Media.Fade.ExtraMarks;
    // The marks are taken as they are: a mark of 0 stays 0 here and does not become NULL as in
    // FromFade.
    IntroMs = int(Marks.GetValue(W::wmIntro));
    OutroMs = int(Marks.GetValue(W::wmOutro));
    TrimStartMs = int(Marks.GetValue(W::wmTrimStart));
    TrimEndMs = int(Marks.GetValue(W::wmTrimEnd));
    Title = Media.Title();
    // Has to come before the curve is stored at the end, which takes its text from this copy of
    // the fade.
    BasoranFade.Fade.Assign(Media.Fade);
    BasoranFade.Fade.HasWaveForm = Media.Fade.HasWaveForm;
    BasoranFade.Name = Media.Fade.ID();
    const TMediaInfo &MediaInfo = Media.Info;
    // Just the names of the linked rows are set; their IDs are not looked up here and may still
    // belong to other names.
    Album.Name = MediaInfo.Album;
    Artist.Name = MediaInfo.Artist;
    Composer.Name = MediaInfo.Composer;
    Info.Name = MediaInfo.Info;
    Producer.Name = MediaInfo.Producer;
    Song = MediaInfo.Song;
    Style.Name = MediaInfo.Genre;
    TextAuthor.Name = MediaInfo.TextAuthor;
    // No year is NULL: a number standing for none would reach tags and rows.
    Year = IntegerOrNull(MediaInfo.Year);
    if (!Media.Fade.AudioSamples.IsEmpty())
        SetWaveFormText(BasoranFade.Fade.AudioSamples.ToString(false), true);
    else if (Media.Fade.HasWaveForm && IsWaveFormLink(Media.Fade.WaveFormLink))
        SetWaveFormText(Media.Fade.WaveFormLink, false);
    else
        SetWaveFormText(TString(Null), false);
}

// Adds one new row per item and keeps the rows already in the list. The media items are only read;
// each row is handed over to the list by the move.
void TBasoranFileList::FromMediaList(const TMediaList &Medias)
{
    for (TMedia *Media : Medias) {
        std::unique_ptr<TBasoranFile> Row = NewItem();
        Row->FromMedia(*Media);
        Add(std::move(Row), false, -1);
    }
}

// ---- the audio file ---------------------------------------------------------

bool TBasoranFile::InfoFromFile(TBasoranFileInfoTypes Infos)
{
    using I = TBasoranFileInfoType;
    const QString File = LocalFile();
    if (File.isEmpty())
        return false;
    const bool Reload = Infos.Contains(I::bfiReload);
    bool Changed = false;
    if (Infos.Contains(I::bfiInfo)) {
        // A first value that stands if the header cannot be read; otherwise the header's duration
        // replaces it below, for example 12.3456 s as 12346 ms.
        RealDurationMs = TimeUtil().ToMSecInt(TMedia::DurationFromFile(File));
        FileTimeCreate = TFileUtil::GetCreationTime(File);
        FileTimeChange = TFileUtil::GetLastWriteTime(File);
        InfoData.LoadFromFile(File, true);
        if (InfoData.IsLoaded) {
            Bitrate = InfoData.Common.BitRate;
            // Shifted by one for the column; GetChannelsStr takes it off again.
            Channels = int(InfoData.Common.ChannelType) + 1;
            RealDurationMs = qint64(std::llround(InfoData.Common.DurationSec * 1000));
            // The column and the field hold 32 bits, so a size of 3000000000 is kept as NULL
            // rather than as a negative number.
            FileSize = InfoData.FileSize <= std::numeric_limits<qint32>::max()
                           ? TInteger(int(InfoData.FileSize))
                           : TInteger(Null);
            SampleRate = InfoData.Common.SampleRate;
        }
        // The duration measured last: the header's when it was read, so
        // that the row does not play for 0 ms where only the header knew.
        if (!FixedDuration.AsBoolean())
            DurationMs = RealDurationMs;
        Changed = true;
    }
    // The tags are read once for all three flags. With bfiTagRead alone they are loaded into
    // TagData and no field of the row changes.
    if (Infos.Contains(I::bfiTagRead) || Infos.Contains(I::bfiTag) || Infos.Contains(I::bfiTagFade))
        TagData.LoadFromFile(File, true);
    if (Infos.Contains(I::bfiTag))
        Changed = InfoFromTags(Infos, Reload) || Changed;
    if (Infos.Contains(I::bfiTagFade) && TagData.HasFade)
        Changed = FadeFromTags(Reload) || Changed;
    // FromFade below marks the curve as the row's own even when there is none, which would clear
    // the stored curve on the next write. The old mark is therefore kept here and restored after
    // it.
    const bool WasOwn = FOwnWaveForm;
    if (Infos.Contains(I::bfiWaveForm) || Infos.Contains(I::bfiTrimFade))
        Changed = InfoFromMedia(Infos, Reload) || Changed;
    else
        ToFade();
    // Both branches above have run ToFade, InfoFromMedia by way of ToMedia. Without it this call
    // would overwrite the marks just read from the tags with older ones of the fade.
    FromFade();
    // A row that took no curve from its file has none of its own to store.
    FOwnWaveForm = WasOwn || !BasoranFade.Fade.AudioSamples.IsEmpty();
    return Changed;
}

// Fills the texts from the loaded tags. Song, artist and title fall back to the file name when the
// tag has none, even on a reload; the other values are replaced only by a tag that is not empty.
// The result is true whether or not a value differs from before.
bool TBasoranFile::InfoFromTags(TBasoranFileInfoTypes Infos, bool Reload)
{
    Q_UNUSED(Infos);
    // A value may be replaced when a reload is asked for or when it is still empty, so entries
    // made by hand survive a normal read.
    const auto Wanted = [Reload](const TString &Value) { return Reload || Value.IsNullOrEmpty(); };
    const auto TagText = [this](TTagValueType Type) {
        return TStringTypeHelper::Trim(TagData.GetStrValue(Type));
    };
    const QString BareName = TFileUtil::GetFileNameNoExt(Name.AsString());
    QString SplitArtist, SplitSong;
    TMedia::SplitArtistSong(BareName, SplitArtist, SplitSong);
    if (Wanted(Song)) {
        const QString Tagged = TagText(TTagValueType::tvTitle);
        Song = Tagged.isEmpty() ? SplitSong : Tagged;
    }
    if (Wanted(Artist.Name)) {
        const QString Tagged = TagText(TTagValueType::tvArtist);
        Artist.Name = Tagged.isEmpty() ? SplitArtist : Tagged;
    }
    if (Wanted(Title)) {
        const QString Tagged = TagData.GetArtistTitle();
        Title = Tagged.isEmpty() ? TStringTypeHelper::Trim(BareName) : Tagged;
    }
    const std::pair<TTagValueType, TString *> Names[] = {
        {TTagValueType::tvAlbum, &Album.Name},
        {TTagValueType::tvGenre, &Style.Name},
        {TTagValueType::tvComposer, &Composer.Name},
        {TTagValueType::tvLyricist, &TextAuthor.Name},
        {TTagValueType::tvProducer, &Producer.Name}};
    for (const auto &[Type, Target] : Names)
        if (const QString Tagged = TagText(Type); !Tagged.isEmpty() && Wanted(*Target))
            *Target = Tagged;
    const std::pair<TTagValueType, TInteger *> Numbers[] = {{TTagValueType::tvYear, &Year},
                                                            {TTagValueType::tvTrack, &Track}};
    for (const auto &[Type, Target] : Numbers)
        if (const QString Tagged = TagText(Type); !Tagged.isEmpty() && (Reload || Target->IsNull()))
            *Target = IntegerOrZero(Tagged);
    return true;
}

// Takes marks and fade from the tag. Each mark is decided on its own, the fade as a whole by
// whether the row already has a fade name.
bool TBasoranFile::FadeFromTags(bool Reload)
{
    const TFade &Tagged = TagData.Fade();
    using W = TWaveMarkType;
    const std::pair<W, TInteger *> Marks[] = {{W::wmIntro, &IntroMs},
                                              {W::wmOutro, &OutroMs},
                                              {W::wmTrimStart, &TrimStartMs},
                                              {W::wmTrimEnd, &TrimEndMs}};
    for (const auto &[Mark, Target] : Marks)
        if (Reload || Target->IsNull())
            *Target = int(Tagged.ExtraMarks.GetValue(Mark));
    if (Reload || BasoranFade.Name.IsNullOrEmpty()) {
        // The name has to be set along with the fade's values: ToFade, which InfoFromFile runs
        // next, makes the row's name the ID of the fade.
        BasoranFade.Name = Tagged.ID();
        BasoranFade.Fade.Simple = Tagged.Simple;
        // The values come from this one file, so the fade is marked as personal and not as one of
        // the common presets.
        BasoranFade.Fade.IsPersonal = true;
        BasoranFade.Fade.Simple.UseTagFade = true;
    }
    return true;
}

// Lets a temporary media item do the work on the audio and copies the results into
// BasoranFade.Fade, not into the row's fields. The caller has to run FromFade to bring them there.
bool TBasoranFile::InfoFromMedia(TBasoranFileInfoTypes Infos, bool Reload)
{
    using I = TBasoranFileInfoType;
    bool Changed = false;
    TMedia Media;
    // Also runs ToFade, so the fade tested and changed below has the row's current marks.
    ToMedia(Media);
    TFade &Fade = BasoranFade.Fade;
    // A link counts as a curve that is present, so a file whose curve is in the database is not
    // analysed again unless a reload is asked for.
    if (Infos.Contains(I::bfiWaveForm) && (Reload || WaveForm.IsNullOrEmpty())) {
        Media.LoadWaveForm(true);
        Fade.AudioSamples = Media.Fade.AudioSamples;
        Changed = true;
    }
    if (Infos.Contains(I::bfiTrimFade) && (Reload || !Fade.ExtraMarks.HasTrimFade())) {
        Media.DetectTrimStartEnd(false);
        using W = TWaveMarkType;
        // Just the two trim marks are taken over; the intro and outro marks of the row stay as
        // they are.
        for (W Mark : {W::wmTrimStart, W::wmTrimEnd})
            Fade.ExtraMarks.SetValue(Mark, Media.Fade.ExtraMarks.GetValue(Mark));
        Changed = true;
    }
    return Changed;
}

// ---- tags -------------------------------------------------------------------

bool TBasoranFile::PreserveFileTime() const
{
    // The settings may not be installed; then the file's time is not preserved.
    const TCommonSettingsMedia *Settings = MediaSettings();
    return Settings && Settings->Mode_MediaPlay.Tag_PreserveFileTime;
}

// Copies the row's values into TagData without saving. Empty values are copied as well, so the row
// decides and a text removed there does not survive in the tag.
void TBasoranFile::FillTag()
{
    const std::pair<TTagValueType, QString> Values[] = {
        {TTagValueType::tvTitle, Song.AsString()},
        {TTagValueType::tvArtist, Artist.Name.AsString()},
        {TTagValueType::tvAlbum, Album.Name.AsString()},
        {TTagValueType::tvGenre, Style.Name.AsString()},
        // NULL clears the year of the tag.
        {TTagValueType::tvYear, Year.AsString()},
        {TTagValueType::tvTrack, Track.AsString()},
        {TTagValueType::tvComposer, Composer.Name.AsString()},
        {TTagValueType::tvLyricist, TextAuthor.Name.AsString()},
        {TTagValueType::tvProducer, Producer.Name.AsString()}};
    for (const auto &[Type, Value] : Values)
        TagData.SetStrValue(Type, Value);
}

// Writes the row's fade into the tag data. The fade is assigned first and the marks are then set
// from the fields, because the fade's own marks may be older if ToFade has not run. ApplyFade
// comes last, when all values are in place.
void TBasoranFile::FillTagFade()
{
    TFade &Tagged = TagData.Fade();
    Tagged.Assign(BasoranFade.Fade);
    using W = TWaveMarkType;
    Tagged.ExtraMarks.SetValue(W::wmIntro, MarkValue(IntroMs));
    Tagged.ExtraMarks.SetValue(W::wmOutro, MarkValue(OutroMs));
    Tagged.ExtraMarks.SetValue(W::wmTrimStart, MarkValue(TrimStartMs));
    Tagged.ExtraMarks.SetValue(W::wmTrimEnd, MarkValue(TrimEndMs));
    TagData.ApplyFade();
}

void TBasoranFile::InfoToFile(TBasoranFileInfoTypes Infos)
{
    using I = TBasoranFileInfoType;
    const QString File = LocalFile();
    if (File.isEmpty())
        return;
    // The file's present tags are loaded first, so that the fill calls change their own values on
    // top of what the file holds. Loading later would discard what was filled in.
    TagData.LoadFromFile(File, true);
    if (Infos.Contains(I::bfiTag))
        FillTag();
    if (Infos.Contains(I::bfiTagFade))
        FillTagFade();
    TagData.SaveToFile(File, PreserveFileTime());
}

// Writes the texts and leaves the fade part to SaveTagFade. False means that no local file was
// found and nothing was written.
bool TBasoranFile::SaveTag()
{
    const QString File = LocalFile();
    if (File.isEmpty())
        return false;
    TagData.LoadFromFile(File, false);
    FillTag();
    TagData.SaveToFile(File, PreserveFileTime());
    return true;
}

// The counterpart of SaveTag for the fade. It uses the row's marks as they are now, so changes
// made in the fade alone need FromFade first.
bool TBasoranFile::SaveTagFade()
{
    const QString File = LocalFile();
    if (File.isEmpty())
        return false;
    TagData.LoadFromFile(File, false);
    FillTagFade();
    TagData.SaveToFile(File, PreserveFileTime());
    return true;
}
