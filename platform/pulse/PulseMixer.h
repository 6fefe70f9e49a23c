#pragma once
// The volume controls of the sound server: its outputs and inputs with the
// card they belong to, and the loopbacks that play an input into an output.
#include <QString>

#include <vector>

enum class TPulseControlKind
{
    pckSink,
    pckSource,
    // A loopback's stream into a sink.
    pckLoopback
};

struct TPulseControl
{
    TPulseControlKind Kind = TPulseControlKind::pckSink;
    // Sink or source name; for a loopback the sink input's index.
    QString Name;
    quint32 Index = 0;
    QString Description;
    // The card's description; empty for a sink or source without a card.
    QString CardDescription;
    // The "device.form_factor" property.
    QString FormFactor;
    // Loopbacks: the sink played into and the source played from.
    QString SinkName;
    QString SinkDescription;
    QString LoopSourceName;
    QString LoopSourceDescription;
    int Channels = 2;
};

// False when no server answered within TimeoutMs.
bool PulseReadControls(std::vector<TPulseControl> &Controls, int TimeoutMs = 3000);
// Volume as a share of full volume (1.0 = 100 %), averaged over channels.
bool PulseGetVolume(const TPulseControl &Control, double &Volume, bool &Mute, int TimeoutMs = 3000);
bool PulseSetVolume(const TPulseControl &Control, double Volume, int TimeoutMs = 3000);
bool PulseSetMute(const TPulseControl &Control, bool Mute, int TimeoutMs = 3000);
