#pragma once
// The rows of the media database's lookup tables: the descriptive values a
// file links to (artist, album, genre, mood and so on), each a key and a
// name; moods, rates and temps also carry a number that orders them.
#include "database/Class_Basoran_Data.h"

// A lookup row whose constructor only sets its table.
#define TALLYVOX_BASORAN_LOOKUP(Name, Parent, Kind)                                                \
    class Name : public Parent                                                                     \
    {                                                                                              \
        TALLYVOX_DATA_CLASS(Name)                                                                  \
                                                                                                   \
    public:                                                                                        \
        Name()                                                                                     \
        {                                                                                          \
            Table = TBasoranTableType::Kind;                                                       \
            Name::Clear();                                                                         \
        }                                                                                          \
    };                                                                                             \
    using Name##List = TBasoranDataList<Name>;

TALLYVOX_BASORAN_LOOKUP(TBasoranSex, TBasoranData, tblSex)
TALLYVOX_BASORAN_LOOKUP(TBasoranCountry, TBasoranData, tblCountry)
// The table's Artist_Id is not used.
TALLYVOX_BASORAN_LOOKUP(TBasoranAlbum, TBasoranData, tblAlbum)
TALLYVOX_BASORAN_LOOKUP(TBasoranType, TBasoranData, tblType)
TALLYVOX_BASORAN_LOOKUP(TBasoranComposer, TBasoranData, tblComposer)
TALLYVOX_BASORAN_LOOKUP(TBasoranTextAuthor, TBasoranData, tblTextAuthor)
TALLYVOX_BASORAN_LOOKUP(TBasoranProducer, TBasoranData, tblProducer)
TALLYVOX_BASORAN_LOOKUP(TBasoranStyle, TBasoranData, tblStyle)
TALLYVOX_BASORAN_LOOKUP(TBasoranInfo, TBasoranData, tblInfo)
TALLYVOX_BASORAN_LOOKUP(TBasoranTemp, TBasoranValue, tblTemp)
TALLYVOX_BASORAN_LOOKUP(TBasoranRate, TBasoranValue, tblRate)
TALLYVOX_BASORAN_LOOKUP(TBasoranMood, TBasoranValue, tblMood)

#undef TALLYVOX_BASORAN_LOOKUP

// An artist with the country and the sex rows it links to (read from the
// joined record of a file, or by the artist's own columns).
class TBasoranArtist : public TBasoranData
{
    TALLYVOX_DATA_CLASS(TBasoranArtist)

public:
    TBasoranArtist();

    TString Comment;
    TBasoranCountry Country;
    TBasoranSex Sex;

    using TBasoranData::Assign;
    void Clear() override;
    void Assign(const TBasicProp &Value) override;
    // Adds "Country_Id", "Sex_Id" and "Artist_Comment".
    void FillFields() override;
    bool FillQuery(TDBQuery &Query) override;
    void ParseDataSet(const TDataSet &AData) override;
};

using TBasoranArtistList = TBasoranDataList<TBasoranArtist>;
