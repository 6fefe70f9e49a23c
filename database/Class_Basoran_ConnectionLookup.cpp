// The reading operations of the media-database connection and the lookup of
// media items.
#include "database/Class_Basoran_Connection.h"

#include "database/Class_Basoran_Search.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"
#include "platform/db/SqlText.h"

namespace {

// Two blanks after the first table name, as the suite's programs write it.
const QString FileSelect = QStringLiteral(
    "SELECT * FROM `File`  LEFT JOIN `Fade` on (`File`.`Fade_Id` = `Fade`.`Fade_Id`) "
    "LEFT JOIN `Partition` on (`File`.`Partition_Id` = `Partition`.`Partition_Id`) "
    "LEFT JOIN `Artist` on (`File`.`Artist_Id` = `Artist`.`Artist_Id`) "
    "LEFT JOIN `Album` on (`File`.`Album_Id` = `Album`.`Album_Id`) "
    "LEFT JOIN `Style` on (`File`.`Style_Id` = `Style`.`Style_Id`) "
    "LEFT JOIN `Type` on (`File`.`Type_Id` = `Type`.`Type_Id`) "
    "LEFT JOIN `Mood` on (`File`.`Mood_Id` = `Mood`.`Mood_Id`) "
    "LEFT JOIN `Rate` on (`File`.`Rate_Id` = `Rate`.`Rate_Id`) "
    "LEFT JOIN `Info` on (`File`.`Info_Id` = `Info`.`Info_Id`) "
    "LEFT JOIN `Temp` on (`File`.`Temp_Id` = `Temp`.`Temp_Id`) "
    "LEFT JOIN `TextAuthor` on (`File`.`Text_Author_Id` = `TextAuthor`.`TextAuthor_Id`) "
    "LEFT JOIN `Producer` on (`File`.`Producer_Id` = `Producer`.`Producer_Id`) "
    "LEFT JOIN `Composer` on (`File`.`Composer_Id` = `Composer`.`Composer_Id`) "
    "LEFT JOIN `Country` on (Artist.`Country_Id` = `Country`.`Country_Id`) "
    "LEFT JOIN `Sex` on (Artist.`Sex_Id` = `Sex`.`Sex_Id`)");

using TParams = QList<std::pair<QString, QVariant>>;

// " ( " + one parameter per partition key + " )", the keys added to Params.
QString PartitionKeys(const TBasoranPartitions &Partitions, TParams &Params)
{
    // Parameter names are numbered from the current size of Params, so keys can be added behind
    // parameters that are already there without a clash. With two search values in the list and
    // partitions 7 and 9, the new names are Partition_3 and Partition_4 and the text is " (
    // :Partition_3,:Partition_4 )". An empty partition list would give an empty pair of brackets,
    // which SQL rejects, so both callers test for that first.
    QStringList Marks;
    for (const TBasoranPartition *Partition : Partitions) {
        const QString Name = QStringLiteral("Partition_") + QString::number(Params.size() + 1);
        Params.append({Name, Partition->DBID.Value});
        Marks << u':' + Name;
    }
    return QStringLiteral(" ( ") + Marks.join(u',') + QStringLiteral(" )");
}

bool ReadWaveFormOnLoad()
{
    // Without media settings the default of a fresh TMediaReadMode decides, so a lookup also works
    // before settings exist.
    const TCommonSettingsMedia *Settings = MediaSettings();
    return Settings ? Settings->Mode_MediaLoad.Fade_ReadWaveForm
                    : TMediaReadMode().Fade_ReadWaveForm;
}

} // namespace

QString TBasoranConnection::FileSelectSQL(const QString &Condition)
{
    // An empty condition selects every file; otherwise the text goes behind WHERE as it is, so
    // values belong in parameters and not in Condition.
    if (Condition.isEmpty())
        return FileSelect;
    return FileSelect + QStringLiteral(" WHERE ") + Condition;
}

void TBasoranConnection::ReadFiles(const QString &Condition, const TParams &Params,
                                   TBasoranFileList &Result)
{
    // This uses the connection's shared query, so a result still being read from Query() is lost
    // when this runs. The rows are parsed into Result before returning, which leaves the query
    // free for the caller's next statement.
    TDBQuery &Q = Query();
    Q.SetSQL(FileSelectSQL(Condition));
    for (const auto &[Name, Value] : Params)
        Q.ParamByName(Name).SetValue(Value);
    Q.Execute();
    if (Q.HasData())
        Result.ParseDataSet(Q);
}

void TBasoranConnection::FindFiles(const TBasoranSearchParamList &SearchParams,
                                   const TBasoranPartitions *Partitions, TBasoranFileList &Result)
{
    // The partition clause is appended with "and", so it narrows the search text in front of it. A
    // null or empty partition list adds nothing, and the search then covers all partitions. The
    // keys go into Search.Params itself, so text and parameters reach ReadFiles together.
    TBasoranSearchQuery Search = SearchParams.GetSearchQuery();
    if (Partitions && !Partitions->IsEmpty())
        Search.Text += QStringLiteral(" and `File`.`Partition_Id` in") +
                       PartitionKeys(*Partitions, Search.Params);
    ReadFiles(Search.Text, Search.Params, Result);
}

void TBasoranConnection::FindFiles(const TBasoranPartition &ParentPartition, bool Recurse,
                                   TBasoranFileList &Result)
{
    // The rows made here carry nothing but their File_Id. That is enough for DeleteFiles, which
    // works by key; a caller that needs names or folders must load the rows in full.
    const auto AddFilesOf = [this, &Result](const TBasoranPartition &Partition) {
        // A query of its own leaves the shared one alone while this result is being stepped
        // through.
        TDBQuery Own(this);
        Own.SetSQL(
            QStringLiteral("SELECT `File_Id` FROM `File` WHERE `Partition_Id` = :Partition_Id"));
        const int Key = Partition.DBID.IsNull() ? 0 : Partition.DBID.AsInteger();
        Own.ParamByName(QStringLiteral("Partition_Id"))
            .SetValue(Key != -1 ? Partition.DBID.Value : QVariant::fromValue(nullptr));
        Own.Execute();
        for (; !Own.Eof(); Own.Next()) {
            std::unique_ptr<TBasoranFile> Row = Result.NewItem();
            Row->DBID = BasoranDataRead::Integer(Own, QStringLiteral("File_Id"));
            Result.Add(std::move(Row), false, -1);
        }
    };
    AddFilesOf(ParentPartition);
    if (!Recurse)
        return;
    // All levels below the parent are gathered first, then each partition is read with its own
    // statement, the parent's files coming first in Result.
    TBasoranPartitions Below(false);
    Below.AddChildren(ParentPartition, true);
    for (const TBasoranPartition *Partition : Below)
        AddFilesOf(*Partition);
}

void TBasoranConnection::FindFileID(const QString &FileName, const QString &FilePath,
                                    bool FromArchive, int &FileID, int &PartitionID)
{
    // No stored row can hold such a name, and the server cannot compare one.
    if (MariaDB::HasCharsBeyondBMP(FileName) || MariaDB::HasCharsBeyondBMP(FilePath)) {
        FileID = -1;
        PartitionID = -1;
        return;
    }
    // The statement grows with its arguments: an empty FilePath drops the folder test, so a file
    // of that name in any folder matches, and FromArchive keeps only rows without a partition.
    // AddOneFile asks for the archive first and for all partitions after that.
    QString Sql = QStringLiteral(
        "SELECT `File_Id`, `Partition_Id` FROM `File` WHERE `File_Name` = :File_Name");
    if (!FilePath.isEmpty())
        Sql += QStringLiteral(" and `File_Path` = :File_Path");
    if (FromArchive)
        Sql += QStringLiteral(" and `Partition_Id` IS NULL");
    TDBQuery &Q = Query();
    Q.SetSQL(Sql);
    Q.ParamByName(QStringLiteral("File_Name")).SetAsString(FileName);
    // The parameter is bound under the same test that put it into the text, so the two conditions
    // must change together.
    if (!FilePath.isEmpty())
        Q.ParamByName(QStringLiteral("File_Path")).SetAsString(FilePath);
    Q.Execute();
    // Both results become -1 when nothing matches, so callers test FileID >= 0. If several rows
    // match, the first one the server returns is taken, with no order asked for.
    if (!Q.HasData() || Q.Eof()) {
        FileID = -1;
        PartitionID = -1;
        return;
    }
    FileID = Q.Fields(0).AsInteger();
    PartitionID = Q.Fields(1).AsInteger();
}

void TBasoranConnection::FillFile(int FileId, TBasoranFile &Row)
{
    // If no row has this key, Row keeps what it held. Where one is found, its stored values are
    // parsed into Row, which is why AddOneFile notes the full path before the call and sets it
    // again afterwards.
    TDBQuery &Q = Query();
    Q.SetSQL(FileSelectSQL(QStringLiteral("`File`.`File_Id` = :FileId")));
    Q.ParamByName(QStringLiteral("FileId")).SetAsInteger(FileId);
    Q.Execute();
    if (Q.HasData() && !Q.Eof())
        Row.ParseDataSet(Q);
}

bool TBasoranConnection::FillMedia(const QString &FilePath, TMedia &Media, bool FullPathOnly)
{
    using F = TBasoranSearchFieldType;
    using O = TBasoranSearchOperator;
    // The search goes from exact to loose. For "D:\Music\a.mp3" the first pass wants the name
    // "a.mp3" in its own folder; if that fails and FullPathOnly is false, the second accepts
    // "a.mp3" from any folder, which finds files that were moved.
    QString Folder, FileName;
    TBasoranFile::SplitFullFileName(FilePath, Folder, FileName);
    TBasoranSearchParamList Conditions;
    Conditions.Add(F::prmFileName, O::opEqual, FileName);
    Conditions.Add(F::prmFilePath, O::opEqual, Folder, TBasoranSearchLogic::logAnd);
    TBasoranFileList Found;
    FindFiles(Conditions, nullptr, Found);
    if (TakeFoundRow(Found, Media))
        return true;
    if (FullPathOnly)
        return false;
    // The old conditions must go first, or the folder test would still apply. Found can be reused
    // because the first pass left it empty, otherwise TakeFoundRow would have returned true.
    Conditions.Clear();
    Conditions.Add(F::prmFileName, O::opEqual, FileName);
    FindFiles(Conditions, nullptr, Found);
    return TakeFoundRow(Found, Media);
}

bool TBasoranConnection::TakeFoundRow(TBasoranFileList &Found, TMedia &Media)
{
    // Only the first row is used, however many matched. False means that Media was not touched, so
    // FillMedia can go on to its second pass.
    if (Found.IsEmpty())
        return false;
    TBasoranFile &Row = *Found.Items(0);
    if (ReadWaveFormOnLoad()) {
        Row.LoadWaveForm(*this);
    } else {
        Media.Fade.HasWaveForm = !Media.Fade.AudioSamples.IsEmpty();
        Media.Fade.AudioSamples.Clear();
    }
    Row.ToMedia(Media);
    return true;
}

QString TBasoranConnection::LoadWaveForm(int FileID)
{
    // Reads the one column for one file, without the joins of the full select. A missing row gives
    // an empty string, the same as a stored empty text.
    TDBQuery &Q = Query();
    Q.SetSQL(QStringLiteral("SELECT `Wave_Form` FROM `File` WHERE `File_Id` = :File_Id"));
    Q.ParamByName(QStringLiteral("File_Id")).SetAsInteger(FileID);
    Q.Execute();
    if (!Q.HasData() || Q.Eof())
        return QString();
    return Q.Fields(0).AsString();
}

void TBasoranConnection::LoadFileList(TBasoranFileList &Result,
                                      const TBasoranPartitions &Partitions)
{
    // The list is emptied before the early return, so no partitions means no files and never the
    // whole table.
    Result.Clear();
    if (Partitions.IsEmpty())
        return;
    TParams Params;
    QString Condition;
    // SQL's "in" never matches NULL, so the archive, asked for alone, needs "is NULL" and no
    // parameter.
    if (Partitions.Count() == 1 && Partitions.Items(0)->DBID.IsNull())
        Condition = QStringLiteral("`File`.`Partition_Id` is NULL");
    else
        Condition = QStringLiteral("`File`.`Partition_Id` in") + PartitionKeys(Partitions, Params);
    ReadFiles(Condition, Params, Result);
}

void TBasoranConnection::LoadBasoranDataList(IBasoranDataList &List)
{
    // Old rows go before the query runs, so a query that reports false leaves an empty list and no
    // stale rows.
    List.ClearRows();
    if (ExecuteQuery(List.GetSelectSQL(), BasoranTableName(List.GetTable())))
        List.ParseDataSet(Query());
}

void TBasoranConnection::GetTableDataNames(QStringList &List, TBasoranTableType ATable,
                                           const QString &Field)
{
    const QString Table = BasoranTableName(ATable);
    // Without a field the name column is built from the table name: for the table Partition it is
    // Partition_Name.
    const QString Column = Field.isEmpty() ? Table + QStringLiteral("_Name") : Field;
    // Names, not values: each is back-quoted with its back-quotes doubled.
    TDBQuery &Q = Query();
    Q.SetSQL(QStringLiteral("SELECT distinct %1 FROM %2 ORDER BY %1")
                 .arg(MariaDB::QuoteName(Column), MariaDB::QuoteName(Table)));
    // The names are added behind whatever List already holds; NULL values are skipped.
    Q.Execute();
    for (; Q.HasData() && !Q.Eof(); Q.Next())
        if (const TDBField Value = Q.Fields(0); !Value.IsNull())
            List << Value.AsString();
}
