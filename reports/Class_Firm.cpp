/*
 * Clears, copies, reads, writes and reports a firm's texts through one table that ties a stored
 * key and a report name to a member. These methods let the base class do its part before they go
 * through the table. A further plain text therefore needs a member and a table row, plus an entry
 * in ReportFieldNames if layouts are to be offered it. Info is a list of lines outside the table,
 * so the methods treat it separately.
 */
#include "reports/Class_Firm.h"

#include "core/File_Functions.h"
#include "core/Type_Functions.h"
#include "media/Class_CommonSettings_Media.h"
#include "media/Class_Media.h"

#include <array>

namespace {

// One row of the table. The two names differ for BankAccount alone, which is stored as
// "C_Account".
struct TFirmField
{
    // The key in "MyFirm.ini" and the report field name.
    const char *Stored;
    const char *Report;
    // A pointer to member, so the same row serves any firm: Assign uses it on both source and
    // target.
    QString TFirm::*Field;
};

// In the stored order; Logo is answered as a path, Info is a list of its own.
constexpr std::array<TFirmField, 19> FirmFields{{
    {"FirmName", "FirmName", &TFirm::FirmName},
    {"Address", "Address", &TFirm::Address},
    {"AddressPost", "AddressPost", &TFirm::AddressPost},
    {"Phone", "Phone", &TFirm::Phone},
    {"Email", "Email", &TFirm::Email},
    {"Director", "Director", &TFirm::Director},
    {"Accountant", "Accountant", &TFirm::Accountant},
    {"Cashier", "Cashier", &TFirm::Cashier},
    {"Person", "Person", &TFirm::Person},
    {"Bank", "Bank", &TFirm::Bank},
    {"INN", "INN", &TFirm::INN},
    {"KPP", "KPP", &TFirm::KPP},
    {"OKPO", "OKPO", &TFirm::OKPO},
    {"OKONH", "OKONH", &TFirm::OKONH},
    {"OGRN", "OGRN", &TFirm::OGRN},
    {"Account", "Account", &TFirm::Account},
    {"BIK", "BIK", &TFirm::BIK},
    {"C_Account", "BankAccount", &TFirm::BankAccount},
    {"Logo", "Logo", &TFirm::Logo},
}};

// The order in which layouts are offered the fields.
constexpr std::array<const char *, 20> ReportFieldNames{
    "FirmName",   "Address", "AddressPost", "Phone",       "Email", "Director", "Cashier",
    "Accountant", "Person",  "Bank",        "INN",         "KPP",   "OKPO",     "OGRN",
    "OKONH",      "Account", "BIK",         "BankAccount", "Logo",  "Info"};

const QString KeyInfo = QStringLiteral("Info");
const QString KeyChief = QStringLiteral("Chief");
const QString KeyLogo = QStringLiteral("Logo");

} // namespace

TFirm::TFirm()
{
    Ini.Setup(QStringLiteral("[Firms]"), QStringLiteral("ID"), false);
    // Inside the constructor this virtual call runs TFirm's own Clear, not one of a derived class.
    Clear();
}

void TFirm::Clear()
{
    TColorProp::Clear();
    for (const TFirmField &Field : FirmFields)
        (this->*Field.Field).clear();
    Info.clear();
}

void TFirm::Assign(const TBasicProp &Value)
{
    TColorProp::Assign(Value);
    // For a source of another class the cast gives null; then only the base part has been copied
    // and the firm's texts stay as they were.
    const auto *Source = dynamic_cast<const TFirm *>(&Value);
    if (!Source)
        return;
    for (const TFirmField &Field : FirmFields)
        this->*Field.Field = Source->*Field.Field;
    Info = Source->Info;
}

bool TFirm::Read(const QString &Param, const QString &Value)
{
    if (TColorProp::Read(Param, Value))
        return true;
    for (const TFirmField &Field : FirmFields)
        if (TStringTypeHelper::SameText(Param, QString::fromLatin1(Field.Stored))) {
            this->*Field.Field = Value;
            return true;
        }
    // Both keys fill Director, so the one read last wins. Write knows only the table, hence
    // "Chief" is not written again.
    if (TStringTypeHelper::SameText(Param, KeyChief)) {
        Director = Value;
        return true;
    }
    // Keys that neither the base class nor the table took end here, and this answer becomes the
    // answer of Read.
    return TStringsTypeHelper::ReadParam(Info, KeyInfo, Param, Value);
}

void TFirm::Write(QStringList &SL, bool AddSection)
{
    TColorProp::Write(SL, AddSection);
    for (const TFirmField &Field : FirmFields)
        TStringTypeHelper::WriteParam(this->*Field.Field, SL, QString::fromLatin1(Field.Stored),
                                      QString());
    TStringsTypeHelper::WriteParam(Info, SL, KeyInfo);
}

bool TFirm::ReportValue(QString VarName, QVariant &Value, const QString &Prefix)
{
    // VarName is a copy, so the caller's name is unchanged. The base class is then asked with an
    // empty prefix, because the prefix has been dealt with here.
    if (!RemovePrefix(VarName, Prefix))
        return false;
    if (TColorProp::ReportValue(VarName, Value, QString()))
        return true;
    // Has to come before the loop: the table has a "Logo" row too, and that would answer with the
    // stored text instead of the full path.
    if (SameName(VarName, KeyLogo)) {
        Value = GetLogoFileName();
        return true;
    }
    if (SameName(VarName, KeyInfo)) {
        // The lines "a" and "b" become one text with CR LF between them.
        Value = Info.join(QStringLiteral("\r\n"));
        return true;
    }
    for (const TFirmField &Field : FirmFields)
        if (SameName(VarName, QString::fromLatin1(Field.Report))) {
            Value = this->*Field.Field;
            return true;
        }
    return false;
}

QString TFirm::GetLogoFileName() const
{
    if (Logo.isEmpty())
        return QString();
    const TCommonSettingsMedia *Settings = MediaSettings();
    // Without media settings the folder passed on is empty.
    return TFileUtil::GetFullPath(Settings ? Settings->Folder_Logo : QString(), Logo);
}

// The names come from a list of their own, not from the table. A name added there must also be one
// that ReportValue answers, otherwise layouts are offered a field without a value.
void TFirm::ReportFields(QStringList &Fields, const QString &Prefix)
{
    for (const char *Name : ReportFieldNames)
        TStringsTypeHelper::AddKey(Fields, QString::fromLatin1(Name), Prefix);
}

void TFirmList::CheckIsNotEmpty()
{
    // Only the number of firms counts: a list holding one firm without any texts is left alone.
    if (IsEmpty())
        Add(NewItem());
}
