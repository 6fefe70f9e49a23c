/*
 * Turns users, their passwords and their rights into lines of text and back. One table gives each
 * right its two names, and both directions use the same stored name, so an empty one bars a right
 * from being read as well as written. A user's lines go to the base class first, then to the
 * password, then to the rights, which take one "Access" line each.
 */
#include "framework/Class_UserProp.h"

#include "core/OVCrypt.h"
#include "core/Type_Functions.h"

#include <array>

namespace {

// One row per right. A new enumerator needs a row here and a larger array size; without one
// FindName answers nullptr, and writing the right raises an exception.
struct TUserAccessName
{
    TUserAccess Access;
    const char *EnumName;
    // Empty for the rights this program never stores.
    const char *StoredName;
};

// In the order of the enumeration.
constexpr std::array<TUserAccessName, 9> UserAccessNames{{
    {TUserAccess::uaAdmin, "uaAdmin", "Admin"},
    {TUserAccess::uaAddData, "uaAddData", ""},
    {TUserAccess::uaEditData, "uaEditData", ""},
    {TUserAccess::uaDeleteData, "uaDeleteData", ""},
    {TUserAccess::uaAddReports, "uaAddReports", "AddReports"},
    {TUserAccess::uaCreateReports, "uaCreateReports", "CreateReports"},
    {TUserAccess::uaDeleteReports, "uaDeleteReports", "DeleteReports"},
    {TUserAccess::uaEditReports, "uaEditReports", "EditReports"},
    {TUserAccess::uaUnknown, "uaUnknown", ""},
}};

const TUserAccessName *FindName(TUserAccess Value)
{
    for (const TUserAccessName &Name : UserAccessNames)
        if (Name.Access == Value)
            return &Name;
    return nullptr;
}

const QString PasswordKey = QStringLiteral("Password");
const QString AccessKey = QStringLiteral("Access");

} // namespace

namespace TUserAccessHelper {

QString EnumName(TUserAccess Value)
{
    const TUserAccessName *Name = FindName(Value);
    // A value without a row is shown as its number, so the error text can still be built.
    return Name ? QLatin1String(Name->EnumName) : QString::number(static_cast<int>(Value));
}

QString ToString(const TUserAccess &self)
{
    const TUserAccessName *Name = FindName(self);
    // The null test must come first, as the second test reads the first character of the stored
    // name.
    if (!Name || !*Name->StoredName)
        throw Exception(QStringLiteral("Unknown UserAccess = ") + EnumName(self));
    return QLatin1String(Name->StoredName);
}

TUserAccess FromString(TUserAccess &self, const QString &Text)
{
    // Set beforehand, so that self and the result agree when nothing matches.
    self = TUserAccess::uaUnknown;
    for (const TUserAccessName &Name : UserAccessNames)
        if (*Name.StoredName &&
            TStringTypeHelper::SameText(Text, QString::fromLatin1(Name.StoredName))) {
            self = Name.Access;
            break;
        }
    return self;
}

} // namespace TUserAccessHelper

namespace TUserAccessSetHelper {

bool ReadParam(TUserAccessSet &self, const QString &Key, const QString &Param, const QString &Text)
{
    if (!TStringTypeHelper::SameText(Param, Key))
        return false;
    TUserAccess Access;
    // The key fitted but the text names no stored right: the answer is the same false as for a
    // foreign key.
    if (TUserAccessHelper::FromString(Access, Text) == TUserAccess::uaUnknown)
        return false;
    self.Include(Access);
    return true;
}

void WriteParam(const TUserAccessSet &self, QStringList &Lines, const QString &Key)
{
    self.ForEach([&](TUserAccess Access) {
        // ToString raises an exception for a right without a stored name. A set of uaAdmin and
        // uaAddData thus appends "Access=Admin" and then throws.
        Lines.append(Key + QLatin1Char('=') + TUserAccessHelper::ToString(Access));
    });
}

} // namespace TUserAccessSetHelper

// --- TUserProp --------------------------------------------------------------

TUserProp::TUserProp()
{
    Ini.Setup(QStringLiteral("[Users]"), QStringLiteral("ID"), false);
}

void TUserProp::Clear()
{
    TBasicIDProp::Clear();
    Password.clear();
    ClearAccess();
}

bool TUserProp::Read(const QString &AParam, const QString &AValue)
{
    if (TBasicIDProp::Read(AParam, AValue))
        return true;
    if (TStringTypeHelper::SameText(AParam, PasswordKey)) {
        Password = DecryptText(AValue);
        return true;
    }
    // An "Access" line that names no stored right is not the user's: the
    // other lines still read.
    return TUserAccessSetHelper::ReadParam(FAccess, AccessKey, AParam, AValue);
}

void TUserProp::Write(QStringList &AStrings, bool AddSection)
{
    TBasicIDProp::Write(AStrings, AddSection);
    // Written for an empty password too, so each user has this line.
    AStrings.append(PasswordKey + QLatin1Char('=') + EncryptText(Password));
    TUserAccessSetHelper::WriteParam(FAccess, AStrings, AccessKey);
}

void TUserProp::Assign(const TBasicProp &Value)
{
    TBasicIDProp::Assign(Value);
    const auto *Source = dynamic_cast<const TUserProp *>(&Value);
    // The cast on a pointer gives nullptr for another type, which lets the program's own exception
    // be raised instead of std::bad_cast.
    if (!Source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    Password = Source->Password;
    FAccess = Source->FAccess;
}

bool TUserProp::ReportValue(QString VarName, QVariant &Value, const QString &Prefix)
{
    if (!RemovePrefix(VarName, Prefix))
        return false;
    // The prefix has been dealt with above, so the base class is asked with an empty one. VarName
    // is a copy, and the caller's string stays as it was.
    return TBasicIDProp::ReportValue(VarName, Value, QString());
}

// --- TUserPropList ----------------------------------------------------------

TUserProp *TUserPropList::FindAdmin()
{
    for (TUserProp *User : *this)
        if (User->IsAdmin())
            return User;
    return nullptr;
}
