#pragma once
// Fades: how an item starts, ends and is stopped on air. The user keeps named
// presets ("DefFades.ini"); every media item holds its own fade, which either
// refers to a preset by its ID or is personal (its own values). A fade has
// three text forms: the key=value lines of the presets file and of media
// items (the current and the older, version-1 key set) and the one-line fade
// text that the suite keeps in the tags of audio files.
#include "audio/Audio_Sample.h"
#include "audio/Audio_SimpleFade.h"
#include "audio/Class_WaveMarks.h"
#include "data/Class_BasicIDPropList.h"
#include "data/Class_BasicProp.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TFadeIDList;

// A fade ID that the fade text cannot carry.
TALLYVOX_DECLARE_EXCEPTION(EFadeIDError, Exception)

// What a fade needs of the layers above the audio engine: the program's
// preset list, the settings' colours of personal fades and whether level
// curves are loaded with the media. The media layer installs them; until
// then there are no presets, personal fades show their own colours and
// curves are loaded.
namespace FadeHooks {
struct TPersonalColors
{
    // clNone keeps the fade's own Color.
    TColor Color = clNone;
    TColor FontColor = clBlack;
};

using TPresetsLookup = std::function<TFadeIDList *()>;
using TPersonalColorsLookup = std::function<TPersonalColors()>;
using TReadWaveFormLookup = std::function<bool()>;

// An empty function removes the hook.
void SetPresets(TPresetsLookup Lookup);
void SetPersonalColors(TPersonalColorsLookup Lookup);
void SetReadWaveForm(TReadWaveFormLookup Lookup);

// Null while no preset list is installed.
TFadeIDList *Presets();
bool HasPersonalColors();
TPersonalColors PersonalColors();
bool ReadWaveForm();
} // namespace FadeHooks

class TFade : public TColorProp
{
    TALLYVOX_DATA_CLASS(TFade)

public:
    // The ID of the preset every list holds.
    static const QString DefaultID;
    // The colour of a fade nobody gave one: the system window colour.
    static constexpr TColor DefaultColor = clSystemColor + 5;

    TFade();
    ~TFade() override;

    // True only while a preset list is written: presets always write their values.
    bool IsFade = false;
    TExtraMarks ExtraMarks;
    bool IsPersonal = false;
    TSimpleFade Simple;
    TAudioSamples AudioSamples;
    // A level curve kept elsewhere (the media database); no text form here.
    QString WaveFormLink;
    // The text read held a level curve, whether or not it was loaded.
    bool HasWaveForm = false;

    bool IsDefault() const { return ID() == DefaultID; }
    // True names the fade "Default" (and validates it); false does nothing.
    void SetIsDefault(bool Value);

    // Refuses, with a clear message, an ID that the fade text cannot carry:
    // one holding ";" or a line break (which would also add lines to the
    // presets file). To be called before a preset is named.
    static void CheckFadeID(const QString &AFadeID);
    static bool IsValidFadeID(const QString &AFadeID);

    using TColorProp::Assign;
    using TColorProp::Read;
    using TColorProp::ReportValue;
    void Clear() override;
    void Assign(const TBasicProp &Value) override;
    bool Read(const QString &Param, const QString &Value) override;
    void Write(QStringList &SL, bool AddSection) override;
    QString GetCaption() const override;
    TColor GetColor() const override;
    TColor GetFontColor() const override;
    bool ReportValue(QString VarName, QVariant &Value, const QString &Prefix) override;

    // The values, the colours and the personal flag of Data.
    void AssignFade(const TFade &Data);
    void AssignColors(const TFade &AFade);
    // Sets the ID and takes the preset of that ID.
    void AssignFadeID(const QString &AFadeID);
    // A personal fade takes only the preset's colours, any other the whole
    // preset; nothing without a preset of this ID.
    void ValidateFade();
    bool IsValidFade() const;

    void ApplyTrimMarks();
    // From a copy of the values with the trim marks applied (for a fade that
    // is not personal); the fade is not changed.
    TDurationMs GetTrimValue(TWaveMarkType AType) const;
    TDurationMs GetMixDurationMs(TDurationMs ADuration) const;
    // Durations as day fractions.
    double GetMixDuration(double ADuration) const;
    void Check(double Duration);

    // Version 0 and 2: the current keys; 1: the older key set, without the
    // extra marks and the level curve.
    void WriteVersion(QStringList &SL, bool AddSection, int Version);
    // The one-line fade text of tags; raises EFadeIDError for an ID it
    // cannot carry.
    QString ToTagString() const;
    // Later items overwrite what the "FadeID" item took from its preset; the
    // fade ends personal. Unknown keys are skipped.
    void FromTagString(const QString &TextFade);

    void ReportFields(QStringList &Fields, const QString &Prefix) const;

private:
    TSimpleFade TrimmedSimple() const;
    void WriteCurrent(QStringList &SL);
    void WriteVersion1(QStringList &SL) const;
};

// The user's fade presets. It always holds the preset "Default", sorted
// first; the others follow by ID in ordinal order.
class TFadeIDList : public TBasicIDPropList<TFade>
{
    using Base = TBasicIDPropList<TFade>;

public:
    explicit TFadeIDList(bool AOwnsObjects = true);
    ~TFadeIDList() override;

    QString ClassName() const override { return QStringLiteral("TFadeIDList"); }

    // The preset "Default"; null only after it was taken out of the list.
    TFade *DefaultFade() const;
    TFade *CreateDefaultFade();
    // The default preset, or the list's blank item while it has none.
    TFade *GetDefault() override;
    // Exact case; without such a preset the default one when UseDefault.
    TFade *FindFade(const QString &AFadeID, bool UseDefault);
    // The retransmission preset: the Russian ID first, then "Retransmitting".
    TFade *FindRetransmitFade();
    // AFade becomes the preset of its ID when there is one.
    bool FillFade(TFade &AFade);
    bool AllowDeleteFromPlayer() const;

    // A new preset is named with the translated "Data_Fade".
    std::unique_ptr<TFade> NewItem() override;
    void OnBeforeWrite(QStringList &SL) override;
    void OnAfterWrite(QStringList &SL) override;
    void OnCheckAfterRead() override;

private:
    // Keeps the default preset of a list that does not own its items.
    std::unique_ptr<TFade> FOwnDefault;

    void SetIsFade(bool Value);
};
