#pragma once
// Wave marks: every fade, cue and trim point of a media file is a kind from a
// fixed list and a value in milliseconds. The kinds' ini names are the keys of
// every text form (fade text, media items, presets, tags, database rows).
#include "core/Exception.h"
#include "core/Sets.h"
#include "core/Type_Functions.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The ordinals are stored (bit n of a kind set is ordinal n): never reorder.
enum class TWaveMarkType
{
    wmNone,
    wmVolume,
    wmInStart,
    wmInLength,
    wmInEnd,
    wmInVolume,
    wmInMix,
    wmOutStart,
    wmOutLength,
    wmOutEnd,
    wmOutMix,
    wmOutVolume,
    wmStopStart,
    wmStopLength,
    wmStopEnd,
    wmStopMix,
    wmStopVolume,
    wmAutoDelay,
    wmAutoDelayOn,
    wmAutoLength,
    wmAutoVolume,
    wmTrimStart,
    wmTrimEnd,
    wmIntro,
    wmOutro
};

inline constexpr int WaveMarkTypeCount = 25;

// A 32-bit bit set over the kinds, bit n = ordinal n.
using TWaveMarkTypes = TSet<TWaveMarkType, 32>;

// The volume scale of the volume kinds: 0 is silent, 100000 full level.
inline constexpr TDurationMs WaveMarkVolumeMax = 100000;

// Raised when a mark list is used against its ownership or given a second
// mark of a kind it holds.
TALLYVOX_DECLARE_EXCEPTION(EWaveMarkListError, Exception)

namespace TWaveMarkTypeHelper {
// The ini name; the empty text for wmNone. A value outside the enumeration
// raises "No ToString for TWaveMarkType = " and its ordinal.
QString ToString(const TWaveMarkType &self);
// The translated caption; the empty text for wmNone. Outside values raise
// "No ToCaption for TWaveMarkType = " and the ordinal.
QString ToCaption(const TWaveMarkType &self);
// The caption's language key ("WaveMark_InStart"); empty for wmNone.
QString CaptionKey(const TWaveMarkType &self);
// The first kind whose ini name equals Text ignoring case; wmNone when none
// does (the empty text included).
TWaveMarkType FromString(TWaveMarkType &self, const QString &Text);
TWaveMarkType FromString(const QString &Text);
} // namespace TWaveMarkTypeHelper

namespace TWaveMarkTypesHelper {
// True when the two sets share a kind (the containment test is
// TSet::IsSubsetOf).
bool Intersects(const TWaveMarkTypes &self, const TWaveMarkTypes &Other);
} // namespace TWaveMarkTypesHelper

// One mark: a kind and a value in milliseconds (or on the volume scale).
class TSimpleWaveMark
{
public:
    explicit TSimpleWaveMark(TWaveMarkType AMarkType = TWaveMarkType::wmNone);
    virtual ~TSimpleWaveMark();
    // Marks are linked into lists by address: copy them with Assign.
    TSimpleWaveMark(const TSimpleWaveMark &) = delete;
    TSimpleWaveMark &operator=(const TSimpleWaveMark &) = delete;

    TWaveMarkType MarkType;

    TDurationMs Value() const { return FValue; }
    virtual void SetValue(TDurationMs AValue);
    // Seconds, rounded half up to 3 decimals; set: seconds x 1000, rounded.
    double DoubleValue() const;
    void SetDoubleValue(double AValue);

    // Copies the kind and the value as they are.
    virtual TSimpleWaveMark &Assign(const TSimpleWaveMark &AMark);
    // True when AParam names this mark's kind (never for wmNone); the value is
    // then read as seconds, "," or "." as decimal separator, 0 when no number.
    virtual bool Read(const QString &AParam, const QString &AValue);
    // "IniName=seconds" unless the kind is wmNone or the value is 0.
    void Write(QStringList &SL) const;
    // The value in seconds for the kind's ini name after the dotted Prefix.
    virtual bool ReportValue(QString VarName, QVariant &AValue, const QString &Prefix) const;

protected:
    TDurationMs FValue = 0;
};

// Marks with one mark per kind, found by kind. Owning lists take marks as
// unique_ptr, lists that do not own their marks take plain pointers.
class TSimpleWaveMarkList
{
public:
    explicit TSimpleWaveMarkList(bool AOwnsObjects = true);
    virtual ~TSimpleWaveMarkList();
    TSimpleWaveMarkList(const TSimpleWaveMarkList &) = delete;
    TSimpleWaveMarkList &operator=(const TSimpleWaveMarkList &) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }
    int Count() const { return int(FItems.size()); }
    TSimpleWaveMark *Items(int Index) const;

    // Raise EWaveMarkListError for a second mark of a held kind (an owning
    // list then frees the refused mark) and when the ownership differs.
    TSimpleWaveMark *Add(std::unique_ptr<TSimpleWaveMark> Value);
    TSimpleWaveMark *Add(TSimpleWaveMark *Value);
    // The former index of Value (-1 when absent); an owning list frees it.
    int Remove(TSimpleWaveMark *Value);
    void Clear();
    // Becomes copies of AList's marks (owning lists only).
    void Assign(const TSimpleWaveMarkList &AList);
    // The values of AList's kinds that this list holds.
    void AssignValues(const TSimpleWaveMarkList &AList);
    void ClearValues(TDurationMs AValue);

    bool ContainsType(TWaveMarkType AType) const;
    // nullptr when the kind is not held.
    virtual TSimpleWaveMark *GetMark(TWaveMarkType MarkType) const;
    // 0 for kinds not held; setting them does nothing.
    TDurationMs GetValue(TWaveMarkType MarkType) const;
    double GetDoubleValue(TWaveMarkType MarkType) const;
    void SetValue(TWaveMarkType MarkType, TDurationMs Value);
    void SetDoubleValue(TWaveMarkType MarkType, double Value);
    // True when at least one kind of ATypes is held.
    bool IsValid(const TWaveMarkTypes &ATypes) const;

    bool Read(const QString &AParam, const QString &AValue);
    void Write(QStringList &SL) const;
    virtual bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) const;

protected:
    // A mark that lives inside the list object itself (a member of a derived
    // list): held like an owned mark, but never freed by the list. The
    // derived list empties itself (Clear) before its members go.
    void AddMember(TSimpleWaveMark *Value);

private:
    void Enter(TSimpleWaveMark *Value);
    void Free(TSimpleWaveMark *Value) const;

    bool FOwnsObjects;
    // The members AddMember took, between these addresses.
    const TSimpleWaveMark *FMembersBegin = nullptr;
    const TSimpleWaveMark *FMembersEnd = nullptr;
    std::vector<TSimpleWaveMark *> FItems;
    // Where the mark of each kind is in FItems, -1 for none: small, as every
    // fade holds a list.
    std::array<std::int8_t, WaveMarkTypeCount> FPlace = NoPlaces();

    static std::array<std::int8_t, WaveMarkTypeCount> NoPlaces()
    {
        std::array<std::int8_t, WaveMarkTypeCount> Places{};
        Places.fill(-1);
        return Places;
    }
};

// The four marks of a file outside its fade: intro, outro, trim start and
// trim end (counted back from the end of the file), all 0 at first.
class TExtraMarks : public TSimpleWaveMarkList
{
public:
    TExtraMarks();
    ~TExtraMarks() override;

    double IntroSec() const { return GetDoubleValue(TWaveMarkType::wmIntro); }
    double OutroSec() const { return GetDoubleValue(TWaveMarkType::wmOutro); }
    double TrimStartSec() const { return GetDoubleValue(TWaveMarkType::wmTrimStart); }
    double TrimEndSec() const { return GetDoubleValue(TWaveMarkType::wmTrimEnd); }
    void SetIntroSec(double Value) { SetDoubleValue(TWaveMarkType::wmIntro, Value); }
    void SetOutroSec(double Value) { SetDoubleValue(TWaveMarkType::wmOutro, Value); }
    void SetTrimStartSec(double Value) { SetDoubleValue(TWaveMarkType::wmTrimStart, Value); }
    void SetTrimEndSec(double Value) { SetDoubleValue(TWaveMarkType::wmTrimEnd, Value); }

    bool HasTrimFade() const;
    // "Intro", "Outro", "TrimStart", "TrimEnd" as dotted names after Prefix.
    void ReportFields(QStringList &Fields, const QString &Prefix) const;

private:
    // Every fade holds these four: a year of play logs is hundreds of
    // thousands of fades, which then cost no allocation of their own.
    TSimpleWaveMark FMarks[4]{TSimpleWaveMark(TWaveMarkType::wmIntro),
                              TSimpleWaveMark(TWaveMarkType::wmOutro),
                              TSimpleWaveMark(TWaveMarkType::wmTrimStart),
                              TSimpleWaveMark(TWaveMarkType::wmTrimEnd)};
};

class TWaveMarkList;

// A point of a volume envelope: a position on the time line and a volume.
// A mark knows the lists that hold it; it follows the one that added it last
// (Owner), and leaves every list that holds it when it is freed.
class TWaveMark : public TSimpleWaveMark
{
public:
    explicit TWaveMark(TWaveMarkType AMarkType = TWaveMarkType::wmNone);
    ~TWaveMark() override;

    // The screen point where the wave-form view last drew the mark.
    QPoint Point;

    TDurationMs Position() const { return FPosition; }
    void SetPosition(TDurationMs Value) { FPosition = Value; }
    double PositionDouble() const;
    void SetPositionDouble(double Value);

    // Clamped to the volume scale.
    void SetValue(TDurationMs AValue) override;
    // Sets the three fields as they are (no clamping).
    void Setup(TDurationMs APosition, TDurationMs AValue, TWaveMarkType AWaveMarkType);
    void Clear();
    // The kind and the value as they are, then the position of a TWaveMark.
    TWaveMark &Assign(const TSimpleWaveMark &AMark) override;

    // The list that added it last among those holding it; nullptr for none.
    TWaveMarkList *Owner() const { return FHolders.isEmpty() ? nullptr : FHolders.back(); }
    int Index() const;
    bool IsFirst() const;
    bool IsLast() const;
    TWaveMark *Next() const;
    TWaveMark *Previous() const;
    // The square of half-width Size around Point (right and bottom included).
    QRect PointRect(int Size) const;
    // Position := Duration - Position, unless either is the missing duration.
    TWaveMark *ToAbsolute(TDurationMs Duration);

private:
    friend class TWaveMarkList;

    TDurationMs FPosition = 0;
    // One entry per list occurrence, in the order the lists added it.
    QVarLengthArray<TWaveMarkList *, 2> FHolders;
};

// The points of a volume envelope, sorted by position. A list made without
// ownership shows marks of another list (CropMarks); the edge marks it makes
// for that belong to it.
class TWaveMarkList
{
public:
    explicit TWaveMarkList(bool AOwnsObjects = true);
    ~TWaveMarkList();
    TWaveMarkList(const TWaveMarkList &) = delete;
    TWaveMarkList &operator=(const TWaveMarkList &) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }
    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    // Raise EWaveMarkListError for an index outside the list.
    TWaveMark *Items(int Index) const;
    TWaveMark *First() const;
    TWaveMark *Last() const;
    int IndexOf(const TWaveMark *AMark) const;
    // The edge marks CropMarks made.
    int EdgeMarkCount() const { return int(FEdgeMarks.size()); }

    // The unique_ptr form is for owning lists, the plain one for the others;
    // both raise EWaveMarkListError otherwise. The list becomes the owner.
    TWaveMark *Add(std::unique_ptr<TWaveMark> AMark);
    TWaveMark *Add(TWaveMark *AMark);
    // A new mark with the value clamped to the volume scale (owning lists).
    TWaveMark *Add(TDurationMs Position, TDurationMs Value, TWaveMarkType AMarkType);
    // Takes the mark at Index out; an owning list frees it.
    void Delete(int Index);
    // Becomes copies of AList's marks (owning lists only).
    void Assign(const TWaveMarkList &AList);
    // Empties the list and the edge marks.
    void Clear();
    // Every mark keeps its kind and gets position AValue and value 0.
    void ClearMarks(TDurationMs AValue);
    // The first mark of the kind, else a new one appended, set up as given.
    void SetMark(TDurationMs APosition, TDurationMs AValue, TWaveMarkType AMarkType);
    void SetMark(const TWaveMark &AMark);
    void SetList(const TWaveMarkList &AList);
    // Position as given, value through the clamping setter.
    void UpdateMark(int Index, TDurationMs NewPosition, TDurationMs NewValue);

    TWaveMark *Find(TWaveMarkType AMarkType) const;
    // The first mark exactly at Position; -1 / nullptr.
    int FindMarkIndex(TDurationMs Position) const;
    TWaveMark *FindMark(TDurationMs Position) const;
    // The last mark whose position is not after Position; -1 / nullptr.
    int FindMarkIndex_Previous(TDurationMs Position) const;
    TWaveMark *FindMark_Previous(TDurationMs Position) const;
    // The first mark inside both ranges (bounds included), else -1.
    int FindMarkIndex_Delta(TDurationMs FromPosition, TDurationMs ToPosition, TDurationMs FromValue,
                            TDurationMs ToValue) const;
    void DeleteMark(TDurationMs Position);
    // From the end, deletes marks while they lie after Position.
    void DeleteMarks_After(TDurationMs Position);
    // The greatest position; 0 when empty or all are negative.
    TDurationMs MaxPosition() const;
    // The envelope at Position, interpolated between the marks around it;
    // DefaultValue before the first mark.
    TDurationMs GetMarkValue(TDurationMs Position, TDurationMs DefaultValue) const;
    // This list (which must not own its marks) becomes Source's marks from
    // StartDuration to StopDuration, with edge marks where the window cuts
    // the envelope.
    void CropMarks(const TWaveMarkList &Source, TDurationMs StartDuration,
                   TDurationMs StopDuration);
    void SortMarks();

private:
    friend class TWaveMark;

    TWaveMark *Append(TWaveMark *AMark);
    // Takes the mark at Index out of the list without freeing it.
    TWaveMark *Release(int Index);
    // Drops every occurrence of a mark that is being freed.
    void Forget(TWaveMark *AMark);
    TWaveMark *NewMark(TWaveMarkType AMarkType);
    void CheckOwnsObjects(bool Wanted, const char *Operation) const;

    bool FOwnsObjects;
    std::vector<TWaveMark *> FItems;
    std::vector<std::unique_ptr<TWaveMark>> FEdgeMarks;
};
