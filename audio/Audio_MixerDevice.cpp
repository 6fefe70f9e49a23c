/*
 * Keeps audio devices as ID and name pairs, writes them as one escaped text and finds them again
 * in sorted lists. Each list is indexed by full identifier, ID and name; the methods that change
 * its contents update these dictionaries as well, since they hold plain pointers to the devices.
 * The FindDevice overloads lead to one search that goes from the most exact key to the loosest and
 * then to the default device. The play and capture lists are filled from PulseAudio when first
 * asked for.
 */
#include "audio/Audio_MixerDevice.h"

#include "core/Hooks.h"
#include "platform/pulse/PulseDevices.h"

namespace {

const QString DefaultName = QStringLiteral("Default");
const QString Escaped = QStringLiteral("\\/");
const QString Slash = QStringLiteral("/");

// Keeps a "/" inside a value apart from the joining one: ID "hw/0" and name "Mic" become
// "hw\/0/Mic".
QString Escape(const QString &Value)
{
    return QString(Value).replace(Slash, Escaped);
}

QString Unescape(const QString &Value)
{
    return QString(Value).replace(Escaped, Slash);
}

void ReplaceFirst(QString &Text, const QString &Marker, const QString &Key)
{
    const qsizetype At = Text.indexOf(Marker);
    if (At >= 0)
        Text.replace(At, Marker.size(), Hooks::GetVar(Key));
}

} // namespace

// --- TMixerDevice ---------------------------------------------------------------

TMixerDevice::TMixerDevice(const QString &APrefix) : FPrefix(APrefix)
{
    Clear();
}

QString TMixerDevice::GetCaption() const
{
    QString Result = Name == DefaultName ? Hooks::GetVar(QStringLiteral("Device.Default")) : Name;
    ReplaceFirst(Result, QStringLiteral("[Playback]"), QStringLiteral("Playback"));
    ReplaceFirst(Result, QStringLiteral("[Record]"), QStringLiteral("Record"));
    return Result;
}

bool TMixerDevice::SameMixer(const TMixerDevice &Value) const
{
    return ID == Value.ID && Name == Value.Name;
}

QString TMixerDevice::FullID() const
{
    return Escape(ID) + Slash + Escape(Name);
}

void TMixerDevice::SetFullID(const QString &Value)
{
    SplitFullID(Value, ID, Name);
}

// In "hw\/0/Mic" the slash at index 3 follows a backslash and is passed over, the one at index 5
// cuts, giving "hw/0" and "Mic". Text without a cutting slash becomes the ID as it stands, with an
// empty name.
void TMixerDevice::SplitFullID(const QString &Value, QString &AID, QString &AName)
{
    for (qsizetype I = 0; I < Value.size(); ++I) {
        if (Value.at(I) == u'/' && (I == 0 || Value.at(I - 1) != u'\\')) {
            AID = Unescape(Value.left(I));
            AName = Unescape(Value.mid(I + 1));
            return;
        }
    }
    AID = Value;
    AName.clear();
}

void TMixerDevice::Assign(const TBasicProp &Value)
{
    TBasicProp::Assign(Value);
    // Any other type passes on just the base part. FPrefix is not copied, so the target goes on
    // reading and writing under its own key.
    if (const auto *Device = dynamic_cast<const TMixerDevice *>(&Value)) {
        ID = Device->ID;
        Name = Device->Name;
        Tag = Device->Tag;
        SystemDefault = Device->SystemDefault;
    }
}

void TMixerDevice::Clear()
{
    TBasicProp::Clear();
    ID.clear();
    Name.clear();
    Tag = 0;
}

bool TMixerDevice::Read(const QString &AParam, const QString &AValue)
{
    if (TBasicProp::Read(AParam, AValue))
        return true;
    // The key is the owner's prefix plus "ID", so two devices with different prefixes can share
    // one set of parameters.
    if (!TStringTypeHelper::SameText(AParam, KeyName()))
        return false;
    SetFullID(AValue);
    return true;
}

void TMixerDevice::Write(QStringList &AStrings, bool AddSection)
{
    TBasicProp::Write(AStrings, AddSection);
    TStringTypeHelper::WriteParam(FullID(), AStrings, KeyName(), QString());
}

// --- TMixerDevices --------------------------------------------------------------

TMixerDevices::TMixerDevices(bool AOwnsObjects) : Base(AOwnsObjects)
{
    SetOnCompare(&TMixerDevices::Compare);
}

// Default devices come first, then names regardless of case; the ID settles equal names.
int TMixerDevices::Compare(TMixerDevice *Left, TMixerDevice *Right)
{
    if (Left->SystemDefault != Right->SystemDefault)
        return Left->SystemDefault ? -1 : 1;
    const int ByName = QString::compare(Left->Name, Right->Name, Qt::CaseInsensitive);
    return ByName != 0 ? ByName : QString::compare(Left->ID, Right->ID, Qt::CaseInsensitive);
}

TMixerDevice *TMixerDevices::Add(TMixerDevice *Device, bool DoSort, int Index)
{
    Base::Add(Device, DoSort, Index);
    if (Device)
        AddHashDevice(Device);
    return Device;
}

void TMixerDevices::AddDefault()
{
    if (!IsEmpty())
        return;
    auto Device = std::make_unique<TMixerDevice>();
    Device->Name = DefaultName;
    Device->SystemDefault = true;
    Add(std::move(Device), true, -1);
}

void TMixerDevices::Assign(const TBasicPropList<TMixerDevice> &List, bool Copy)
{
    Base::Assign(List, Copy);
    RebuildHash();
}

void TMixerDevices::Clear()
{
    Base::Clear();
    ClearHash();
}

// The dictionaries are built anew instead of losing three keys, because another device with the
// same name or ID may have been hidden behind the removed one and must now be found. After a
// rebuild the first device in list order holds a shared key.
void TMixerDevices::Remove(TMixerDevice *Value)
{
    Base::Remove(Value);
    RebuildHash();
}

TMixerDevice *TMixerDevices::Extract(TMixerDevice *Value)
{
    TMixerDevice *Result = Base::Extract(Value);
    RebuildHash();
    return Result;
}

void TMixerDevices::ExtractAll()
{
    Base::ExtractAll();
    ClearHash();
}

// Keys are taken from the device as it is now; changing its ID or Name later leaves it under the
// old ones until a rebuild. ID and name are entered in lower case and must be looked up that way,
// while the full identifier keeps its case.
void TMixerDevices::AddHashDevice(TMixerDevice *Device)
{
    auto Enter = [Device](QHash<QString, TMixerDevice *> &Hash, const QString &Key) {
        if (!Hash.contains(Key))
            Hash.insert(Key, Device);
    };
    Enter(FHashFullID, Device->FullID());
    Enter(FHashID, Device->ID.toLower());
    Enter(FHashName, Device->Name.toLower());
}

void TMixerDevices::ClearHash()
{
    FHashFullID.clear();
    FHashID.clear();
    FHashName.clear();
}

void TMixerDevices::RebuildHash()
{
    ClearHash();
    for (TMixerDevice *Device : *this)
        AddHashDevice(Device);
}

// The "Default" entry has no ID and so is not real; with NeedRealDevice the search passes over it
// to a marked device of the server. NonEmpty settles for the first item, real or not.
TMixerDevice *TMixerDevices::FindDefault(bool NeedRealDevice, bool NonEmpty) const
{
    for (TMixerDevice *Device : *this)
        if (Device->SystemDefault && (!NeedRealDevice || Device->IsReal()))
            return Device;
    return NonEmpty && !IsEmpty() ? Items(0) : nullptr;
}

// A saved "sink1/Speakers" whose device is now described as "Headset" misses by full identifier
// but is found by the ID "sink1".
TMixerDevice *TMixerDevices::FindDevice(const QString &AFullID, const QString &AID,
                                        const QString &AName, bool NeedRealDevice,
                                        bool NonEmpty) const
{
    TMixerDevice *Result = nullptr;
    if (!AFullID.isEmpty())
        Result = FHashFullID.value(AFullID);
    if (!Result && !AID.isEmpty())
        Result = FHashID.value(AID.toLower());
    if (!Result && !AName.isEmpty())
        Result = FHashName.value(AName.toLower());
    // A match without an ID counts as a miss when a real device is needed.
    if (!Result || (NeedRealDevice && !Result->IsReal()))
        Result = FindDefault(NeedRealDevice, false);
    // The last resort gives up the demand for a real device, so with NonEmpty the result is null
    // just for an empty list.
    if (!Result && NonEmpty)
        Result = FindDefault(false, true);
    return Result;
}

TMixerDevice *TMixerDevices::FindDevice(const QString &SaveID, bool NeedRealDevice,
                                        bool NonEmpty) const
{
    QString AID;
    QString AName;
    TMixerDevice::SplitFullID(SaveID, AID, AName);
    return FindDevice(SaveID, AID, AName, NeedRealDevice, NonEmpty);
}

TMixerDevice *TMixerDevices::FindDevice(const TMixerDevice *ADevice, bool NeedRealDevice,
                                        bool NonEmpty) const
{
    if (!ADevice)
        return FindDevice(QString(), QString(), QString(), NeedRealDevice, NonEmpty);
    // A device of this list answers for itself; a search by key could return another one entered
    // earlier under the same ID or name.
    const int Own = IndexOf(ADevice);
    if (Own >= 0 && (ADevice->IsReal() || !NeedRealDevice))
        return Items(Own);
    return FindDevice(ADevice->FullID(), ADevice->ID, ADevice->Name, NeedRealDevice, NonEmpty);
}

// An unknown device yields the index of the default one, so -1 means that no suitable default
// exists either.
int TMixerDevices::IndexOfDevice(const TMixerDevice *ADevice, bool NeedRealDevice) const
{
    const TMixerDevice *Found = FindDevice(ADevice, NeedRealDevice, false);
    return Found ? IndexOf(Found) : -1;
}

int TMixerDevices::IndexOfID(const QString &FullId, bool NeedRealDevice) const
{
    const TMixerDevice *Found = FindDevice(FullId, NeedRealDevice, false);
    return Found ? IndexOf(Found) : -1;
}

bool TMixerDevices::HasReal() const
{
    for (TMixerDevice *Device : *this)
        if (Device->IsReal())
            return true;
    return false;
}

// One line per device in list order, so a line's index is also the device's index.
void TMixerDevices::FillStrings(QStringList &Lines) const
{
    for (TMixerDevice *Device : *this)
        Lines << Device->GetCaption();
}

// --- the sound server's lists ---------------------------------------------------

void FillDirectSoundDevices(TMixerDevices &List, bool Capture)
{
    // The list has to be emptied first, as AddDefault does nothing on a filled one.
    List.Clear();
    List.AddDefault();
    const TPulseDeviceList Found =
        PulseListDevices(Capture ? TPulseDeviceKind::pdkSource : TPulseDeviceKind::pdkSink);
    for (const TPulseDevice &Entry : Found.Devices) {
        // A nameless entry would get an empty ID and pass for a device that is not real.
        if (Entry.Name.isEmpty())
            continue;
        auto Device = std::make_unique<TMixerDevice>();
        Device->ID = Entry.Name;
        Device->Name = Entry.Description.isEmpty() ? Entry.Name : Entry.Description;
        // The "Default" entry is marked too, so the name decides which of the two stands first.
        Device->SystemDefault = Entry.Name == Found.DefaultName;
        List.Add(std::move(Device), true, -1);
    }
}

namespace {

// Each direction is filled once, on its own first call. Later calls return the same object without
// asking the server again.
TMixerDevices &FilledList(bool Capture)
{
    auto Make = [Capture] {
        auto List = std::make_unique<TMixerDevices>(true);
        FillDirectSoundDevices(*List, Capture);
        return List;
    };
    if (Capture) {
        static const std::unique_ptr<TMixerDevices> CaptureList = Make();
        return *CaptureList;
    }
    static const std::unique_ptr<TMixerDevices> PlayList = Make();
    return *PlayList;
}

} // namespace

TMixerDevices &DirectSoundPlayDevices()
{
    return FilledList(false);
}

TMixerDevices &DirectSoundCaptureDevices()
{
    return FilledList(true);
}
