/*
 * Reads, writes and copies an artist row together with the country and sex rows it links to. Each
 * override runs the base class first and then handles the artist's own three columns. The links
 * are saved as keys only; the linked names are filled in when a record is read.
 */
#include "database/Class_Basoran_Types.h"

namespace {

const QString CountryId = QStringLiteral("Country_Id");
const QString SexId = QStringLiteral("Sex_Id");
const QString ArtistComment = QStringLiteral("Artist_Comment");

} // namespace

TBasoranArtist::TBasoranArtist()
{
    Table = TBasoranTableType::tblArtist;
    TBasoranArtist::Clear();
}

void TBasoranArtist::Clear()
{
    TBasoranData::Clear();
    Comment = QVariant::fromValue(nullptr);
    Country.Clear();
    Sex.Clear();
}

void TBasoranArtist::Assign(const TBasicProp &Value)
{
    TBasoranData::Assign(Value);
    const auto *Source = dynamic_cast<const TBasoranArtist *>(&Value);
    if (!Source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    Comment = Source->Comment;
    // The cast picks the TBasicProp overload among the inherited ones.
    Country.Assign(static_cast<const TBasicProp &>(Source->Country));
    Sex.Assign(static_cast<const TBasicProp &>(Source->Sex));
}

void TBasoranArtist::FillFields()
{
    TBasoranData::FillFields();
    // The same constants name the parameters in FillQuery, so a column added here needs its value
    // set there too.
    Fields.Append({CountryId, SexId, ArtistComment});
}

bool TBasoranArtist::FillQuery(TDBQuery &Query)
{
    const bool Result = TBasoranData::FillQuery(Query);
    Query.ParamByName(CountryId).SetValue(Country.DBID.Value);
    Query.ParamByName(SexId).SetValue(Sex.DBID.Value);
    Query.ParamByName(ArtistComment).SetValue(Comment.Value);
    return Result;
}

void TBasoranArtist::ParseDataSet(const TDataSet &AData)
{
    TBasoranData::ParseDataSet(AData);
    Comment = BasoranDataRead::Text(AData, ArtistComment);
    Sex.DBID = BasoranDataRead::Integer(AData, SexId);
    Sex.Name = BasoranDataRead::Text(AData, QStringLiteral("Sex_Name"));
    Country.DBID = BasoranDataRead::Integer(AData, CountryId);
    Country.Name = BasoranDataRead::Text(AData, QStringLiteral("Country_Name"));
}
