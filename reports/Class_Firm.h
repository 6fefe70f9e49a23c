#pragma once
// The station's legal requisites and those of other firms, printed on
// certificates for advertisers and authorities: name, addresses, officers,
// bank details, the registration numbers of the Russian register system,
// a logo and free text. The first firm of the list is the station's own
// ("MyFirm" in report layouts); the list is kept in "MyFirm.ini".
#include "data/Class_BasicIDPropList.h"
#include "data/Class_BasicProp.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The list's file in the ini folder.
inline constexpr char MyFirmFileName[] = "MyFirm.ini";

class TFirm : public TColorProp
{
    TALLYVOX_DATA_CLASS(TFirm)

public:
    TFirm();

    QString Account;
    QString Accountant;
    QString Address;
    QString AddressPost;
    QString Bank;
    // The bank's correspondent account, stored as "C_Account".
    QString BankAccount;
    QString BIK;
    QString Cashier;
    QString Director;
    QString Email;
    QString FirmName;
    QStringList Info;
    QString INN;
    QString KPP;
    // Relative to the logo folder, or absolute.
    QString Logo;
    QString OGRN;
    QString OKONH;
    QString OKPO;
    QString Person;
    QString Phone;

    using TColorProp::Assign;
    using TColorProp::Read;
    using TColorProp::ReportValue;
    void Clear() override;
    void Assign(const TBasicProp &Value) override;
    // Keys compare ignoring case; "Chief" is an older name of "Director".
    bool Read(const QString &Param, const QString &Value) override;
    // Requisites are written only when not empty, then one "Info" line per line.
    void Write(QStringList &SL, bool AddSection) override;
    // The report fields, "Logo" as its full path and "Info" as one text.
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) override;

    // Logo against the settings' logo folder; empty without logo.
    QString GetLogoFileName() const;
    // The twenty report field names, each after "Prefix." when a prefix is given.
    static void ReportFields(QStringList &Fields, const QString &Prefix);
};

class TFirmList : public TBasicIDPropList<TFirm>
{
    using Base = TBasicIDPropList<TFirm>;

public:
    using Base::Base;

    // Adds one empty firm to an empty list, so that the station's own firm
    // always exists for reports.
    void CheckIsNotEmpty();
};
