/*
 * Turns auto-jingle settings into "Key=Value" lines and takes them back one pair at a time. The
 * on/off flags go through one table that joins each member to its key, and both directions walk
 * it, so the names written and the names recognised cannot drift apart. The same table, read as
 * three runs of six rows, also yields the sets of play types. A row's place therefore matters
 * twice: it fixes the stored order and decides which kind the flag stands for.
 */
#include "media/Class_AutoJingle.h"

#include "core/Type_Functions.h"

#include <array>

namespace {

using TFlag = bool TAutoJingleSettings::*;

// A pointer to member rather than an address, so one constant table serves every settings object.
struct TFlagKey
{
    TFlag Field;
    const char *Key;
};

// The stored order, after "AutoJinglesDontNull".
constexpr std::array<TFlagKey, 18> FlagKeys{{
    {&TAutoJingleSettings::EnableFile, "AutoJinglesFile"},
    {&TAutoJingleSettings::EnableMusic, "AutoJinglesMusic"},
    {&TAutoJingleSettings::EnableProgram, "AutoJinglesProgram"},
    {&TAutoJingleSettings::EnableAds, "AutoJinglesAds"},
    {&TAutoJingleSettings::EnableNews, "AutoJinglesNews"},
    {&TAutoJingleSettings::EnableHot, "AutoJinglesHot"},
    {&TAutoJingleSettings::DisableFile, "AutoJinglesDisableFile"},
    {&TAutoJingleSettings::DisableMusic, "AutoJinglesDisableMusic"},
    {&TAutoJingleSettings::DisableProgram, "AutoJinglesDisableProgram"},
    {&TAutoJingleSettings::DisableAds, "AutoJinglesDisableAds"},
    {&TAutoJingleSettings::DisableNews, "AutoJinglesDisableNews"},
    {&TAutoJingleSettings::DisableHot, "AutoJinglesDisableHot"},
    {&TAutoJingleSettings::DisableAfterFile, "AutoJinglesDisableAfterFile"},
    {&TAutoJingleSettings::DisableAfterMusic, "AutoJinglesDisableAfterMusic"},
    {&TAutoJingleSettings::DisableAfterProgram, "AutoJinglesDisableAfterProgram"},
    {&TAutoJingleSettings::DisableAfterAds, "AutoJinglesDisableAfterAds"},
    {&TAutoJingleSettings::DisableAfterNews, "AutoJinglesDisableAfterNews"},
    {&TAutoJingleSettings::DisableAfterHot, "AutoJinglesDisableAfterHot"},
}};

// The kinds of each group of six flags, in their order.
constexpr std::array<TPlayType, 6> GroupKinds{TPlayType::ptFile,      TPlayType::ptMusic,
                                              TPlayType::ptProgram,   TPlayType::ptAdvertise,
                                              TPlayType::ptNews,      TPlayType::ptJingle};

const QString KeySelect = QStringLiteral("AutoJinglesSelect");
const QString KeyInsertCount = QStringLiteral("AutoJinglesInsertCount");
const QString KeyTimeInterval = QStringLiteral("AutoJinglesTimeInterval");
const QString KeyDontNull = QStringLiteral("AutoJinglesDontNull");
const QString SelectRandom = QStringLiteral("Random");
const QString SelectOneByOne = QStringLiteral("OneByOne");

// Group must be 0, 1 or 2, since the table has 18 rows. With Group 1 and I 3 the row is 1 * 6 + 3
// = 9, DisableAds, and a set flag adds ptAdvertise.
TPlayTypeSet GroupTypes(const TAutoJingleSettings &Settings, std::size_t Group)
{
    TPlayTypeSet Types;
    for (std::size_t I = 0; I < GroupKinds.size(); ++I)
        if (Settings.*FlagKeys[Group * GroupKinds.size() + I].Field)
            Types.Include(GroupKinds[I]);
    return Types;
}

} // namespace

void TAutoJingleSettings::Write(QStringList &Lines) const
{
    // The mode line is appended whatever the mode is; anything but ajsm_OneByOne is stored as
    // "Random".
    Lines.append(KeySelect + u'=' +
                 (SelectMode == TAutoJinSelectMode::ajsm_OneByOne ? SelectOneByOne : SelectRandom));
    TIntegerTypeHelper::WriteParam(FileInterval, Lines, KeyInsertCount, 0);
    TIntegerTypeHelper::WriteParam(TimeInterval, Lines, KeyTimeInterval, 0);
    TBooleanTypeHelper::WriteParam(DontNull, Lines, KeyDontNull, false);
    for (const TFlagKey &Flag : FlagKeys)
        TBooleanTypeHelper::WriteParam(this->*Flag.Field, Lines, QLatin1String(Flag.Key), false);
}

// Changes at most one field per call and resets nothing else, so a key absent from the lines keeps
// its earlier value; call Clear first when loading into a used object.
bool TAutoJingleSettings::Read(const QString &Key, const QString &Value)
{
    if (TStringTypeHelper::SameText(Key, KeySelect)) {
        // The stored names are compared exactly; any other leaves the mode.
        if (Value == SelectRandom)
            SelectMode = TAutoJinSelectMode::ajsm_Random;
        else if (Value == SelectOneByOne)
            SelectMode = TAutoJinSelectMode::ajsm_OneByOne;
        return true;
    }
    // The chain stops at the first reader that accepts the key, so the later ones never see it.
    if (TIntegerTypeHelper::ReadParam(FileInterval, KeyInsertCount, Key, Value, 0) ||
        TIntegerTypeHelper::ReadParam(TimeInterval, KeyTimeInterval, Key, Value, 0) ||
        TBooleanTypeHelper::ReadParam(DontNull, KeyDontNull, Key, Value))
        return true;
    for (const TFlagKey &Flag : FlagKeys)
        if (TBooleanTypeHelper::ReadParam(this->*Flag.Field, QLatin1String(Flag.Key), Key, Value))
            return true;
    return false;
}

// Rows 0 to 5, the Enable flags.
TPlayTypeSet TAutoJingleSettings::EnabledTypes() const
{
    return GroupTypes(*this, 0);
}

// Rows 6 to 11, the Disable flags.
TPlayTypeSet TAutoJingleSettings::DisabledTypes() const
{
    return GroupTypes(*this, 1);
}

// Rows 12 to 17, the DisableAfter flags: DisableAfterHot is row 2 * 6 + 5 = 17 and gives ptJingle.
TPlayTypeSet TAutoJingleSettings::DisabledAfterTypes() const
{
    return GroupTypes(*this, 2);
}
