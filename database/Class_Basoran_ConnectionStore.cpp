// The writing operations of the media-database connection: rows, files,
// group edits, deletions, partitions and users.
#include "database/Class_Basoran_Connection.h"

#include "core/Hooks.h"
#include "core/Sys_Functions.h"
#include "database/Class_Basoran_File_Group.h"
#include "platform/db/SqlText.h"

#include <QDateTime>

namespace {

// A variant holding nullptr is null but still valid, unlike a default QVariant. It serves both as
// a bound value and to empty a TInteger.
const QVariant Null = QVariant::fromValue(nullptr);

// The text of the language key, raised as the platform's general exception.
[[noreturn]] void RaiseWarning(const char *Key)
{
    // The callers raise this before they build a statement, so a refused request changes nothing
    // in the database.
    throw Exception(Hooks::GetVar(QString::fromLatin1(Key)));
}

// The archive has no key here; the suite's editors call it -1.
bool IsArchive(const TBasoranPartition &Partition)
{
    return Partition.DBID.IsNull() || Partition.DBID.AsInteger() == -1;
}

// ":Key_1,:Key_2" with one bound parameter per key.
QString BoundKeys(const QList<QVariant> &Keys, QList<std::pair<QString, QVariant>> &Params)
{
    // The number continues from what Params already holds. With one parameter in the list, keys 4
    // and 9 become ":Key_2,:Key_3". The caller must bind the same list, or the marks have no
    // values.
    QStringList Marks;
    for (const QVariant &Key : Keys) {
        const QString Name = QStringLiteral("Key_") + QString::number(Params.size() + 1);
        Params.append({Name, Key});
        Marks << u':' + Name;
    }
    return Marks.join(u',');
}

// Runs after SetSQL in the callers here, because the parameters are looked up by the names in the
// statement.
void SetParams(TDBQuery &Query, const QList<std::pair<QString, QVariant>> &Params)
{
    for (const auto &[Name, Value] : Params)
        Query.ParamByName(Name).SetValue(Value);
}

// The partition's key as the file's column takes it: NULL for the archive.
QVariant PartitionKey(const TBasoranPartition &Partition)
{
    return Partition.DBID.IsNull() ? Null : Partition.DBID.Value;
}

bool IsFolderDelimiter(QChar C)
{
    return C == u'\\' || C == u'/';
}

QString WithoutTrailingDelimiter(const QString &Folder)
{
    QString Result = Folder;
    // Both kinds of slash and repeated ones are removed: "D:\Music\\" becomes "D:\Music". A text
    // of slashes alone becomes empty.
    while (!Result.isEmpty() && IsFolderDelimiter(Result.back()))
        Result.chop(1);
    return Result;
}

} // namespace

// Only a folder that starts the text and ends where a folder name ends is
// replaced: "D:\Music" must neither rewrite "D:\Music2\" nor a copy of itself
// in the middle of a path.
QString BasoranReplaceLeadingFolder(const QString &Text, const QString &FromFolder,
                                    const QString &ToFolder)
{
    // With "D:\Music\" to "E:\Audio\", the text "D:\Music\Rock\" starts with the eight characters
    // "D:\Music"; the rest, "\Rock\", is put behind "E:\Audio" and gives "E:\Audio\Rock\". The
    // delimiter comes from the old text, so both folders are trimmed first. An old folder that is
    // empty after trimming changes nothing, and upper and lower case must match.
    const QString From = WithoutTrailingDelimiter(FromFolder);
    if (From.isEmpty() || !Text.startsWith(From, Qt::CaseSensitive))
        return Text;
    // The character after the match decides: in "D:\Music2\" it is "2", so the text stays. A text
    // that ends exactly there is the folder itself and is replaced.
    if (Text.size() > From.size() && !IsFolderDelimiter(Text.at(From.size())))
        return Text;
    return WithoutTrailingDelimiter(ToFolder) + Text.mid(From.size());
}

// The wait state lasts as long as the object, so it is released on early returns and exceptions
// too.
TBasoranConnection::TWaitCursor::TWaitCursor()
{
    TSysUtil::SetWait();
}

TBasoranConnection::TWaitCursor::~TWaitCursor()
{
    TSysUtil::ReleaseWait();
}

TDateTime TBasoranConnection::LocalNow()
{
    // This is local time and not UTC; it stamps both the creation and the change time of files.
    return VarToDateTime(QVariant(QDateTime::currentDateTime()));
}

// ---- rows -------------------------------------------------------------------

void TBasoranConnection::SaveBasoranData(TBasoranData &Data)
{
    // FillFields must come first, since the statement is built from the field names it sets. A
    // null key means insert, otherwise update, and the first field name serves as the key column,
    // so the key has to stay first in Fields.
    Data.FillFields();
    const bool IsNew = Data.DBID.IsNull();
    const QString Table = Data.TableName();
    Query().SetSQL(IsNew ? TDBQuery::InsertSQL(Table, Data.Fields)
                         : TDBQuery::UpdateSQL(Table, Data.Fields, Data.Fields.Names().first()));
    // When FillQuery returns false, nothing is sent: the key stays as it was and the value table
    // is not renumbered.
    if (!Data.FillQuery(Query()))
        return;
    Query().Execute();
    // A group has no table of its own: its statement inserts nothing.
    if (IsNew && Data.Table != TBasoranTableType::tblNone)
        Data.DBID = int(Query().GetLastID());
    // Comes last because it may save other rows through the same shared query, which would
    // overwrite the last inserted key before it was read.
    NormalizeValueTable(Data.List);
}

void TBasoranConnection::NormalizeValueTable(IBasoranDataList *List)
{
    // Saving a row leads back here through SaveBasoranData. The flag ends that inner call at once,
    // so one outer call does the whole renumbering.
    if (!List || FNormalizing || !List->IsValueTable())
        return;
    FNormalizing = true;
    try {
        // Each row's value is made equal to its position. Stored values 0, 1, 5 become 0, 1, 2,
        // and only the third row is written; a null value is filled the same way.
        for (int I = 0; I < List->RowCount(); ++I) {
            auto *Row = dynamic_cast<TBasoranValue *>(List->RowAt(I));
            if (!Row || (Row->Value.IsNotNull() && Row->Value.AsInteger() == I))
                continue;
            Row->Value = I;
            SaveBasoranData(*Row);
        }
    } catch (...) {
        // Without this reset a failed save would switch renumbering off for the rest of the
        // connection's life.
        FNormalizing = false;
        throw;
    }
    FNormalizing = false;
}

bool TBasoranConnection::UpdateID(TBasoranData &Data)
{
    // A row without a name has nothing to look up, and one with a key is already settled. True is
    // returned only when a new row was inserted.
    if (Data.Name.IsNullOrEmpty() || Data.DBID.IsNotNull())
        return false;
    TDBQuery &Q = Query();
    Q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :Name")
                 .arg(MariaDB::QuoteName(Data.KeyColumn()), MariaDB::QuoteName(Data.TableName()),
                      MariaDB::QuoteName(Data.NameColumn())));
    Q.ParamByName(QStringLiteral("Name")).SetAsString(Data.Name.AsString());
    Q.Execute();
    // A stored row of the same name is shared: the first file with the style "Jazz" inserts it,
    // the next one only takes over its key. The server compares the names, so its collation
    // decides what counts as equal.
    if (Q.HasData() && !Q.Eof() && !Q.Fields(0).IsNull()) {
        Data.DBID = Q.Fields(0).AsInteger();
        return false;
    }
    SaveBasoranData(Data);
    return true;
}

void TBasoranConnection::UpdateFileIDs(TBasoranFile &File)
{
    // The order matters: the artist's row refers to a sex and a country, so their keys must be
    // known before the artist may be inserted. The other rows only have to be ready before the
    // file itself is saved.
    for (TBasoranData *Row : std::initializer_list<TBasoranData *>{
             &File.Artist.Sex, &File.Artist.Country, &File.Artist, &File.Album, &File.FileType,
             &File.Style, &File.Rate, &File.Mood, &File.Info, &File.Temp, &File.BasoranFade,
             &File.Composer, &File.TextAuthor, &File.Producer})
        UpdateID(*Row);
}

void TBasoranConnection::SaveBasoranFile(TBasoranFile &File)
{
    TBasoranFade &Fade = File.BasoranFade;
    TInteger GivenUpFade = Null;
    // Two changes need care. A fade that was personal and no longer is leaves its old row to be
    // deleted at the end. A shared fade that becomes personal loses its key, so the save below
    // inserts a new row and does not overwrite the one other files use.
    if (Fade.OldPersonal != Fade.Fade.IsPersonal) {
        if (Fade.OldPersonal)
            GivenUpFade = Fade.OldDBID;
        else
            Fade.DBID = Null;
    }
    // The personal fade is written before the file so that the file's row can store its key.
    if (Fade.Fade.IsPersonal)
        SaveBasoranData(Fade);
    // A shared fade is resolved here by name with the other referenced rows; a personal one
    // already has its key and is passed over.
    UpdateFileIDs(File);
    // The change time moves only when the file's state changed, and it must be set before the save
    // to be stored with it.
    if (File.IsStateChanged())
        File.DBTimeChange = LocalNow();
    SaveBasoranData(File);
    // If the file still points at the same fade row, for instance one that was only switched from
    // personal to shared, the row is in use and must stay.
    if (GivenUpFade.IsNull() || GivenUpFade == Fade.DBID)
        return;
    try {
        DeleteBasoranData(TBasoranTableType::tblFade, GivenUpFade);
    } catch (const Exception &) {
        // Another file may still use it; it stays.
    }
}

void TBasoranConnection::SaveBasoranGroup(TBasoranFileGroup &Group)
{
    // The personal fades are deleted after the files stopped pointing at
    // them: before, every file would still hold its fade and the deletion
    // could only fail.
    QList<int> PersonalFades;
    // The keys are collected only if the group's fade key is marked; otherwise the files keep
    // their fades and the list stays empty, which makes the deletion below do nothing.
    if (Group.CommonFile.BasoranFade.DBID.IsMarked)
        for (const TBasoranFile *Row : Group.BasoranFiles)
            if (Row->BasoranFade.Fade.IsPersonal && Row->BasoranFade.DBID.IsNotNull())
                PersonalFades << Row->BasoranFade.DBID.AsInteger();
    // Names in the common file are turned into keys once, before the group's statement needs them.
    UpdateFileIDs(Group.CommonFile);
    SaveBasoranData(Group);
    try {
        DeleteBasoranDataList(TBasoranTableType::tblFade, PersonalFades);
    } catch (const Exception &) {
        // A fade still in use stays.
    }
}

void TBasoranConnection::DeleteBasoranData(TBasoranData &Data)
{
    DeleteBasoranData(Data.Table, Data.DBID);
}

void TBasoranConnection::DeleteBasoranData(TBasoranTableType Table, const TInteger &DBID)
{
    // The key column is the table name with "_Id", so the table Fade is deleted from by Fade_Id.
    // Table and column names cannot be bound as parameters, so they are quoted into the text and
    // only the key is bound. A null key matches no row.
    const QString Name = BasoranTableName(Table);
    TDBQuery &Q = Query();
    Q.SetSQL(QStringLiteral("DELETE FROM %1  WHERE %2 = :Id")
                 .arg(MariaDB::QuoteName(Name), MariaDB::QuoteName(Name + QStringLiteral("_Id"))));
    Q.ParamByName(QStringLiteral("Id")).SetValue(DBID.Value);
    Q.Execute();
}

void TBasoranConnection::DeleteBasoranDataList(TBasoranTableType Table, const QList<int> &IDList)
{
    // SQL does not accept an empty "in ()", so an empty list ends here without a statement.
    if (IDList.isEmpty())
        return;
    const QString Name = BasoranTableName(Table);
    QList<QVariant> Keys;
    for (int Key : IDList)
        Keys << Key;
    QList<std::pair<QString, QVariant>> Params;
    // Params is filled by this call and must be bound after SetSQL. Keys 4 and 9 give "in
    // (:Key_1,:Key_2)".
    const QString List = BoundKeys(Keys, Params);
    TDBQuery &Q = Query();
    Q.SetSQL(
        QStringLiteral("DELETE FROM %1  WHERE %2 in (%3)")
            .arg(MariaDB::QuoteName(Name), MariaDB::QuoteName(Name + QStringLiteral("_Id")), List));
    SetParams(Q, Params);
    Q.Execute();
}

// True means that the row is really gone. False means that the file was moved to the archive,
// either because the caller asked for it or because the server refused the deletion.
bool TBasoranConnection::DeleteFile(TBasoranFile &File, bool UseArchive)
{
    if (UseArchive) {
        ChangeFilePartition(File, ArchivePartition);
        return false;
    }
    // The personal fade as stored: a row may hold only its key.
    const TInteger Fade = StoredPersonalFade(File);
    // The fade key had to be read before this point, because the lookup goes through the file's
    // row. The fade itself is deleted after the file, which refers to it.
    try {
        DeleteBasoranData(File);
    } catch (const Exception &) {
        ChangeFilePartition(File, ArchivePartition);
        return false;
    }
    if (Fade.IsNotNull()) {
        try {
            DeleteBasoranData(TBasoranTableType::tblFade, Fade);
        } catch (const Exception &) {
            // The file is gone; a fade row that cannot go stays unused.
        }
    }
    return true;
}

TInteger TBasoranConnection::StoredPersonalFade(const TBasoranFile &File)
{
    // The inner join returns a row only if the file has a fade and that fade is personal. A shared
    // fade therefore gives null and is left alone by DeleteFile.
    TDBQuery &Q = Query();
    Q.SetSQL(QStringLiteral(
        "SELECT `Fade`.`Fade_Id` FROM `File` JOIN `Fade` on (`File`.`Fade_Id` = `Fade`.`Fade_Id`) "
        "WHERE `File`.`File_Id` = :File_Id and `Fade`.`Fade_Personal` = 1"));
    Q.ParamByName(QStringLiteral("File_Id")).SetValue(File.DBID.Value);
    Q.Execute();
    if (!Q.HasData() || Q.Eof())
        return TInteger(Null);
    return BasoranDataRead::Integer(Q, QStringLiteral("Fade_Id"));
}

void TBasoranConnection::DeleteFiles(TBasoranFileList &Files, bool UseArchive)
{
    // The files are handled one by one, so a refused deletion sends just that file to the archive.
    // An error from the move itself ends the loop.
    for (TBasoranFile *Row : Files)
        DeleteFile(*Row, UseArchive);
}

void TBasoranConnection::DeleteFiles(const TBasoranPartition &ParentPartition, bool Recurse,
                                     bool UseArchive)
{
    // FindFiles supplies rows that hold only their keys; DeleteFile looks up the rest on the
    // server where it needs it.
    TBasoranFileList Files;
    FindFiles(ParentPartition, Recurse, Files);
    DeleteFiles(Files, UseArchive);
}

// ---- partitions -------------------------------------------------------------

void TBasoranConnection::AddPartition(TBasoranPartition &Partition, bool SearchByFolder)
{
    if (!SearchByFolder) {
        SaveBasoranData(Partition);
        return;
    }
    // A partition counts as the same when parent, folder and synch flag all match; a null parent
    // is looked up as 0. This lets a repeated run over a folder tree find its earlier partitions
    // and not add them again.
    TDBQuery &Q = Query();
    Q.SetSQL(QStringLiteral(
        "SELECT * FROM `Partition` WHERE `Partition_FId` = :Partition_FId and `Partition_Folder` "
        "= :Partition_Folder  and `Partition_Synch` = :Partition_Synch "));
    Q.ParamByName(QStringLiteral("Partition_FId"))
        .SetAsInteger(Partition.ParentID.IsNull() ? 0 : Partition.ParentID.AsInteger());
    Q.ParamByName(QStringLiteral("Partition_Folder")).SetAsString(Partition.Folder.AsString());
    Q.ParamByName(QStringLiteral("Partition_Synch")).SetAsBoolean(Partition.Synch);
    Q.Execute();
    // Only the key is taken over. The stored name stays, even if Partition carries another one.
    if (Q.HasData() && !Q.Eof()) {
        Partition.DBID = BasoranDataRead::Integer(Q, QStringLiteral("Partition_Id"));
        return;
    }
    SaveBasoranData(Partition);
}

void TBasoranConnection::UpdatePartition(TBasoranPartition &Partition)
{
    // Checked before any statement: the archive has no row of its own that could be updated.
    if (IsArchive(Partition))
        RaiseWarning("WarningArchiveRename");
    TDBQuery &Q = Query();
    // Writes name, folder and synch flag only. The parent is changed by ChangeParentPartition, and
    // the folders of the files and partitions below by UpdatePartitionFolder.
    Q.SetSQL(QStringLiteral(
        "UPDATE `Partition` set `Partition_Name` = :Partition_Name, `Partition_Folder` = "
        ":Partition_Folder, `Partition_Synch` = :Partition_Synch WHERE `Partition_Id` = "
        ":Partition_Id"));
    Q.ParamByName(QStringLiteral("Partition_Name")).SetValue(Partition.Name.Value);
    Q.ParamByName(QStringLiteral("Partition_Folder")).SetValue(Partition.Folder.Value);
    Q.ParamByName(QStringLiteral("Partition_Synch")).SetAsBoolean(Partition.Synch);
    Q.ParamByName(QStringLiteral("Partition_Id")).SetValue(Partition.DBID.Value);
    Q.Execute();
}

void TBasoranConnection::ChangeParentPartition(TBasoranPartition &Partition,
                                               const TBasoranPartition &NewParentPartition)
{
    // The archive cannot have partitions below it, so a parent without a key is refused.
    if (NewParentPartition.DBID.IsNull())
        RaiseWarning("WarningArchiveParent");
    TDBQuery &Q = Query();
    Q.SetSQL(QStringLiteral(
        "UPDATE `Partition` set `Partition_FId` = :Partition_FId WHERE `Partition_Id` = "
        ":Partition_Id"));
    Q.ParamByName(QStringLiteral("Partition_FId")).SetValue(NewParentPartition.DBID.Value);
    Q.ParamByName(QStringLiteral("Partition_Id")).SetValue(Partition.DBID.Value);
    Q.Execute();
    // Set only after the statement succeeded, so after an error the object still shows the parent
    // stored on the server.
    Partition.ParentID = NewParentPartition.DBID;
}

void TBasoranConnection::DeletePartiton(TBasoranPartition &Partition, bool Recurse)
{
    if (IsArchive(Partition))
        RaiseWarning("WarningArchiveDelete");
    // The partition's own key comes first and those from all levels below follow. Partition 5 with
    // 8 and 9 below it gives three bound keys and one statement. Without Recurse only its own row
    // is deleted.
    QList<QVariant> Keys{Partition.DBID.Value};
    if (Recurse) {
        TBasoranPartitions Below(false);
        Below.AddChildren(Partition, true);
        for (const TBasoranPartition *Row : Below)
            Keys << Row->DBID.Value;
    }
    QList<std::pair<QString, QVariant>> Params;
    TDBQuery Own(this);
    Own.SetSQL(QStringLiteral("DELETE FROM `Partition` WHERE `Partition_Id` in ( ") +
               BoundKeys(Keys, Params) + QStringLiteral(" )"));
    SetParams(Own, Params);
    Own.Execute();
}

void TBasoranConnection::ChangeFilePartition(TBasoranFile &File, const TBasoranPartition &Partition)
{
    // Only the stored row changes; File.Partition keeps its old value, and a caller that goes on
    // using the object has to set it.
    TDBQuery &Q = Query();
    Q.SetSQL(QStringLiteral(
        "UPDATE `File` set `Partition_Id` = :Partition_Id WHERE `File_Id` = :File_Id"));
    Q.ParamByName(QStringLiteral("Partition_Id")).SetValue(PartitionKey(Partition));
    Q.ParamByName(QStringLiteral("File_Id")).SetValue(File.DBID.Value);
    Q.Execute();
}

bool TBasoranConnection::ChangeFilePartition(const TBasoranFileList &Files,
                                             const TBasoranPartition &Partition)
{
    // False means that there was nothing to move and no statement was sent; true does not say how
    // many rows the server found.
    if (Files.IsEmpty())
        return false;
    QList<QVariant> Keys;
    for (const TBasoranFile *Row : Files)
        Keys << Row->DBID.Value;
    // The target partition takes the first place in Params, so the file keys are numbered from
    // Key_2. BoundKeys adds them while the text is built, and SetParams then binds everything in
    // one pass.
    QList<std::pair<QString, QVariant>> Params{
        {QStringLiteral("Partition_Id"), PartitionKey(Partition)}};
    TDBQuery &Q = Query();
    Q.SetSQL(
        QStringLiteral("UPDATE `File` set `Partition_Id` = :Partition_Id WHERE `File_Id` in ( ") +
        BoundKeys(Keys, Params) + QStringLiteral(" )"));
    SetParams(Q, Params);
    Q.Execute();
    return true;
}

void TBasoranConnection::UpdatePartitionFolder(TBasoranPartition &Partition,
                                               const QString &FromFolder)
{
    TWaitCursor Wait;
    // The caller has already put the new folder into Partition and passes the old one as
    // FromFolder.
    const QString ToFolder = Partition.Folder.AsString();
    TBasoranPartitions Moved(false);
    // The partition must be at index 0: the loops here and in MovePartitionTree start at 1 to
    // leave it out.
    Moved.Add(&Partition, false, -1);
    Moved.AddChildren(Partition, true);
    // The tree moves whole or not at all, on the server and in the rows held here.
    std::vector<std::pair<TBasoranPartition *, TString>> Before;
    // Notes the old folders of the rows below. The partition's own folder is not among them, as
    // the caller changed it before the call.
    for (int I = 1; I < Moved.Count(); ++I)
        Before.emplace_back(Moved.Items(I), Moved.Items(I)->Folder);
    // A transaction is opened only if none is running. Inside an outer one the pointer is null,
    // and that transaction's owner decides about commit or rollback.
    const std::unique_ptr<IDBTransaction> Transaction =
        InTransaction() ? nullptr : CreateTransaction();
    try {
        MovePartitionTree(Moved, FromFolder, ToFolder);
        if (Transaction)
            Transaction->Commit();
    } catch (...) {
        // Puts the old folders back into the rows held in memory, so they do not show a move that
        // failed.
        for (auto &[Row, Folder] : Before)
            Row->Folder = Folder;
        throw;
    }
}

void TBasoranConnection::MovePartitionTree(TBasoranPartitions &Moved, const QString &FromFolder,
                                           const QString &ToFolder)
{
    // The partition itself already holds its new folder, which may start
    // with the old one.
    SaveBasoranData(*Moved.Items(0));
    // Passing index 0 through the replacement would move it twice: from "D:\Music" to
    // "D:\Music\New", the folder "D:\Music\New\" would become "D:\Music\New\New\".
    for (int I = 1; I < Moved.Count(); ++I) {
        TBasoranPartition &Row = *Moved.Items(I);
        // A partition without a folder has no path to move, and its null must not turn into an
        // empty text.
        if (Row.Folder.IsNull())
            continue;
        Row.Folder = BasoranReplaceLeadingFolder(Row.Folder.AsString(), FromFolder, ToFolder);
        SaveBasoranData(Row);
    }
    TBasoranFileList Files;
    // The files of all moved partitions are loaded completely before the loop, because the updates
    // below reuse the query that read them.
    LoadFileList(Files, Moved);
    TDBQuery &Q = Query();
    for (TBasoranFile *Row : Files) {
        const QString Folder =
            BasoranReplaceLeadingFolder(Row->Folder.AsString(), FromFolder, ToFolder);
        // A file whose folder lies outside the old one, or does not change, costs no statement.
        if (Folder == Row->Folder.AsString())
            continue;
        Row->Folder = Folder;
        // Only the folder changes: the rest of the row stays as it is stored.
        Q.SetSQL(QStringLiteral("UPDATE `File` set `File_Path` = :File_Path WHERE `File_Id` = "
                                ":File_Id"));
        Q.ParamByName(QStringLiteral("File_Path")).SetAsString(Folder);
        Q.ParamByName(QStringLiteral("File_Id")).SetValue(Row->DBID.Value);
        Q.Execute();
    }
}

// ---- users ------------------------------------------------------------------

void TBasoranConnection::LoadUsers()
{
    // This refills BasoranUsers, so pointers to its earlier rows must not be kept across the call.
    LoadBasoranDataList(BasoranUsers);
    BasoranUsers.CheckAdmin();
}

bool TBasoranConnection::UserLogin(const QString &DBUser, const QString &DBPassword)
{
    // The users are read anew at each login, so changes made by other programs count.
    LoadUsers();
    // Cleared before the check, so a failed login leaves no user signed in from before.
    BasoranUser.Clear();
    const TBasoranUser *Row = BasoranUsers.FindByName(DBUser);
    // The stored text is a hash, so the given password is hashed the same way and the two texts
    // are compared. An unknown name and a wrong password both return false.
    if (!Row || Row->Password.AsString() != DBPasswordHash(DBPassword))
        return false;
    // The values are copied into BasoranUser, since Row belongs to a list that the next LoadUsers
    // empties. The cast picks the Assign that takes the base type.
    BasoranUser.Assign(static_cast<const TBasicProp &>(*Row));
    return true;
}

int TBasoranConnection::GetUserID(const QString &UserName, const QString &UserPassword,
                                  int UserType, bool AllowCreate)
{
    Q_UNUSED(UserType);
    // The lookup goes by name alone; UserPassword is used only for the row of a new user. The
    // result is -1 if the name is unknown and AllowCreate is false.
    TDBQuery &Q = Query();
    Q.SetSQL(QStringLiteral("SELECT `User_Id` FROM `User` WHERE `User_Name` = :User_Name"));
    Q.ParamByName(QStringLiteral("User_Name")).SetAsString(UserName);
    Q.Execute();
    if (Q.HasData() && !Q.Eof())
        return Q.Fields(0).AsInteger();
    if (!AllowCreate)
        return -1;
    // The hash is made here: MySQL 8 has no PASSWORD() any more, and the
    // text is the same the server's function stored.
    Q.SetSQL(QStringLiteral(
        "INSERT INTO `User` (`User_Name`, `Password`) values (:User_Name, :Password)"));
    Q.ParamByName(QStringLiteral("User_Name")).SetAsString(UserName);
    Q.ParamByName(QStringLiteral("Password")).SetAsString(DBPasswordHash(UserPassword));
    Q.Execute();
    // Must directly follow the insert, as another statement on the query could replace the key.
    return int(Q.GetLastID());
}

void TBasoranConnection::SaveUserPassword(TBasoranUser &User, const QString &NewPassword)
{
    const QString Hash = DBPasswordHash(NewPassword);
    TDBQuery &Q = Query();
    Q.SetSQL(QStringLiteral("UPDATE `User` set `Password` = :Password WHERE `User_Id` = :User_Id"));
    Q.ParamByName(QStringLiteral("Password")).SetAsString(Hash);
    Q.ParamByName(QStringLiteral("User_Id")).SetValue(User.DBID.Value);
    Q.Execute();
    // The object takes the new hash only after the server accepted it, so both hold the same text
    // and a failed update leaves the old one.
    User.Password = Hash;
}
