/*
 * Stores and reads the identifiers of a spot through one table of keys and members, so both
 * directions share the same names. A new identifier needs a row here and a larger array size in
 * the class.
 */
#include "media/Class_CardInfo.h"

#include "core/Type_Functions.h"

const TCardInfo::TField TCardInfo::Fields[9] = {
    {"AdvertiserID", &TCardInfo::AdvertiserID}, {"AnnouncerID", &TCardInfo::AnnouncerID},
    {"CustomerID", &TCardInfo::CustomerID},     {"GridTempletID", &TCardInfo::GridTempletID},
    {"GroupID", &TCardInfo::GroupID},           {"ManagerID", &TCardInfo::ManagerID},
    {"PositionID", &TCardInfo::PositionID},     {"SectionID", &TCardInfo::SectionID},
    {"TariffID", &TCardInfo::TariffID}};

bool TCardInfo::Read(const QString &Param, const QString &Value)
{
    for (const TField &Field : Fields)
        if (TStringTypeHelper::SameText(Param, QString::fromLatin1(Field.Key))) {
            // Overwrites what was there: when a key is repeated, the last value wins.
            this->*Field.Field = Value;
            return true;
        }
    return false;
}

void TCardInfo::Write(QStringList &SL) const
{
    for (const TField &Field : Fields)
        TStringTypeHelper::WriteParam(this->*Field.Field, SL, QString::fromLatin1(Field.Key),
                                      QString());
}
