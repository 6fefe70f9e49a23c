#pragma once
// The users of a data folder ("Users.ini" in its "Ini" folder): a user name,
// a password (scrambled in the file) and the rights the user holds. No user
// logs in to this program; the settings layer acts as a built-in
// administrator, but the list is read and written as the suite shares it.
#include "core/Sets.h"
#include "data/Class_BasicIDPropList.h"
#include "data/Class_BasicProp.h"

#include <QString>
#include <QStringList>

enum class TUserAccess
{
    uaAdmin,
    uaAddData,
    uaEditData,
    uaDeleteData,
    uaAddReports,
    uaCreateReports,
    uaDeleteReports,
    uaEditReports,
    uaUnknown
};
using TUserAccessSet = TSet<TUserAccess>;

namespace TUserAccessHelper {
// The stored name of the right; raises Exception ("Unknown UserAccess = " and
// the enumerator's name) for a right that has none in this program.
QString ToString(const TUserAccess &self);
// The right whose stored name equals Text ignoring ASCII case, else uaUnknown.
TUserAccess FromString(TUserAccess &self, const QString &Text);
// The enumerator's name, as error texts show it ("uaAddData").
QString EnumName(TUserAccess Value);
} // namespace TUserAccessHelper

namespace TUserAccessSetHelper {
// Adds the right that Text names when Param is Key (ASCII case ignored) and
// Text is a stored name; false, and the set unchanged, otherwise.
bool ReadParam(TUserAccessSet &self, const QString &Key, const QString &Param, const QString &Text);
// One line Key=<stored name> per right held, in the order of the enumeration.
void WriteParam(const TUserAccessSet &self, QStringList &Lines, const QString &Key);
} // namespace TUserAccessSetHelper

class TUserProp : public TBasicIDProp
{
    TALLYVOX_DATA_CLASS(TUserProp)

public:
    TUserProp();

    TUserAccessSet FAccess;
    // In plain text while in memory; scrambled in the file.
    QString Password;

    using TBasicIDProp::Assign;
    using TBasicIDProp::Read;
    using TBasicIDProp::ReportValue;
    void Clear() override;
    bool Read(const QString &AParam, const QString &AValue) override;
    void Write(QStringList &AStrings, bool AddSection) override;
    void Assign(const TBasicProp &Value) override;
    // The password is no report variable: only what an ID object answers.
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) override;

    void AddAccess(TUserAccess AAccess) { FAccess.Include(AAccess); }
    bool Allow(TUserAccess AAccess) const { return FAccess.Contains(AAccess); }
    void ClearAccess() { FAccess = {}; }
    bool IsAdmin() const { return Allow(TUserAccess::uaAdmin); }
};

class TUserPropList : public TBasicIDPropList<TUserProp>
{
public:
    // The users' file holds their scrambled passwords.
    explicit TUserPropList(bool AOwnsObjects = true) : TBasicIDPropList<TUserProp>(AOwnsObjects)
    {
        Ini.OwnerOnly = true;
    }

    // The first user, in list order, who holds uaAdmin; nullptr when none does.
    TUserProp *FindAdmin();
};
