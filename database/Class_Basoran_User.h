#pragma once
// The users of the media database with their rights. The password column
// holds the server's password hash (DBPasswordHash), never the password.
#include "core/Sets.h"
#include "database/Class_Basoran_Data.h"

enum class TBasoranUserRight : quint8
{
    urAddFile,
    urDelFile,
    urEditFile,
    urAddObject,
    urDelObject,
    urEditObject,
    urAddPartition,
    urDelPartition,
    urEditPartition,
    urSettings
};
using TBasoranUserRights = TSet<TBasoranUserRight, 16>;

inline constexpr int BasoranUserRightCount = 10;

// The column of a right ("Allow_Add_Files" and so on).
QString BasoranUserRightColumn(TBasoranUserRight ARight);
TBasoranUserRights AllBasoranUserRights();

class TBasoranUser : public TBasoranData
{
    TALLYVOX_DATA_CLASS(TBasoranUser)

public:
    TBasoranUser();

    bool IsAdmin = false;
    // The stored hash.
    TString Password;
    // A password typed in but not stored yet; stored as its hash.
    TString NewPassword;
    TBasoranUserRights Rights;

    using TBasoranData::Assign;
    // Also forgets the user's password, administrator flag and rights, so a
    // cleared row grants nothing.
    void Clear() override;
    // Copies IsAdmin, Password and Rights (not NewPassword).
    void Assign(const TBasicProp &Value) override;
    // Adds "Password", "Admin" and the rights' columns.
    void FillFields() override;
    bool FillQuery(TDBQuery &Query) override;
    void ParseDataSet(const TDataSet &AData) override;
    // "Admin" with every right.
    void SetAdmin();
};

class TBasoranUserList : public TBasoranDataList<TBasoranUser>
{
public:
    using TBasoranDataList<TBasoranUser>::TBasoranDataList;

    QString ClassName() const override { return QStringLiteral("TBasoranUserList"); }

    int CountAdmins() const;
    // Without an administrator the row named "Admin" (any case), or a new
    // row, becomes one.
    void CheckAdmin();
};
