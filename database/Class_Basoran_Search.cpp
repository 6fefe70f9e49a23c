#include "database/Class_Basoran_Search.h"

#include "audio/Class_InfoData.h"
#include "core/Class_NullTypes.h"
#include "core/Hooks.h"
#include "core/Time_Functions.h"
#include "data/Class_AbstractDataList.h"
#include "database/Class_DB_Types.h"

namespace {

using F = TBasoranSearchFieldType;
using T = TBasoranTableType;

enum class TValueKind : quint8
{
    Logic,
    Text,
    Integer
};

struct TFieldInfo
{
    const char *CaptionKey;
    const char *Column;
    const char *ParamName;
    TBasoranTableType Table;
    TValueKind Kind;
    bool CaseFlag;
};

constexpr TValueKind L = TValueKind::Logic;
constexpr TValueKind S = TValueKind::Text;
constexpr TValueKind N = TValueKind::Integer;

// In ordinal order of TBasoranSearchFieldType.
constexpr TFieldInfo FieldInfos[] = {
    {"Data_Divider", "", "Divider", T::tblNone, L, false},
    {"Data_Partition", "Partition_Name", "PartitionName", T::tblPartition, S, true},
    {"Data_File_Name", "File_Name", "FileName", T::tblFile, S, true},
    {"Data_File_Path", "File_Path", "FilePath", T::tblFile, S, false},
    {"Data_File_Song", "File_Song", "FileSong", T::tblFile, S, true},
    {"Data_Title", "File_Title", "FileTitle", T::tblFile, S, true},
    {"Data_File_Year", "File_Year", "FileYear", T::tblFile, N, false},
    {"Data_File_Track", "File_Track", "FileTrack", T::tblFile, N, false},
    {"Data_File_Duration", "File_Time", "FileDuration", T::tblFile, N, false},
    {"Data_File_Intro", "File_Intro_Time", "FileIntroTime", T::tblFile, N, false},
    {"Data_File_Outro", "File_Outro_Time", "FileOutroTime", T::tblFile, N, false},
    {"Data_File_CD", "File_CD", "FileCD", T::tblFile, S, true},
    {"Data_File_Size_byte", "File_Size", "FileSize", T::tblFile, N, false},
    {"Data_File_Channels", "File_Channels", "FileChannels", T::tblFile, N, false},
    {"Data_File_Samplerate", "File_Sample_Rate", "SampleRate", T::tblFile, N, false},
    {"Data_File_Bitrate", "File_Bitrate", "BitRate", T::tblFile, N, false},
    {"Data_Album", "Album_Name", "AlbumName", T::tblAlbum, S, true},
    {"Data_Artist", "Artist_Name", "ArtistName", T::tblArtist, S, true},
    {"Data_Composer", "Composer_Name", "ComposerName", T::tblComposer, S, true},
    {"Data_Country", "Country_Name", "CountryName", T::tblCountry, S, true},
    {"Data_Fade", "Fade_Name", "FadeName", T::tblFade, S, true},
    {"Data_Info", "Info_Name", "InfoName", T::tblInfo, S, true},
    {"Data_Mood", "Mood_Name", "MoodName", T::tblMood, S, true},
    {"Data_Rate", "Rate_Name", "RateName", T::tblRate, S, true},
    {"Data_Style", "Style_Name", "StyleName", T::tblStyle, S, true},
    {"Data_Temp", "Temp_Name", "TempName", T::tblTemp, S, true},
    {"Data_TextAuthor", "TextAuthor_Name", "TextAuthorName", T::tblTextAuthor, S, true},
    {"Data_Producer", "Producer_Name", "ProducerName", T::tblProducer, S, false},
    {"Data_File_Type", "Type_Name", "TypeName", T::tblType, S, false},
};
constexpr int FieldCount = int(std::size(FieldInfos));
static_assert(FieldCount == int(F::prmTypeName) + 1);

const TFieldInfo &InfoOf(TBasoranSearchField Field)
{
    const int Ordinal = int(Field.Value);
    if (Ordinal < 0 || Ordinal >= FieldCount)
        throw Exception(QStringLiteral("No ToString for TBasoranSearchFieldType = ") +
                        QString::number(Ordinal));
    return FieldInfos[Ordinal];
}

using O = TBasoranSearchOperator;

struct TOperatorInfo
{
    const char *Name;
    // For a value; text fields and integer fields differ only for LIKE.
    const char *TextSql;
    const char *IntegerSql;
};

constexpr TOperatorInfo OperatorInfos[] = {
    {"Like", " like ", " = "}, {"NotLike", " not like ", " = "},
    {"Equal", " = ", " = "},   {"NotEqual", " != ", " != "},
    {"Less", " < ", " < "},    {"LessOrEqual", " <= ", " <= "},
    {"Greater", " > ", " > "}, {"GreaterOrEqual", " >= ", " >= "}};
constexpr int OperatorCount = int(std::size(OperatorInfos));

const char *const LogicNames[] = {"And", "Or"};

const QString CRLF = QStringLiteral("\r\n");

bool IsLikeOperator(TBasoranSearchOperator Operator)
{
    return Operator == O::opLike || Operator == O::opNotLike;
}

// A LIKE pattern of the value: found anywhere in the column; "*" stands for
// any run ("**" for an asterisk itself), and a back-slash is doubled because
// LIKE reads a single one as an escape ("D:\Music" would look for "D:Music").
QString LikePattern(const QString &Value)
{
    QString Pattern = u'%' + Value + u'%';
    Pattern.replace(u'\\', QStringLiteral("\\\\"));
    if (Pattern.contains(QStringLiteral("**")))
        Pattern.replace(QStringLiteral("**"), QStringLiteral("*"));
    else
        Pattern.replace(u'*', u'%');
    return Pattern;
}

// A parameter name that no other value of the query has.
QString AddParam(TBasoranSearchQuery &Query, const QString &Base, const QVariant &Value)
{
    const QString Name = Base + u'_' + QString::number(Query.Params.size() + 1);
    Query.Params.append({Name, Value});
    return u':' + Name;
}

} // namespace

// ---- names ------------------------------------------------------------------

QString TBasoranSearchOperatorHelper::ToString(TBasoranSearchOperator Self)
{
    const int Ordinal = int(Self);
    if (Ordinal < 0 || Ordinal >= OperatorCount)
        throw Exception(QStringLiteral("No ToString for TBasoranSearchOperator = ") +
                        QString::number(Ordinal));
    return QString::fromLatin1(OperatorInfos[Ordinal].Name);
}

TBasoranSearchOperator TBasoranSearchOperatorHelper::FromString(const QString &Text)
{
    for (int I = 0; I < OperatorCount; ++I)
        if (Text == QLatin1String(OperatorInfos[I].Name))
            return TBasoranSearchOperator(I);
    return O::opLike;
}

QString TBasoranSearchLogicHelper::ToString(TBasoranSearchLogic Self)
{
    const int Ordinal = int(Self);
    if (Ordinal < 0 || Ordinal > 1)
        throw Exception(QStringLiteral("No ToString for TBasoranSearchLogic = ") +
                        QString::number(Ordinal));
    return QString::fromLatin1(LogicNames[Ordinal]);
}

QString TBasoranSearchLogicHelper::ToCaption(TBasoranSearchLogic Self)
{
    return Hooks::GetVar(ToString(Self));
}

TBasoranSearchLogic TBasoranSearchLogicHelper::FromString(const QString &Text)
{
    return Text == QLatin1String(LogicNames[1]) ? TBasoranSearchLogic::logOr
                                                : TBasoranSearchLogic::logAnd;
}

// ---- TBasoranSearchField ----------------------------------------------------

QString TBasoranSearchField::GetCaption() const
{
    return Hooks::GetVar(QString::fromLatin1(InfoOf(*this).CaptionKey));
}

QString TBasoranSearchField::GetTableField() const
{
    return QString::fromLatin1(InfoOf(*this).Column);
}

bool TBasoranSearchField::IsCaseSensitive() const
{
    return InfoOf(*this).CaseFlag;
}

QString TBasoranSearchField::GetString() const
{
    return QString::fromLatin1(InfoOf(*this).ParamName);
}

TBasoranTableType TBasoranSearchField::GetTable() const
{
    return InfoOf(*this).Table;
}

bool TBasoranSearchField::IsInteger() const
{
    return InfoOf(*this).Kind == TValueKind::Integer;
}

bool TBasoranSearchField::IsText() const
{
    return InfoOf(*this).Kind == TValueKind::Text;
}

TBasoranSearchOperators TBasoranSearchField::GetSearchOperators() const
{
    TBasoranSearchOperators Result;
    for (int I = 0; I < OperatorCount; ++I)
        if (!IsInteger() || !IsLikeOperator(O(I)))
            Result.Include(O(I));
    return Result;
}

TBasoranSearchField TBasoranSearchField::Parse(const QString &AValue)
{
    for (int I = 0; I < FieldCount; ++I)
        if (AValue.compare(QLatin1String(FieldInfos[I].ParamName), Qt::CaseInsensitive) == 0)
            return TBasoranSearchFieldType(I);
    return F::prmDivider;
}

// ---- TBasoranSearchQuery ----------------------------------------------------

void TBasoranSearchQuery::Bind(TDBQuery &Query) const
{
    for (const auto &[Name, Value] : Params)
        if (TDBParam *Param = Query.FindParam(Name))
            Param->SetValue(Value);
}

// ---- TBasoranSearchParam ----------------------------------------------------

QString TBasoranSearchParam::NoneCaption()
{
    return QStringLiteral("<- ") + Hooks::GetVar(QStringLiteral("None")) + QStringLiteral(" ->");
}

void TBasoranSearchParam::SetValue(const QVariant &AValue)
{
    if (AValue.typeId() == QMetaType::QString && AValue.toString() == NoneCaption())
        FValue = QVariant();
    else
        FValue = AValue;
}

bool TBasoranSearchParam::IsNull() const
{
    return VarIsNullOrEmpty(FValue);
}

int TBasoranSearchParam::ValueInt() const
{
    if (IsNull())
        return 0;
    bool Ok = false;
    const int Number = FValue.toInt(&Ok);
    return Ok ? Number : 0;
}

QString TBasoranSearchParam::ValueStr() const
{
    if (IsNull())
        return QString();
    if (SearchField == F::prmDivider)
        return TBasoranSearchLogicHelper::ToString(ValueInt() == 1 ? TBasoranSearchLogic::logOr
                                                                   : TBasoranSearchLogic::logAnd);
    if (SearchField.IsInteger())
        return QString::number(ValueInt());
    return FValue.toString();
}

void TBasoranSearchParam::SetValueStr(const QString &AValue)
{
    FValue = QVariant();
    if (SearchField == F::prmDivider) {
        FValue = int(TBasoranSearchLogicHelper::FromString(AValue));
    } else if (SearchField.IsInteger()) {
        bool Ok = false;
        const int Number = AValue.trimmed().toInt(&Ok);
        FValue = Ok ? Number : 0;
    } else {
        FValue = AValue;
    }
}

QString TBasoranSearchParam::ValueCaption() const
{
    if (IsNull())
        return NoneCaption();
    if (SearchField == F::prmDivider)
        return TBasoranSearchLogicHelper::ToCaption(ValueInt() == 1 ? TBasoranSearchLogic::logOr
                                                                    : TBasoranSearchLogic::logAnd);
    if (SearchField == F::prmFileDuration)
        return TimeUtil().ToStrShow(TimeUtil().MSecToTime(ValueInt()));
    if (SearchField == F::prmFileChannels) {
        const int Kind = ValueInt() - 1;
        if (Kind >= int(TChannelType::ctStereo) && Kind <= int(TChannelType::ctUnknown))
            return TChannelTypeHelper::ToCaption(TChannelType(Kind));
        return QString();
    }
    return ValueStr();
}

QString TBasoranSearchParam::CaseCaption() const
{
    if (!SearchField.IsCaseSensitive())
        return QString();
    return Hooks::GetVar(CaseSensitive ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void TBasoranSearchParam::Clear()
{
    *this = TBasoranSearchParam();
}

void TBasoranSearchParam::Assign(const TBasoranSearchParam *Param)
{
    if (!Param)
        return;
    SearchField = Param->SearchField;
    SearchOperator = Param->SearchOperator;
    FValue = Param->FValue;
    CaseSensitive = Param->CaseSensitive;
}

bool TBasoranSearchParam::IsGroupSearch() const
{
    return SearchField.IsText() && !IsNull() && FValue.toString().contains(CRLF);
}

std::unique_ptr<TBasoranSearchParamList>
TBasoranSearchParam::CreateGroup(TBasoranSearchLogic ALogic) const
{
    if (!IsGroupSearch())
        return nullptr;
    auto Group = std::make_unique<TBasoranSearchParamList>();
    for (const QString &Line : FValue.toString().split(CRLF)) {
        if (Line.isEmpty())
            continue;
        auto Item = std::make_unique<TBasoranSearchParam>();
        Item->Assign(this);
        Item->FValue = Line;
        Item->SearchLogic = ALogic;
        Group->Add(std::move(Item));
    }
    return Group;
}

void TBasoranSearchParam::AddData(QStringList &SL) const
{
    SL << QStringLiteral("Param=") + SearchField.GetString();
    SL << QStringLiteral("Operator=") + TBasoranSearchOperatorHelper::ToString(SearchOperator);
    if (!IsNull())
        SL << QStringLiteral("Value=") + ValueStr();
    if (SearchField.IsCaseSensitive())
        SL << QStringLiteral("CaseSensitive=") +
                  (CaseSensitive ? QStringLiteral("True") : QStringLiteral("False"));
}

bool TBasoranSearchParam::Read(const QString &Param, const QString &Value)
{
    const auto Is = [&Param](const char *Key) {
        return Param.compare(QLatin1String(Key), Qt::CaseInsensitive) == 0;
    };
    if (Is("Param"))
        SearchField = TBasoranSearchField::Parse(Value);
    else if (Is("Operator"))
        SearchOperator = TBasoranSearchOperatorHelper::FromString(Value);
    else if (Is("Value"))
        SetValueStr(Value);
    else if (Is("CaseSensitive"))
        CaseSensitive = Value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
    else
        return false;
    return true;
}

QString TBasoranSearchParam::OperatorText() const
{
    if (IsNull())
        return SearchOperator == O::opLike || SearchOperator == O::opEqual
                   ? QStringLiteral(" IS ")
                   : QStringLiteral(" IS not ");
    const TOperatorInfo &Info = OperatorInfos[int(SearchOperator)];
    return QString::fromLatin1(SearchField.IsInteger() ? Info.IntegerSql : Info.TextSql);
}

QVariant TBasoranSearchParam::BoundValue() const
{
    if (SearchField.IsInteger())
        return QVariant(qlonglong(ValueInt()));
    const QString Text = FValue.toString();
    return IsLikeOperator(SearchOperator) ? LikePattern(Text) : Text;
}

// The condition of a text that holds characters beyond U+FFFF, which the
// tables cannot hold (nor the server compare with them): no stored text is
// like or equal to it, every stored text differs from it, and an order runs
// as far as the tables' characters allow.
QString TBasoranSearchParam::UnstorableTextCondition(const QString &Column,
                                                     TBasoranSearchQuery &Query) const
{
    switch (SearchOperator) {
    case O::opLike:
    case O::opEqual:
        return QStringLiteral(" 0 ");
    case O::opNotLike:
    case O::opNotEqual:
        return u' ' + Column + QStringLiteral(" IS not Null ");
    default:
        break;
    }
    QString Text = FValue.toString();
    for (qsizetype I = 0; I < Text.size(); ++I)
        if (Text[I].isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate())
            Text.replace(I, 2, QChar::ReplacementCharacter);
        else if (Text[I].isSurrogate())
            Text[I] = QChar::ReplacementCharacter;
    return (CaseSensitive ? QStringLiteral(" Binary ") : QString()) + Column + u' ' +
           OperatorText() + u' ' + AddParam(Query, SearchField.GetString(), Text);
}

QString TBasoranSearchParam::ConditionText(TBasoranSearchQuery &Query) const
{
    if (SearchField == F::prmDivider)
        return QStringLiteral(") ") + ValueStr() + QStringLiteral(" (");
    const QString Column = SearchField.GetTableField();
    if (!IsNull() && !SearchField.IsInteger() && MariaDB::HasCharsBeyondBMP(FValue.toString()))
        return UnstorableTextCondition(Column, Query);
    if (SearchField == F::prmFileDuration && SearchOperator == O::opEqual && !IsNull()) {
        // Any duration within the second that starts at the value.
        const qint64 From = ValueInt();
        const QString Low = AddParam(Query, SearchField.GetString(), From);
        const QString High = AddParam(Query, SearchField.GetString(), From + 1000);
        return QStringLiteral("((") + Column + QStringLiteral("  >= ") + Low +
               QStringLiteral(") AND ( ") + Column + QStringLiteral("  < ") + High +
               QStringLiteral("))");
    }
    QString Text;
    if (!IsNull() && CaseSensitive)
        Text = QStringLiteral(" Binary ");
    const QString Value =
        IsNull() ? QStringLiteral("Null") : AddParam(Query, SearchField.GetString(), BoundValue());
    return Text + Column + u' ' + OperatorText() + u' ' + Value;
}

// ---- TBasoranSearchParamList ------------------------------------------------

TBasoranSearchParam *TBasoranSearchParamList::Add(std::unique_ptr<TBasoranSearchParam> Item)
{
    FItems.push_back(std::move(Item));
    return FItems.back().get();
}

TBasoranSearchParam *TBasoranSearchParamList::Add(TBasoranSearchFieldType Field,
                                                  TBasoranSearchOperator Operator,
                                                  const QVariant &Value, TBasoranSearchLogic Logic)
{
    auto Item = std::make_unique<TBasoranSearchParam>();
    Item->SearchField = Field;
    Item->SearchOperator = Operator;
    Item->SearchLogic = Logic;
    Item->SetValue(Value);
    return Add(std::move(Item));
}

void TBasoranSearchParamList::Assign(const TBasoranSearchParamList &List)
{
    if (&List == this)
        return;
    Clear();
    for (const auto &Item : List.FItems) {
        auto Copy = std::make_unique<TBasoranSearchParam>();
        Copy->Assign(Item.get());
        Add(std::move(Copy));
    }
}

TDividerPosition TBasoranSearchParamList::GetDividerPosition() const
{
    if (IsEmpty())
        DataListErrors::RaiseIndexError(0, 0);
    const auto IsDivider = [this](int Index) { return Items(Index)->SearchField == F::prmDivider; };
    if (IsDivider(0))
        return TDividerPosition::dpFirst;
    if (IsDivider(Count() - 1))
        return TDividerPosition::dpLast;
    for (int I = 1; I < Count(); ++I)
        if (IsDivider(I) && IsDivider(I - 1))
            return TDividerPosition::dpSeveral;
    return TDividerPosition::dpNone;
}

TBasoranSearchQuery TBasoranSearchParamList::GetSearchQuery() const
{
    TBasoranSearchQuery Query;
    AppendSearchQuery(Query);
    return Query;
}

void TBasoranSearchParamList::AppendSearchQuery(TBasoranSearchQuery &Query) const
{
    QString Text;
    bool Grouped = false;
    for (int I = 0; I < Count(); ++I) {
        const TBasoranSearchParam &Param = *Items(I);
        if (Param.SearchField == F::prmDivider) {
            if (I == 0 || I == Count() - 1)
                continue;
            Grouped = true;
            Text += Param.ConditionText(Query);
            continue;
        }
        if (I > 0 && Items(I - 1)->SearchField != F::prmDivider)
            Text += u' ' + TBasoranSearchLogicHelper::ToString(Param.SearchLogic) + u' ';
        const std::unique_ptr<TBasoranSearchParamList> Group =
            Param.CreateGroup(TBasoranSearchLogic::logOr);
        if (!Group) {
            Text += Param.ConditionText(Query);
        } else if (Group->Count() > 1) {
            TBasoranSearchQuery Inner;
            Inner.Params = Query.Params;
            Group->AppendSearchQuery(Inner);
            Query.Params = Inner.Params;
            Text += QStringLiteral(" (") + Inner.Text + QStringLiteral(") ");
        } else {
            // One real line is that single condition; no line at all is the
            // condition with an empty value. Leaving it out would widen the
            // search, or leave the joining word dangling.
            TBasoranSearchParam Single;
            Single.Assign(&Param);
            Single.SetValueStr(Group->IsEmpty() ? QString() : Group->Items(0)->ValueStr());
            Text += Single.ConditionText(Query);
        }
    }
    if (Grouped)
        Text = QStringLiteral(" (") + Text + QStringLiteral(") ");
    Query.Text += Text;
}
