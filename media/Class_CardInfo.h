#pragma once
// The references of an advertising spot to the advertising manager's data:
// its play logs and playlists carry them on every spot's item, and reports
// group and filter by them.
#include "data/Class_BasicProp.h"

#include <QString>
#include <QStringList>

struct TCardInfo
{
    TDataID AdvertiserID;
    TDataID AnnouncerID;
    TDataID CustomerID;
    TDataID GridTempletID;
    TDataID GroupID;
    TDataID ManagerID;
    TDataID PositionID;
    TDataID SectionID;
    TDataID TariffID;

    friend bool operator==(const TCardInfo &, const TCardInfo &) = default;

    void Assign(const TCardInfo &Value) { *this = Value; }
    void Clear() { *this = TCardInfo(); }
    // One stored key (named as the field, ignoring case); false for any other.
    bool Read(const QString &Param, const QString &Value);
    // The identifiers that are not empty, in field order.
    void Write(QStringList &SL) const;

    struct TField
    {
        const char *Key;
        TDataID TCardInfo::*Field;
    };
    // The stored keys in field order.
    static const TField Fields[9];
};
