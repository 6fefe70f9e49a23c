#include "database/Class_Basoran_File_Group.h"

#include "platform/db/SqlText.h"

#include <functional>

namespace {

const QVariant Null = QVariant::fromValue(nullptr);

// A value of the common row with the column it is written to.
struct TGroupColumn
{
    const char *Column;
    std::function<const TNullable &(const TBasoranFile &)> Value;
};

QVariant TimeValue(const TNullable &Value)
{
    return Value.IsNull() ? Null : DateTimeToVariant(VarToDateTime(Value.Value));
}

// The columns a group edit may change; a time goes to the server as the
// wall-clock value its DATETIME column holds, like a single row's.
const std::vector<TGroupColumn> &GroupColumns()
{
    using F = const TBasoranFile &;
    static const std::vector<TGroupColumn> Columns = {
        {"File_Title", [](F R) -> const TNullable & { return R.Title; }},
        {"File_Path", [](F R) -> const TNullable & { return R.Folder; }},
        {"File_Song", [](F R) -> const TNullable & { return R.Song; }},
        {"File_Time", [](F R) -> const TNullable & { return R.DurationMs; }},
        {"File_UseTime", [](F R) -> const TNullable & { return R.FixedDuration; }},
        {"File_CD", [](F R) -> const TNullable & { return R.CD; }},
        {"File_Track", [](F R) -> const TNullable & { return R.Track; }},
        {"File_Year", [](F R) -> const TNullable & { return R.Year; }},
        {"Text_File", [](F R) -> const TNullable & { return R.TextFile; }},
        {"Artist_Id", [](F R) -> const TNullable & { return R.Artist.DBID; }},
        {"Album_Id", [](F R) -> const TNullable & { return R.Album.DBID; }},
        {"Type_Id", [](F R) -> const TNullable & { return R.FileType.DBID; }},
        {"Style_Id", [](F R) -> const TNullable & { return R.Style.DBID; }},
        {"Rate_Id", [](F R) -> const TNullable & { return R.Rate.DBID; }},
        {"Mood_Id", [](F R) -> const TNullable & { return R.Mood.DBID; }},
        {"Info_Id", [](F R) -> const TNullable & { return R.Info.DBID; }},
        {"Temp_Id", [](F R) -> const TNullable & { return R.Temp.DBID; }},
        {"Fade_Id", [](F R) -> const TNullable & { return R.BasoranFade.DBID; }},
        {"Text_Author_Id", [](F R) -> const TNullable & { return R.TextAuthor.DBID; }},
        {"Producer_Id", [](F R) -> const TNullable & { return R.Producer.DBID; }},
        {"Composer_Id", [](F R) -> const TNullable & { return R.Composer.DBID; }},
        {"File_Intro_Time", [](F R) -> const TNullable & { return R.IntroMs; }},
        {"File_Outro_Time", [](F R) -> const TNullable & { return R.OutroMs; }},
        {"Trim_Start", [](F R) -> const TNullable & { return R.TrimStartMs; }},
        {"Trim_End", [](F R) -> const TNullable & { return R.TrimEndMs; }},
        {"Time_Create", [](F R) -> const TNullable & { return R.DBTimeCreate; }},
    };
    return Columns;
}

bool IsTimeColumn(const QString &Column)
{
    return Column == QStringLiteral("Time_Create");
}

QVariant BoundValue(const QString &Column, const TNullable &Value)
{
    if (Value.IsNull())
        return Null;
    return IsTimeColumn(Column) ? TimeValue(Value) : Value.Value;
}

} // namespace

TBasoranFileGroup::TBasoranFileGroup()
{
    // Rows of a group may still be new (no key): they are kept by pointer.
    BasoranFiles.UseIDHash = false;
}

TBasoranFileGroup::~TBasoranFileGroup() = default;

void TBasoranFileGroup::AddFile(TBasoranFile *AFile)
{
    if (!AFile)
        return;
    if (BasoranFiles.IsEmpty())
        CommonFile.Assign(static_cast<const TBasicProp &>(*AFile));
    else
        MergeFile(*AFile);
    BasoranFiles.Add(AFile, false, -1);
}

void TBasoranFileGroup::MergeFile(const TBasoranFile &AFile)
{
    TBasoranFile &C = CommonFile;
    C.Name.CheckCommon(AFile.Name.Value);
    C.Song.CheckCommon(AFile.Song.Value);
    C.Title.CheckCommon(AFile.Title.Value);
    C.Folder.CheckCommon(AFile.Folder.Value);
    C.DurationMs.CheckCommon(AFile.DurationMs.Value);
    C.IntroMs.CheckCommon(AFile.IntroMs.Value);
    C.OutroMs.CheckCommon(AFile.OutroMs.Value);
    C.FixedDuration.CheckCommon(AFile.FixedDuration.Value);
    C.CD.CheckCommon(AFile.CD.Value);
    C.Track.CheckCommon(AFile.Track.Value);
    C.TextFile.CheckCommon(AFile.TextFile.Value);
    C.Year.CheckCommon(AFile.Year.Value);
    const std::pair<TBasoranData *, const TBasoranData *> Linked[] = {
        {&C.Artist, &AFile.Artist},
        {&C.Album, &AFile.Album},
        {&C.Style, &AFile.Style},
        {&C.Mood, &AFile.Mood},
        {&C.Rate, &AFile.Rate},
        {&C.Temp, &AFile.Temp},
        {&C.FileType, &AFile.FileType},
        {&C.BasoranFade, &AFile.BasoranFade},
        {&C.TextAuthor, &AFile.TextAuthor},
        {&C.Producer, &AFile.Producer},
        {&C.Composer, &AFile.Composer},
        {&C.Info, &AFile.Info}};
    for (const auto &[Common, Row] : Linked)
        Common->DBID.CheckCommon(Row->DBID.Value);
    C.BasoranFade.Name.CheckCommon(AFile.BasoranFade.Name.Value);
}

bool TBasoranFileGroup::FillQuery(TDBQuery &Query)
{
    if (BasoranFiles.IsEmpty())
        return false;
    QStringList Assignments;
    QList<std::pair<QString, QVariant>> Values;
    for (const TGroupColumn &Entry : GroupColumns()) {
        const TNullable &Value = Entry.Value(CommonFile);
        if (!Value.IsMarked)
            continue;
        const QString Column = QString::fromLatin1(Entry.Column);
        Assignments << MariaDB::QuoteName(Column) + QStringLiteral("= :") + Column;
        Values.append({Column, BoundValue(Column, Value)});
    }
    if (Assignments.isEmpty())
        return false;
    QStringList Keys;
    for (int I = 0; I < BasoranFiles.Count(); ++I) {
        const QString Param = QStringLiteral("File_Id_%1").arg(I + 1);
        Keys << u':' + Param;
        Values.append({Param, BasoranFiles.Items(I)->DBID.Value});
    }
    Query.SetSQL(QStringLiteral("UPDATE `File` SET ") + Assignments.join(QStringLiteral(", ")) +
                 QStringLiteral(" where `File_Id` in (") + Keys.join(u',') + u')');
    for (const auto &[Param, Value] : Values)
        Query.ParamByName(Param).SetValue(Value);
    return true;
}
