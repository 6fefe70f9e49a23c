/*
 * Turns a flat list of sound controls into a tree of mixers, destinations and sources, and keeps a
 * flat list of the same sources for lookups and saving. An update runs the reader, groups its
 * controls, sorts the tree, refills the flat list from it and then copies the live volume and mute
 * into each source's stored pair. Saving writes stored values, and loading puts them back by ID,
 * so live controls change only when the stored state is written out. A rebuild destroys the
 * previous sources, so a pointer from a lookup is good only until the next one.
 */
#include "audio/SystemMixer.h"

#include "core/Hooks.h"
#include "core/Type_Functions.h"

#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace {

const QString KeyID = QStringLiteral("ID");
const QString KeyFullName = QStringLiteral("FullName");
const QString KeyVolume = QStringLiteral("Volume");
const QString KeyMute = QStringLiteral("Mute");
const QString Separator = QStringLiteral("\\");

} // namespace

// --- TAudioSource ---------------------------------------------------------------

TAudioSource::TAudioSource()
{
    Ini.Setup(QStringLiteral("[Mixers]"), KeyID, false);
    Clear();
}

qint32 TAudioSource::Volume() const
{
    return AudioInterface ? AudioInterface->GetVolume() : 0;
}

void TAudioSource::SetVolume(qint32 Value)
{
    if (AudioInterface)
        AudioInterface->SetVolume(Value);
}

bool TAudioSource::Mute() const
{
    return AudioInterface && AudioInterface->GetMute();
}

void TAudioSource::SetMute(bool Value)
{
    if (AudioInterface)
        AudioInterface->SetMute(Value);
}

// Anything other than a TAudioSource gets just the base assignment. The live control and the
// destination are not copied, so the target stays bound to its own control and takes over only the
// stored settings.
void TAudioSource::Assign(const TBasicProp &Value)
{
    TBasicProp::Assign(Value);
    if (const auto *Source = dynamic_cast<const TAudioSource *>(&Value)) {
        ID = Source->ID;
        AssignSettings(*Source);
        FullName = Source->FullName;
    }
}

void TAudioSource::AssignSettings(const TAudioSource &Value)
{
    FStoredVolume = Value.FStoredVolume;
    FStoredMute = Value.FStoredMute;
}

// Resets the stored pair to unmuted and FullVolume. The live control stays attached and keeps its
// present volume until StateWrite.
void TAudioSource::Clear()
{
    TBasicProp::Clear();
    FStoredMute = false;
    FStoredVolume = FullVolume;
}

bool TAudioSource::Read(const QString &AParam, const QString &AValue)
{
    // The chain stops at the first reader that accepts the parameter, and the base class gets the
    // first try.
    return TBasicProp::Read(AParam, AValue) ||
           TStringTypeHelper::ReadParam(ID, KeyID, AParam, AValue) ||
           TStringTypeHelper::ReadParam(FullName, KeyFullName, AParam, AValue) ||
           TIntegerTypeHelper::ReadParam(FStoredVolume, KeyVolume, AParam, AValue, FullVolume) ||
           TBooleanTypeHelper::ReadParam(FStoredMute, KeyMute, AParam, AValue);
}

void TAudioSource::Write(QStringList &AStrings, bool AddSection)
{
    TBasicProp::Write(AStrings, AddSection);
    TStringTypeHelper::WriteParam(ID, AStrings, KeyID);
    TStringTypeHelper::WriteParam(FullName, AStrings, KeyFullName);
    TIntegerTypeHelper::WriteParam(FStoredVolume, AStrings, KeyVolume);
    TBooleanTypeHelper::WriteParam(FStoredMute, AStrings, KeyMute);
}

// Without a live control this stores false and 0 over whatever was stored before.
void TAudioSource::StateRead()
{
    FStoredMute = Mute();
    FStoredVolume = Volume();
}

void TAudioSource::StateWrite()
{
    SetMute(FStoredMute);
    SetVolume(FStoredVolume);
}

// --- TAudioSources --------------------------------------------------------------

TAudioSources::TAudioSources(bool AOwnsObjects) : Base(AOwnsObjects)
{
    Ini.Setup(QStringLiteral("[Mixers]"), KeyID, false);
}

void TAudioSources::Sort()
{
    SortItems([](TAudioSource *Left, TAudioSource *Right) {
        if (Left->Name != Right->Name)
            return Left->Name < Right->Name;
        // Two controls may share a name; the ID then decides, so their order does not depend on
        // the order in which the controls came.
        return Left->ID < Right->ID;
    });
}

// --- TAudioMixer ----------------------------------------------------------------

TAudioDestination *TAudioMixer::Find(const QString &AName) const
{
    for (const auto &Destination : Destinations)
        if (Destination->Name == AName)
            return Destination.get();
    return nullptr;
}

// --- TSystemMixers --------------------------------------------------------------

TSystemMixers::TSystemMixers(TControlReader AReader) : FReader(std::move(AReader))
{
    Update();
}

QString TSystemMixers::DestinationName(TAudioDestinationType Type)
{
    return Type == TAudioDestinationType::adtInput ? QStringLiteral("[Record]")
                                                   : QStringLiteral("[Playback]");
}

void TSystemMixers::Update()
{
    // Without a reader the model is built from no controls, which leaves it empty and Ready()
    // false.
    Build(FReader ? FReader() : std::vector<TAudioControl>());
}

void TSystemMixers::Build(const std::vector<TAudioControl> &Controls)
{
    // The flat list holds plain pointers to sources owned by the mixers, so it has to be emptied
    // before they are destroyed.
    AllSources.Clear();
    Mixers.clear();
    for (const TAudioControl &Control : Controls) {
        // The match is exact, including case. Controls of one mixer need not be adjacent in the
        // input.
        auto Found = std::find_if(Mixers.begin(), Mixers.end(), [&](const auto &Mixer) {
            return Mixer->Name == Control.MixerName;
        });
        TAudioMixer *Mixer = Found != Mixers.end() ? Found->get() : nullptr;
        if (!Mixer) {
            Mixers.push_back(std::make_unique<TAudioMixer>());
            // The mixer lives on the heap, so this pointer, and the one kept in each destination,
            // stays valid when the vector grows.
            Mixer = Mixers.back().get();
            Mixer->Name = Control.MixerName;
        }
        const QString DestName = DestinationName(Control.DestType);
        TAudioDestination *Destination = Mixer->Find(DestName);
        if (!Destination) {
            Mixer->Destinations.push_back(std::make_unique<TAudioDestination>());
            Destination = Mixer->Destinations.back().get();
            Destination->Name = DestName;
            Destination->DestType = Control.DestType;
            Destination->Mixer = Mixer;
        }
        auto Source = std::make_unique<TAudioSource>();
        Source->Name = Control.Name;
        // Mixer "Card", an output and the control "Front" give "Card\[Playback]\Front", the text
        // FindSourceByName compares with.
        Source->FullName = Mixer->Name + Separator + DestName + Separator + Control.Name;
        Source->ID = Control.ID;
        Source->SourceType = Control.SourceType;
        Source->AudioInterface = Control.Interface;
        Source->Destination = Destination;
        Destination->Sources.Add(std::move(Source));
    }
    // Prune comes first because it fills AllSources, the list StateRead walks; the other way round
    // no live value would be read.
    Prune();
    StateRead();
}

// Sorts destinations and sources, drops empty branches and rebuilds the flat list. "[Playback]"
// comes before "[Record]", while the mixers keep the order in which their first controls appeared.
// The lookups return the first match in this order.
void TSystemMixers::Prune()
{
    for (auto &Mixer : Mixers) {
        std::stable_sort(
            Mixer->Destinations.begin(), Mixer->Destinations.end(),
            [](const auto &Left, const auto &Right) { return Left->Name < Right->Name; });
        for (auto &Destination : Mixer->Destinations)
            Destination->Sources.Sort();
        std::erase_if(Mixer->Destinations,
                      [](const auto &Destination) { return Destination->Sources.Count() == 0; });
    }
    // Runs after the destinations are dropped, since that may leave a mixer with none.
    std::erase_if(Mixers, [](const auto &Mixer) { return Mixer->Destinations.empty(); });
    AllSources.Clear();
    for (const auto &Mixer : Mixers)
        for (const auto &Destination : Mixer->Destinations)
            for (TAudioSource *Source : Destination->Sources)
                AllSources.Add(Source);
}

TAudioSource *TSystemMixers::FindSourceByID(const QString &ID) const
{
    for (TAudioSource *Source : AllSources)
        if (Source->ID.compare(ID, Qt::CaseInsensitive) == 0)
            return Source;
    return nullptr;
}

TAudioSource *TSystemMixers::FindSourceByName(const QString &FullName) const
{
    for (TAudioSource *Source : AllSources)
        if (Source->FullName.compare(FullName, Qt::CaseInsensitive) == 0)
            return Source;
    return nullptr;
}

// The ID has priority. The full name is tried when the ID is blank or no present source has it, so
// a control whose ID changed can still be found by its path.
TAudioSource *TSystemMixers::FindSource(const QString &AID, const QString &AFullName) const
{
    TAudioSource *Result = nullptr;
    if (!TStringTypeHelper::Trim(AID).isEmpty())
        Result = FindSourceByID(AID);
    return Result ? Result : FindSourceByName(AFullName);
}

// The first pass wants the right type and a name containing one of Names; the second accepts the
// first source of the right type. Source order outranks the order of Names: with matching sources
// "Line" and "Mic", in that order, the names "mic", "line" return "Line".
TAudioSource *TSystemMixers::FindSourceByType(TAudioDestinationType DestType,
                                              TAudioSourceType SourceType,
                                              const QStringList &Names) const
{
    auto Matches = [&](const TAudioSource *Source) {
        return Source->Destination && Source->Destination->DestType == DestType &&
               Source->SourceType == SourceType;
    };
    for (TAudioSource *Source : AllSources)
        if (Matches(Source))
            for (const QString &Name : Names)
                if (Source->Name.contains(Name, Qt::CaseInsensitive))
                    return Source;
    for (TAudioSource *Source : AllSources)
        if (Matches(Source))
            return Source;
    return nullptr;
}

void TSystemMixers::StateRead()
{
    for (TAudioSource *Source : AllSources)
        Source->StateRead();
}

void TSystemMixers::StateWrite()
{
    for (TAudioSource *Source : AllSources)
        Source->StateWrite();
}

void TSystemMixers::SaveToFile(const QString &FileName, bool DoReadState)
{
    // Without this step the file receives the values stored last, which may differ from what the
    // controls are set to now.
    if (DoReadState)
        StateRead();
    AllSources.SaveToFile(FileName);
}

void TSystemMixers::LoadFromFile(const QString &FileName, bool DoWriteState)
{
    // A missing file changes nothing, and the live controls are not written even when DoWriteState
    // is set.
    if (!QFileInfo::exists(FileName))
        return;
    TAudioSources Stored;
    Stored.LoadFromFile(FileName);
    // Only the ID links a saved entry to a live source. Entries without a live source are ignored,
    // and sources without an entry keep their stored values, which StateWrite then sends out along
    // with the loaded ones.
    for (TAudioSource *Source : Stored)
        if (TAudioSource *Live = FindSourceByID(Source->ID))
            Live->AssignSettings(*Source);
    if (DoWriteState)
        StateWrite();
}

bool TSystemMixers::OpenSystemMixer(QString *Error)
{
    // Success means only that the process was started; it runs on independently and its outcome is
    // not awaited.
    if (QProcess::startDetached(QStringLiteral("pavucontrol"), {QStringLiteral("--tab=3")}))
        return true;
    if (Error)
        *Error = Hooks::GetVar(QStringLiteral("Error.VolumeControlMissing"));
    return false;
}
