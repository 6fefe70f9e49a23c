#pragma once
// Conditions of a file search in the media database: each names a field,
// an operator, a value, whether letter case matters and how it joins the
// condition before it; dividers split the list into bracketed groups. The
// list becomes the condition of the WHERE clause of the file select, with
// every value bound as a parameter, never written into the text.
#include "core/Sets.h"
#include "database/Class_Basoran_Table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

class TDBQuery;

enum class TBasoranSearchFieldType : quint8
{
    prmDivider,
    prmPartitionName,
    prmFileName,
    prmFilePath,
    prmFileSong,
    prmFileTitle,
    prmFileYear,
    prmFileTrack,
    prmFileDuration,
    prmFileIntroTime,
    prmFileOutroTime,
    prmFileCD,
    prmFileSize,
    prmFileChannels,
    prmFileSampleRate,
    prmFileBitRate,
    prmAlbumName,
    prmArtistName,
    prmComposerName,
    prmCountryName,
    prmFadeName,
    prmInfoName,
    prmMoodName,
    prmRateName,
    prmStyleName,
    prmTempName,
    prmTextAuthorName,
    prmProducerName,
    prmTypeName
};

enum class TBasoranSearchOperator : quint8
{
    opLike,
    opNotLike,
    opEqual,
    opNotEqual,
    opLess,
    opLessOrEqual,
    opGreater,
    opGreaterOrEqual
};
using TBasoranSearchOperators = TSet<TBasoranSearchOperator, 8>;

enum class TBasoranSearchLogic : quint8
{
    logAnd,
    logOr
};

enum class TDividerPosition
{
    dpNone,
    dpFirst,
    dpSeveral,
    dpLast
};

namespace TBasoranSearchOperatorHelper {
// "Like", "NotLike", "Equal", ...
QString ToString(TBasoranSearchOperator Self);
// The operator of that exact name; opLike for any other text.
TBasoranSearchOperator FromString(const QString &Text);
} // namespace TBasoranSearchOperatorHelper

namespace TBasoranSearchLogicHelper {
// "And" or "Or".
QString ToString(TBasoranSearchLogic Self);
QString ToCaption(TBasoranSearchLogic Self);
// The logic of that exact name; logAnd for any other text.
TBasoranSearchLogic FromString(const QString &Text);
} // namespace TBasoranSearchLogicHelper

// A searchable field: its column of the joined file select, its stored
// parameter name and the kind of its value.
struct TBasoranSearchField
{
    TBasoranSearchFieldType Value = TBasoranSearchFieldType::prmDivider;

    TBasoranSearchField() = default;
    TBasoranSearchField(TBasoranSearchFieldType AValue) : Value(AValue) {}
    // Compared through the enumerator.
    operator TBasoranSearchFieldType() const { return Value; }

    QString GetCaption() const;
    // Empty for the divider.
    QString GetTableField() const;
    // Whether the case flag applies.
    bool IsCaseSensitive() const;
    // The stored parameter name.
    QString GetString() const;
    TBasoranTableType GetTable() const;
    bool IsInteger() const;
    bool IsText() const;
    TBasoranSearchOperators GetSearchOperators() const;
    // The field whose parameter name equals AValue ignoring case; the
    // divider for none.
    static TBasoranSearchField Parse(const QString &AValue);
};
static_assert(sizeof(TBasoranSearchField) == 1);

// A condition text and the values of its parameters: Text names each value
// as ":" + its name.
struct TBasoranSearchQuery
{
    QString Text;
    QList<std::pair<QString, QVariant>> Params;

    // Sets every parameter of the query that has a value here.
    void Bind(TDBQuery &Query) const;
};

class TBasoranSearchParamList;

class TBasoranSearchParam
{
public:
    TBasoranSearchParam() = default;

    bool CaseSensitive = false;
    TBasoranSearchField SearchField = TBasoranSearchFieldType::prmFileName;
    TBasoranSearchOperator SearchOperator = TBasoranSearchOperator::opLike;
    // How this condition joins the one before it.
    TBasoranSearchLogic SearchLogic = TBasoranSearchLogic::logAnd;

    // "<- " + the translated "None" + " ->" stands for no value.
    static QString NoneCaption();

    const QVariant &Value() const { return FValue; }
    // The no-value caption as a text is stored as NULL.
    void SetValue(const QVariant &AValue);
    bool IsNull() const;
    int ValueInt() const;
    QString ValueStr() const;
    void SetValueStr(const QString &AValue);
    QString ValueCaption() const;
    QString CaseCaption() const;

    void Clear();
    // Field, operator, value and case flag; the logic stays.
    void Assign(const TBasoranSearchParam *Param);
    // A text value of several lines: one condition per line, joined by "Or".
    bool IsGroupSearch() const;
    // One condition per non-empty line, each with ALogic; none for a
    // condition that is not a group search.
    std::unique_ptr<TBasoranSearchParamList> CreateGroup(TBasoranSearchLogic ALogic) const;

    // "Param", "Operator", "Value" (when there is one), "CaseSensitive" (for
    // fields that have the flag); the logic is not stored.
    void AddData(QStringList &SL) const;
    bool Read(const QString &Param, const QString &Value);

    // This condition's text; its values are appended to Query.Params.
    QString ConditionText(TBasoranSearchQuery &Query) const;

private:
    QVariant FValue;

    QString UnstorableTextCondition(const QString &Column, TBasoranSearchQuery &Query) const;

    QString OperatorText() const;
    // The value as it is bound: for a text LIKE the pattern.
    QVariant BoundValue() const;
};

class TBasoranSearchParamList
{
public:
    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    TBasoranSearchParam *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    TBasoranSearchParam *Add(std::unique_ptr<TBasoranSearchParam> Item);
    // A new condition of that field, operator and value.
    TBasoranSearchParam *Add(TBasoranSearchFieldType Field, TBasoranSearchOperator Operator,
                             const QVariant &Value,
                             TBasoranSearchLogic Logic = TBasoranSearchLogic::logAnd);
    void Clear() { FItems.clear(); }
    void Assign(const TBasoranSearchParamList &List);

    // Raises the platform's index error for an empty list.
    TDividerPosition GetDividerPosition() const;
    TBasoranSearchQuery GetSearchQuery() const;
    // Appends the conditions' text to Query.Text and their values to its
    // parameters.
    void AppendSearchQuery(TBasoranSearchQuery &Query) const;

private:
    std::vector<std::unique_ptr<TBasoranSearchParam>> FItems;
};
