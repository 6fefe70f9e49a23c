#pragma once
// Audio devices: one input or output the engine can address, and the sorted
// lists that always hold a "Default" entry and map a stored device back onto
// what the system has now, falling back to the default when it is gone.
#include "data/Class_BasicPropList.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QComboBox;

// The roles under which the common settings keep an output device.
enum class TMixerDeviceID
{
    midFirst,
    midSecond,
    midHeadphones,
    midOver,
    midRetransmit,
    midPersonal
};

class TMixerDevice : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TMixerDevice)

public:
    explicit TMixerDevice(const QString &APrefix = QString());

    QString ID;
    QString Name;
    // The BASS device number of BASS devices, else 0.
    qint32 Tag = 0;
    bool SystemDefault = false;

    // The name, with "Default" and the "[Playback]" / "[Record]" markers
    // in the interface language.
    QString GetCaption() const override;
    bool IsReal() const { return !ID.isEmpty(); }
    bool SameMixer(const TMixerDevice &Value) const;
    // ID and Name joined by "/", a "/" inside either written "\/".
    QString FullID() const;
    void SetFullID(const QString &Value);
    // Splits a full identifier at its first unescaped "/".
    static void SplitFullID(const QString &Value, QString &AID, QString &AName);

    using TBasicProp::Assign;
    using TBasicProp::Read;
    void Assign(const TBasicProp &Value) override;
    void Clear() override;
    bool Read(const QString &AParam, const QString &AValue) override;
    void Write(QStringList &AStrings, bool AddSection) override;

private:
    QString FPrefix;

    QString KeyName() const { return FPrefix + QStringLiteral("ID"); }
};

class TMixerDevices : public TBasicPropList<TMixerDevice>
{
    using Base = TBasicPropList<TMixerDevice>;

public:
    explicit TMixerDevices(bool AOwnsObjects = true);
    ~TMixerDevices() override { CloseRuns(); }

    QString ClassName() const override { return QStringLiteral("TMixerDevices"); }

    using Base::Add;
    // Sorted in, and entered into the three dictionaries.
    TMixerDevice *Add(TMixerDevice *Device, bool DoSort = true, int Index = -1) override;
    // Only on an empty list: the "Default" entry.
    void AddDefault();
    void Assign(const TBasicPropList<TMixerDevice> &List, bool Copy) override;
    void Clear() override;
    using Base::Remove;
    void Remove(TMixerDevice *Value) override;
    TMixerDevice *Extract(TMixerDevice *Value) override;
    void ExtractAll() override;

    TMixerDevice *FindDefault(bool NeedRealDevice, bool NonEmpty) const;
    TMixerDevice *FindDevice(const QString &AFullID, const QString &AID, const QString &AName,
                             bool NeedRealDevice, bool NonEmpty) const;
    TMixerDevice *FindDevice(const QString &SaveID, bool NeedRealDevice, bool NonEmpty) const;
    // Maps a device of any list (or kept by a back end) onto this list.
    TMixerDevice *FindDevice(const TMixerDevice *ADevice, bool NeedRealDevice, bool NonEmpty) const;
    int IndexOfDevice(const TMixerDevice *ADevice, bool NeedRealDevice) const;
    int IndexOfID(const QString &FullId, bool NeedRealDevice) const;
    bool HasReal() const;

    void FillStrings(QStringList &Lines) const;
    // Combo-box helpers (in the widget half of the unit).
    void FillCombo(QComboBox *ACombo, bool Append = false) const;
    // The selected device; no selection raises the list's index error.
    TMixerDevice *FromCombo(const QComboBox *Combo) const;
    void ToCombo(QComboBox *Combo, const QString &FullID) const;

private:
    // Point into the list; the first device entered under a key keeps it.
    QHash<QString, TMixerDevice *> FHashFullID;
    QHash<QString, TMixerDevice *> FHashID;
    QHash<QString, TMixerDevice *> FHashName;

    void AddHashDevice(TMixerDevice *Device);
    void ClearHash();
    void RebuildHash();
    static int Compare(TMixerDevice *Left, TMixerDevice *Right);
};

// The process-wide device lists of the DirectSound stand-in, filled from the
// sound server on first use. Without a server each holds only "Default".
TMixerDevices &DirectSoundPlayDevices();
TMixerDevices &DirectSoundCaptureDevices();
// Refills a list: the default entry, then the server's outputs (Capture
// false) or inputs, the server's default marked.
void FillDirectSoundDevices(TMixerDevices &List, bool Capture);
