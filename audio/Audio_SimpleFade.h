#pragma once
// The fade record: one millisecond value per fade mark kind and six switches,
// copied by value. Stored (relative) form: the fade-out start, the end mix
// point, the automatic-fade start and the stop mix point count back from the
// end of the file. Absolute form (while a file of known duration is played or
// drawn): every position counts from the start.
#include "audio/Class_WaveMarks.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <initializer_list>

struct TSimpleFade
{
    // The kinds the record holds: wmNone .. wmAutoVolume.
    static const TWaveMarkTypes HeldTypes;

    // Indexed by kind; the trim, intro and outro slots are never used.
    std::array<TDurationMs, WaveMarkTypeCount> FValues = DefaultValues();
    bool DeleteFromDisk = false;
    bool DeleteFromPlayer = false;
    qint32 DeviceIndex = 0;
    bool DoNotUsePlugins = false;
    bool UseAutoFade = false;
    // The fade kept in the file's tags is to be used ("UseFileSettings").
    bool UseTagFade = false;

    friend bool operator==(const TSimpleFade &, const TSimpleFade &) = default;

    // A new record already holds the defaults: full volume, the automatic
    // fade's delay 5 s, start 10 s before the end and level 15 %.
    static std::array<TDurationMs, WaveMarkTypeCount> DefaultValues();
    void Clear();
    void Assign(const TSimpleFade &Value) { *this = Value; }
    void AssignIn(const TSimpleFade &AFade);
    void AssignOut(const TSimpleFade &AFade);
    // Length, mix point and volume; not the stop start.
    void AssignStop(const TSimpleFade &AFade);
    void AssignOutStop(const TSimpleFade &AFade);
    // At least one kind of ATypes held / every kind held.
    static bool Contains(const TWaveMarkTypes &ATypes);
    static bool IsValid(const TWaveMarkTypes &ATypes);

    // 0 for kinds not held; the ends are start + length (unknown when either
    // is the missing duration). Setting an end sets the length; no clamping.
    TDurationMs GetValue(TWaveMarkType AType) const;
    void SetValue(TWaveMarkType AType, TDurationMs AValue);
    double GetValueSec(TWaveMarkType AType) const;
    void SetValueSec(TWaveMarkType AType, double ASeconds);

    // Volumes into the volume scale, negative times to 0 and, with a Duration
    // above 0, times no later than Duration. The mix points at the end and
    // of the stop fade and the stop start are left as they are.
    void Check(TDurationMs Duration);
    // Absolute form: the fade-out starts within the fade-in end and Duration.
    void CheckCrossMarks(TDurationMs Duration);
    void ToAbsolute(TDurationMs Duration);
    void FromAbsolute(TDurationMs Duration);
    // Moves the fade inside the trim marks (the trim end counts from the end).
    void ApplyTrimMarks(const TExtraMarks &TrimMarks, bool IsAbsolute);

    // What is left of ADurationMs between the two mix points (stored form), at least 0.
    TDurationMs GetMixDurationMs(TDurationMs ADurationMs) const;
    TDurationMs GetStopMixDelayMs() const;

    // The six points of the fade-in and fade-out envelope (absolute form),
    // and the four of the stop fade; marks beyond them stay as they are. An
    // AList with too few marks must own its marks.
    void FadeToMarkList(TWaveMarkList &AList, TDurationMs Duration) const;
    void StopFadeToMarkList(TWaveMarkList &AList, TDurationMs Duration) const;

    // One key and value; false for keys that are no fade keys.
    bool Read(const QString &Param, const QString &Value);
    // The values and switches that differ from the defaults.
    void Write(QStringList &SL) const;
    // Write's lines joined by ";"; empty for a record of defaults.
    QString ToString() const;
    // Items split at ";", each at its first "="; other keys are skipped.
    void FromString(const QString &StrValue);

    void ReportFields(QStringList &Fields, const QString &Prefix) const;
    bool ReportValue(QString VarName, QVariant &AValue, const QString &Prefix) const;

private:
    TDurationMs &Slot(TWaveMarkType AType) { return FValues[std::size_t(AType)]; }
    TDurationMs Slot(TWaveMarkType AType) const { return FValues[std::size_t(AType)]; }
    void CopyValues(const TSimpleFade &AFade, std::initializer_list<TWaveMarkType> Types);
};
