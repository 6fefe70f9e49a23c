#pragma once
// The kind of program material of a playlist, a media item or a report
// filter. Stored playlists, report settings and play logs carry the ini names
// and playlist extensions below as they stand: "Jin" and ".jpl" for
// advertising and "Hot" and ".hpl" for jingles do not follow the enumerators,
// and must never be "corrected".
#include "core/Sets.h"
#include "core/Type_Functions.h"
#include "data/Class_BasicIDPropList.h"
#include "data/Class_BasicProp.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class QPixmap;
class TImageList;

// The ordinals are stored (bit n of a set is ordinal n): never reorder.
enum class TPlayType : std::uint8_t
{
    ptNone,
    ptFile,
    ptMusic,
    ptProgram,
    ptAdvertise,
    ptNews,
    ptJingle,
    ptSource
};

inline constexpr int PlayTypeCount = 8;

// One byte, bit n = ordinal n.
using TPlayTypeSet = TSet<TPlayType, 8>;

// Every kind but ptNone (the byte 254).
inline constexpr TPlayTypeSet AllPlayTypes{
    TPlayType::ptFile, TPlayType::ptMusic,  TPlayType::ptProgram, TPlayType::ptAdvertise,
    TPlayType::ptNews, TPlayType::ptJingle, TPlayType::ptSource};

// The language text of the kind's caption key; empty for a value outside the
// enumeration.
QString GetPlayTypeCaption(TPlayType PlayType);
// The ini name ("Mus", "Jin", ...; empty for ptNone). A value outside the
// enumeration raises "No ToString for TPlayType = " and its ordinal.
QString PlayTypeToString(TPlayType PlayType);
// The first kind, ptNone first, whose ini name equals Text ignoring case; no
// match gives ptNone and false. The empty text therefore matches ptNone.
bool PlayTypeFromString(const QString &Text, TPlayType &PlayType);
TPlayType PlayTypeFromString(const QString &Text);
// The playlist file extension with its dot; ".fpl" outside the enumeration.
QString GetPlayTypeExt(TPlayType PlayType);
// The list colour ($00BBGGRR); white outside the enumeration.
TColor GetPlayTypeColor(TPlayType PlayType, bool Light);

// When Param is Key (ignoring case), PlayType := the kind Value names (ptNone
// when unknown) and the answer is true; otherwise nothing changes.
bool ReadPlayType(TPlayType &PlayType, const QString &Key, const QString &Param,
                  const QString &Value);
// Appends Key=<ini name>, also for ptNone (an empty value).
void WritePlayType(TPlayType PlayType, QStringList &Lines, const QString &Key);

// The kinds named by the items of Text split at ",". Items are not trimmed: a
// blank after a comma makes the next name unknown, and unknown items are
// dropped; an empty item names ptNone.
TPlayTypeSet PlayTypeSetFromString(const QString &Text);
bool ReadPlayTypeSet(TPlayTypeSet &PlayTypes, const QString &Key, const QString &Param,
                     const QString &Value);
// The members' ini names in ordinal order joined by "," without blanks.
QString PlayTypeSetToString(const TPlayTypeSet &PlayTypes);
void WritePlayTypeSet(const TPlayTypeSet &PlayTypes, QStringList &Lines, const QString &Key);

// The report fields of a kind: Name, Color, ColorLight, ColorWWW and
// ColorLightWWW, each behind Prefix and ".".
void PlayTypeReportFields(QStringList &Lines, const QString &Prefix);
// Answers VarName when it is Prefix alone (the ordinal) or Prefix, "." and one
// of the report fields; false for every other name.
bool PlayTypeReportValue(TPlayType PlayType, QString VarName, QVariant &Value,
                         const QString &Prefix);

// One kind as a data object: its ID is the ini name, its colour the normal one.
class TPlayTypeProp : public TColorProp
{
    TALLYVOX_DATA_CLASS(TPlayTypeProp)

public:
    explicit TPlayTypeProp(TPlayType APlayType = TPlayType::ptNone);

    TPlayType PlayType = TPlayType::ptNone;

    using TColorProp::Assign;
    void Assign(const TBasicProp &Value) override;
    QString GetCaption() const override;
    // Picture PlayType of the play-type image list (widget side of this unit).
    QPixmap PlayTypeImage() const;
};

// One TPlayTypeProp per member of a set, in ordinal order.
class TPlayTypeProps : public TBasicIDPropList<TPlayTypeProp>
{
public:
    explicit TPlayTypeProps(bool AOwnsObjects = true, TPlayTypeSet PlayTypes = AllPlayTypes);

    // The process-wide play-type image list (widget side of this unit): built
    // on the first call, read-only afterwards.
    static const TImageList &CreateImages();

private:
    std::vector<std::unique_ptr<TPlayTypeProp>> FMadeItems;
};
