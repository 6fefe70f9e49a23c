#pragma once
// All tags of one media file: which tag formats its name allows, in priority
// order, the combined value of each tag value (the first non-empty one in
// that order), the fade kept in the tags, and loading, saving and removing
// them, their stored keys and their report variables. Every media item and
// every media-database file row owns one.
#include "tags/Class_TagDataTags.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QTabWidget;
class TFade;

class TTagData
{
public:
    TTagData();
    ~TTagData();
    TTagData(const TTagData &) = delete;
    TTagData &operator=(const TTagData &) = delete;

    // The tag objects. After CreateTagsLater they are made only when a
    // method of the set needs them (see there): read them through the
    // methods, or call MakeTags first. The list itself is made with its
    // first tag; until then the constant one is an empty list. Tag keys read
    // meanwhile are kept as their texts: asking for the list makes the tags
    // and gives them those keys.
    const TTags &Tags() const;
    TTags &Tags();
    TTag *Tag_ID31 = nullptr;
    TTag *Tag_ID32 = nullptr;
    TTag *Tag_OGG = nullptr;
    TTag *Tag_WMA = nullptr;
    TTag *Tag_Flac = nullptr;
    TTag *Tag_APE = nullptr;
    TTag *Tag_Digiton = nullptr;
    bool HasFade = false;
    bool IsLoaded = false;

    // The tags a file of that name may carry ("*.*": every format).
    void CreateTags(const QString &AFileName);
    // The same tag set, made when first needed: every method answers as if
    // it had been made now. A year of play logs gives hundreds of thousands
    // of items whose tags nobody ever sets or shows; making theirs would be
    // most of the cost of reading them. Their tag keys wait as texts.
    void CreateTagsLater(const QString &AFileName);
    // Makes the tags that CreateTagsLater put off (and only those).
    void MakeTags();
    // Reads the tags once (again with ForceReload); a missing or empty file
    // keeps what the set holds. Never raises.
    void LoadFromFile(const QString &AFileName, bool ForceReload);
    // Write every tag the file's format allows (removing the ones that do not
    // exist). Linux keeps no creation time: PreserveFileTimeStamp puts the
    // last-write and last-access times back. Errors reach the caller.
    void SaveToFile(const QString &AFileName, bool PreserveFileTimeStamp);
    void RemoveFromFile(const QString &AFileName, bool PreserveFileTimeStamp);

    QString GetStrValue(TTagValueType ValueType) const;
    // Every tag that carries the value takes it; a non-empty text marks the
    // tag as existing.
    void SetStrValue(TTagValueType ValueType, const QString &StrValue);
    // "Artist - Title", or the one that is not empty.
    QString GetArtistTitle() const;

    // The fade decoded from the tags; made when first asked for, so that the
    // many items of a loaded archive without a fade carry none.
    TFade &Fade();
    // The fade from the tags: the older codes of an ID3v2 tag without a fade
    // text first, then the first fade text.
    void DecodeFade();
    // The fade's text into every tag that carries one (which then exists).
    void ApplyFade();
    // No fade: the fade text emptied in every tag.
    void ClearFade();

    // Not existing, values empty; the tags and the fade stay.
    void Clear();
    void Assign(const TTagData &Data);

    bool HasTag() const { return Tags().HasValid(); }
    bool HasWriteTag() const { return Tags().HasWrite(); }
    bool HasVisibleTags(const QString &FileName) const;
    bool HasWritableTags(const QString &FileName) const;
    // The tag state image of the media lists: 0 no tag, 1 tags, 2 tags with a fade.
    int GetStateIndex() const;

    // Offers a stored key to the tags in priority order.
    bool Read(const QString &Param, const QString &StrValue);
    void Write(QStringList &SL);
    QString ToString();

    static void ReportFields(QStringList &Fields, const QString &Prefix);
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix);

    // The editor tabs (see the widgets half of the unit).
    void CreatePageControl(QTabWidget *APageControl);
    void ToEditors(const QString &FileName);
    void FromEditors();

private:
    TTag *AddTag(std::unique_ptr<TTag> Tag);
    void AssignFade(const TTagData &Data);
    void DecodeLegacyFade();
    // True when Text holds the older codes ("DATA" ...), which then set the
    // fade's marks (after clearing it with ClearFirst).
    bool DecodeDataCodes(const QString &Text, bool ClearFirst);

    std::unique_ptr<TFade> FFade;
    // Made when first needed: a year of play logs gives hundreds of
    // thousands of sets that never hold a tag, and the list is large.
    std::unique_ptr<TTags> FTags;
    // The file name CreateTagsLater put off making the tags for.
    QString FLaterFileName;
    // A tag key read while the tags were put off: the tag format, the value
    // kind (NoValue: the key of the tag itself) and the text, given to the
    // tag when it is made, in the order they were read.
    struct TLaterKey
    {
        static constexpr qint8 NoValue = -1;
        TTagType Format;
        qint8 Value;
        QString Text;
    };
    std::vector<TLaterKey> FLaterKeys;
    // The formats the put-off file name allows, a bit per format; worked out
    // at its first tag key.
    quint8 FLaterFormats = 0;
    bool FLaterFormatsKnown = false;
    bool FTagsLater = false;

    // Keeps Param for the put-off tags when one of them would take it.
    bool ReadLater(const QString &Param, const QString &StrValue);
    // Makes the put-off tags when keys wait for them.
    void MakeLaterKeys() const;
    // True when a waiting key may carry a fade (its text, or the older codes).
    bool LaterKeysMayHoldFade() const;
    void SaveOrRemove(const QString &AFileName, bool RemoveAll, bool PreserveFileTimeStamp);
};
