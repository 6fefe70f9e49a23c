#pragma once
// The machine's volume controls as mixers (sound cards), their destinations
// ("[Playback]", "[Record]") and sources, each with a volume and a mute
// switch. The live controls come from the sound server; the model keeps
// their names, and their settings can be saved and put back.
#include "data/Class_BasicPropList.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

enum class TAudioDestinationType
{
    adtOutput,
    adtInput
};

enum class TAudioSourceType
{
    astUnknown,
    astDigital,
    astLine,
    astMicrophone,
    astSynthesizer,
    astCompactDisk,
    astTelephone,
    astAuxiliary,
    astAnalog,
    astRemote,
    astSpeakers,
    astHeadphones
};

// One live volume control; volume 0..100000.
class IAudioInterface
{
public:
    virtual ~IAudioInterface() = default;
    virtual bool GetMute() = 0;
    virtual qint32 GetVolume() = 0;
    virtual void SetMute(bool Value) = 0;
    virtual void SetVolume(qint32 Value) = 0;
};

class TAudioDestination;
class TAudioMixer;

class TAudioSource : public TBasicProp
{
    TALLYVOX_DATA_CLASS(TAudioSource)

public:
    static constexpr qint32 FullVolume = 100000;

    TAudioSource();

    bool FStoredMute = false;
    qint32 FStoredVolume = FullVolume;
    std::shared_ptr<IAudioInterface> AudioInterface;
    TAudioDestination *Destination = nullptr;
    // Mixer "\" destination "\" source name.
    QString FullName;
    // The sound server's name of the control; stable across restarts.
    QString ID;
    QString Name;
    TAudioSourceType SourceType = TAudioSourceType::astUnknown;

    // The live values; without a control, 0 and false.
    qint32 Volume() const;
    void SetVolume(qint32 Value);
    bool Mute() const;
    void SetMute(bool Value);

    using TBasicProp::Assign;
    using TBasicProp::Read;
    void Assign(const TBasicProp &Value) override;
    void AssignSettings(const TAudioSource &Value);
    void Clear() override;
    bool Read(const QString &AParam, const QString &AValue) override;
    void Write(QStringList &AStrings, bool AddSection) override;
    // Live values into the stored ones, and back.
    void StateRead();
    void StateWrite();
};

class TAudioSources : public TBasicPropList<TAudioSource>
{
    using Base = TBasicPropList<TAudioSource>;

public:
    explicit TAudioSources(bool AOwnsObjects = true);
    ~TAudioSources() override { CloseRuns(); }
    QString ClassName() const override { return QStringLiteral("TAudioSources"); }
    // By Name, then ID, exactly.
    void Sort() override;
};

class TAudioDestination
{
public:
    TAudioDestinationType DestType = TAudioDestinationType::adtOutput;
    QString Name;
    TAudioSources Sources;
    TAudioMixer *Mixer = nullptr;
};

class TAudioMixer
{
public:
    QString Name;
    std::vector<std::unique_ptr<TAudioDestination>> Destinations;

    // The first destination of that exact name, or none.
    TAudioDestination *Find(const QString &AName) const;
};

// What the model is built from: one control of the sound server.
struct TAudioControl
{
    QString MixerName;
    TAudioDestinationType DestType = TAudioDestinationType::adtOutput;
    QString Name;
    QString ID;
    TAudioSourceType SourceType = TAudioSourceType::astUnknown;
    std::shared_ptr<IAudioInterface> Interface;
};

class TSystemMixers
{
public:
    // Reads the controls the server offers now.
    using TControlReader = std::function<std::vector<TAudioControl>()>;

    explicit TSystemMixers(TControlReader AReader = TControlReader());
    // The source list points into the mixers: it goes first.
    ~TSystemMixers() { AllSources.Clear(); }
    TSystemMixers(const TSystemMixers &) = delete;
    TSystemMixers &operator=(const TSystemMixers &) = delete;

    static QString DestinationName(TAudioDestinationType Type);

    void Update();
    // Builds the model from controls (pruned and sorted), then reads their state.
    void Build(const std::vector<TAudioControl> &Controls);
    TAudioSource *FindSource(const QString &AID, const QString &AFullName) const;
    TAudioSource *FindSourceByID(const QString &ID) const;
    TAudioSource *FindSourceByName(const QString &FullName) const;
    TAudioSource *FindSourceByType(TAudioDestinationType DestType, TAudioSourceType SourceType,
                                   const QStringList &Names) const;
    bool Ready() const { return !Mixers.empty(); }
    void StateRead();
    void StateWrite();
    void SaveToFile(const QString &FileName, bool DoReadState);
    void LoadFromFile(const QString &FileName, bool DoWriteState);
    // The sound server's volume control on its output devices page; false
    // with Error set when it cannot be started.
    static bool OpenSystemMixer(QString *Error = nullptr);

    TAudioSources AllSources{false};
    std::vector<std::unique_ptr<TAudioMixer>> Mixers;

private:
    TControlReader FReader;

    void Prune();
};
