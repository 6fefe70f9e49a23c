#pragma once
// What the sound server offers: its outputs (sinks) or its inputs (sources,
// the monitors of the outputs among them) with the server's default.
#include <QString>

#include <vector>

struct TPulseDevice
{
    // The server's name of the sink or source: stable across restarts.
    QString Name;
    QString Description;
};

struct TPulseDeviceList
{
    // False when no server answered within the time-out.
    bool Connected = false;
    QString DefaultName;
    std::vector<TPulseDevice> Devices;
};

enum class TPulseDeviceKind
{
    pdkSink,
    pdkSource
};

// Asks the server the environment names (PULSE_SERVER, else the user's
// runtime folder); never starts one. Nothing raises: a missing or silent
// server gives an empty, unconnected answer after at most TimeoutMs.
TPulseDeviceList PulseListDevices(TPulseDeviceKind Kind, int TimeoutMs = 3000);
