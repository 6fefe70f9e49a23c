/*
 * Holds a user of the media database with its password hash, admin flag and set of rights, and
 * makes sure a user list has an administrator. Each right is a column of its own, so the same loop
 * over the right indexes builds the field list, fills the query and reads the record back.
 */
#include "database/Class_Basoran_User.h"

namespace {

// Indexed by the ordinal of TBasoranUserRight, so the order must follow that enumeration and the
// length must match BasoranUserRightCount.
const char *const RightColumns[BasoranUserRightCount] = {
    "Allow_Add_Files",      "Allow_Delete_Files",      "Allow_Edit_Files",
    "Allow_Add_Objects",    "Allow_Delete_Objects",    "Allow_Edit_Objects",
    "Allow_Add_Partitions", "Allow_Delete_Partitions", "Allow_Edit_Partitions",
    "Allow_Settings"};

const QString PasswordColumn = QStringLiteral("Password");
const QString AdminColumn = QStringLiteral("Admin");
const QString AdminName = QStringLiteral("Admin");

TBasoranUserRight RightAt(int Index)
{
    return TBasoranUserRight(Index);
}

} // namespace

QString BasoranUserRightColumn(TBasoranUserRight ARight)
{
    return QString::fromLatin1(RightColumns[int(ARight)]);
}

TBasoranUserRights AllBasoranUserRights()
{
    TBasoranUserRights Rights;
    for (int I = 0; I < BasoranUserRightCount; ++I)
        Rights.Include(RightAt(I));
    return Rights;
}

// ---- TBasoranUser -----------------------------------------------------------

TBasoranUser::TBasoranUser()
{
    Table = TBasoranTableType::tblUser;
    TBasoranUser::Clear();
}

void TBasoranUser::Clear()
{
    TBasoranData::Clear();
    Password = QString();
    NewPassword = QVariant::fromValue(nullptr);
    IsAdmin = false;
    Rights = TBasoranUserRights();
}

void TBasoranUser::Assign(const TBasicProp &Value)
{
    TBasoranData::Assign(Value);
    const auto *Source = dynamic_cast<const TBasoranUser *>(&Value);
    if (!Source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    IsAdmin = Source->IsAdmin;
    Password = Source->Password;
    Rights = Source->Rights;
}

void TBasoranUser::FillFields()
{
    TBasoranData::FillFields();
    Fields.Append({PasswordColumn, AdminColumn});
    for (int I = 0; I < BasoranUserRightCount; ++I)
        Fields.Add(BasoranUserRightColumn(RightAt(I)));
}

bool TBasoranUser::FillQuery(TDBQuery &Query)
{
    const bool Result = TBasoranData::FillQuery(Query);
    // A null or empty NewPassword means no change: the stored Password is then bound as it was
    // read, without hashing it a second time.
    const bool HasNew = !NewPassword.IsNull() && !NewPassword.AsString().isEmpty();
    Query.ParamByName(PasswordColumn)
        .SetAsString(HasNew ? DBPasswordHash(NewPassword.AsString()) : Password.AsString());
    Query.ParamByName(AdminColumn).SetAsBoolean(IsAdmin);
    for (int I = 0; I < BasoranUserRightCount; ++I)
        Query.ParamByName(BasoranUserRightColumn(RightAt(I)))
            .SetAsInteger(Rights.Contains(RightAt(I)) ? 1 : 0);
    return Result;
}

void TBasoranUser::ParseDataSet(const TDataSet &AData)
{
    TBasoranData::ParseDataSet(AData);
    Password = BasoranDataRead::Text(AData, PasswordColumn);
    IsAdmin = GetFieldValue(AData, AdminColumn, false);
    // Starts from an empty set because the loop only adds rights; otherwise those of a record read
    // earlier would remain.
    Rights = TBasoranUserRights();
    for (int I = 0; I < BasoranUserRightCount; ++I)
        if (GetFieldValue(AData, BasoranUserRightColumn(RightAt(I)), false))
            Rights.Include(RightAt(I));
}

// Key and password stay as they are, so an existing row can be turned into the administrator.
void TBasoranUser::SetAdmin()
{
    Name = AdminName;
    IsAdmin = true;
    Rights = AllBasoranUserRights();
}

// ---- TBasoranUserList -------------------------------------------------------

int TBasoranUserList::CountAdmins() const
{
    int Admins = 0;
    for (TBasoranUser *Row : *this)
        if (Row->IsAdmin)
            ++Admins;
    return Admins;
}

// One row with the admin flag is enough, whatever its name. Without one, a user already named
// "Admin" is promoted, and a new row is added only if there is no such user; a list holding just
// an ordinary "Admin" therefore keeps its single row, now with the flag and all rights.
void TBasoranUserList::CheckAdmin()
{
    if (CountAdmins() > 0)
        return;
    TBasoranUser *Admin = FindByName(AdminName);
    if (!Admin)
        Admin = Add(NewItem(), false, -1);
    Admin->SetAdmin();
}
