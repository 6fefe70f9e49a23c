/*
 * Keeps the chosen kind of live source together with the mixer line that serves it. One table ties
 * each source type to its line kind and stored name. Clear, Assign and Read all change the type
 * through SetRetransmitType, which exchanges the line when the kind differs. An exchange destroys
 * the old line object, so a reference obtained from MixerLine() must not be kept across these
 * calls.
 */
#include "media/Class_RetransmitSource.h"

#include "audio/Class_Fade.h"
#include "core/Type_Functions.h"

#include <array>

namespace {

struct TTypeName
{
    TRetransmitSourceType Type;
    TMixerLineType LineType;
    const char *Name;
};

constexpr std::array<TTypeName, 3> TypeNames{{
    {TRetransmitSourceType::rsRelay, TMixerLineType::mltRelay, "Relay"},
    {TRetransmitSourceType::rsStream, TMixerLineType::mltNone, "Stream"},
    {TRetransmitSourceType::rsMixer, TMixerLineType::mltMixer, "Mixer"},
}};

// Searches by value, so the row order is free; a type without a row gives null, which callers must
// handle.
const TTypeName *FindType(TRetransmitSourceType Type)
{
    for (const TTypeName &Entry : TypeNames)
        if (Entry.Type == Type)
            return &Entry;
    return nullptr;
}

const QString KeyType = QStringLiteral("Type");
const QString KeyFadeID = QStringLiteral("FadeID");
const QString KeyStreamURL = QStringLiteral("StreamURL");

} // namespace

QString TRetransmitSourceTypeHelper::ToString(TRetransmitSourceType Value)
{
    const TTypeName *Entry = FindType(Value);
    return Entry ? QString::fromLatin1(Entry->Name) : QString();
}

TRetransmitSourceType TRetransmitSourceTypeHelper::FromString(const QString &Text)
{
    for (const TTypeName &Entry : TypeNames)
        if (TStringTypeHelper::SameText(Text, QString::fromLatin1(Entry.Name)))
            return Entry.Type;
    return TRetransmitSourceType::rsRelay;
}

TDataID RetransmitHooks::RetransmitFadeID()
{
    TFadeIDList *Fades = FadeHooks::Presets();
    const TFade *Found = Fades ? Fades->FindRetransmitFade() : nullptr;
    // Both a missing list and a list without a retransmission preset end in the default ID.
    return Found ? Found->ID() : TFade::DefaultID;
}

TRetransmitSource::TRetransmitSource()
    : FMixerLine(std::make_unique<TMixerLine>(TMixerLineType::mltRelay))
{
    Ini.Setup(QStringLiteral("[Retransmit]"), KeyType, false);
}

TRetransmitSource::~TRetransmitSource() = default;

void TRetransmitSource::SetRetransmitType(TRetransmitSourceType Value)
{
    FRetransmitType = Value;
    const TTypeName *Entry = FindType(Value);
    const TMixerLineType LineType = Entry ? Entry->LineType : TMixerLineType::mltNone;
    // When the kind already fits, the line object stays, and with it its settings and any
    // reference to it.
    if (FMixerLine->LineType() == LineType)
        return;
    // A line keeps its kind for life: the new kind is a new line with the
    // same devices, volume and mute.
    auto Line = std::make_unique<TMixerLine>(LineType);
    // The copy has to precede the move below, which destroys the old line.
    Line->Assign(*FMixerLine);
    FMixerLine = std::move(Line);
}

QString TRetransmitSource::MediaName() const
{
    // Same() compares this text, so two sources with equal names count as the same even if their
    // fades differ.
    return FRetransmitType == TRetransmitSourceType::rsStream ? StreamURL : FMixerLine->FullID();
}

QString TRetransmitSource::Caption() const
{
    switch (FRetransmitType) {
    case TRetransmitSourceType::rsRelay:
        return FMixerLine->Capture().GetCaption();
    case TRetransmitSourceType::rsStream:
        return StreamURL;
    case TRetransmitSourceType::rsMixer:
        return FMixerLine->Mixer().GetCaption();
    }
    // Reached only by a value outside the enumeration. With no default label above, a compiler can
    // warn when a new type lacks its case.
    return QString();
}

void TRetransmitSource::Clear()
{
    TBasicProp::Clear();
    IsValid = false;
    // Comes before the line is cleared: a change from stream to relay builds a new line and copies
    // the old settings into it, and the Clear at the end removes them from the line that stays.
    SetRetransmitType(TRetransmitSourceType::rsRelay);
    StreamURL.clear();
    FadeID = RetransmitHooks::RetransmitFadeID();
    FMixerLine->Clear();
}

void TRetransmitSource::Assign(const TBasicProp &Value)
{
    TBasicProp::Assign(Value);
    const auto *Other = dynamic_cast<const TRetransmitSource *>(&Value);
    if (!Other || Other == this)
        return;
    IsValid = Other->IsValid;
    // May build a line of the type's usual kind first. For a source of type rsRelay whose line is
    // mltMixer, this step gives a relay line and the comparison below then replaces it with a
    // mixer line.
    SetRetransmitType(Other->FRetransmitType);
    StreamURL = Other->StreamURL;
    FadeID = Other->FadeID;
    // The line's own kind too: a file's "MixerType" may name another kind
    // than its type gives, and a copy writes what its original writes.
    if (FMixerLine->LineType() != Other->FMixerLine->LineType())
        FMixerLine = std::make_unique<TMixerLine>(Other->FMixerLine->LineType());
    FMixerLine->Assign(*Other->FMixerLine);
}

bool TRetransmitSource::Read(const QString &AParam, const QString &AValue)
{
    if (TBasicProp::Read(AParam, AValue))
        return true;
    if (TStringTypeHelper::SameText(AParam, KeyType)) {
        SetRetransmitType(TRetransmitSourceTypeHelper::FromString(AValue));
        return true;
    }
    // A line kind this program does not know leaves the kind the type gave:
    // of no kind, the line would write nothing, and the file written would
    // read back with the type's own kind.
    if (TStringTypeHelper::SameText(AParam, QStringLiteral("MixerType")) &&
        TMixerLineTypeHelper::FromString(AValue) == TMixerLineType::mltNone)
        return true;
    // The chain stops at the first true answer, so the line sees only keys that nothing before it
    // took, and its answer becomes the result.
    return TStringTypeHelper::ReadParam(FadeID, KeyFadeID, AParam, AValue) ||
           TStringTypeHelper::ReadParam(StreamURL, KeyStreamURL, AParam, AValue) ||
           FMixerLine->Read(AParam, AValue);
}

void TRetransmitSource::Write(QStringList &SL, bool AddSection)
{
    TBasicProp::Write(SL, AddSection);
    // Type goes ahead of the line's own keys, because reading it can replace the line and would
    // discard a different line kind read earlier.
    SL.append(KeyType + u'=' + TRetransmitSourceTypeHelper::ToString(FRetransmitType));
    TStringTypeHelper::WriteParam(FadeID, SL, KeyFadeID, QString());
    // Only the part in use is stored: an address left over from an earlier stream choice is not
    // written for a relay or mixer source.
    if (FRetransmitType == TRetransmitSourceType::rsStream)
        SL.append(KeyStreamURL + u'=' + StreamURL);
    else
        FMixerLine->Write(SL);
}
