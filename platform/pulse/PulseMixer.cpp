/*
 * Reads and changes volume and mute through short exchanges with the PulseAudio server. The public
 * functions each build their own TSession, send requests over its connection and wait for them, so
 * no state outlives a call. The callbacks file the answers in the session they get as user
 * pointer. PulseReadControls gathers whole lists and joins them by server index afterwards; the
 * get and set functions address one sink or source by name, or one loopback by its sink input
 * index.
 */
#include "platform/pulse/PulseMixer.h"

#include "platform/pulse/PulseConnection.h"

#include <QHash>

#include <algorithm>

namespace {

// Tests the list first because pa_proplist_gets needs a real one; without a list the property
// reads as an empty string.
QString Property(pa_proplist *List, const char *Key)
{
    return List ? PulseText(pa_proplist_gets(List, Key)) : QString();
}

// Serves sinks and sources alike. OnSink and OnSource fill it by position, so a new field order
// must be matched there; Name and Description share a type and would swap without a compiler
// error.
struct TDevice
{
    QString Name;
    QString Description;
    // Matches no key in the card map, so a device without a card ends up with an empty card
    // description.
    quint32 Card = PA_INVALID_INDEX;
    QString FormFactor;
    int Channels = 2;
};

// Device is a sink index for a sink input and a source index for a source output. The fields are
// filled by position, and as the first three share a type, a swap would still compile.
struct TStream
{
    quint32 Index = 0;
    quint32 Device = 0;
    quint32 Module = PA_INVALID_INDEX;
    int Channels = 2;
};

// What one exchange with the server gathers; the callbacks run with the
// main loop's lock held, as does every access from the asking thread.
struct TSession
{
    TPulseConnection Connection;
    QHash<quint32, TDevice> Sinks, Sources;
    QHash<quint32, QString> Cards, Modules;
    std::vector<TStream> SinkInputs, SourceOutputs;
    // Volume and Mute hold what the latest callback stored, so they mean something after a request
    // for a single control, not after a list.
    pa_cvolume Volume{};
    bool Mute = false;

    explicit TSession(int TimeoutMs) : Connection(TimeoutMs) {}
    bool Ready() const { return Connection.Ready(); }
    pa_context *Context() const { return Connection.Context(); }
    bool Run(pa_operation *Operation) { return Connection.Run(Operation); }
    // Ends a list operation at its end-of-list call.
    bool ListEnd(int Eol) { return Connection.ListEnd(Eol); }
};

// Serves both the list request and the request by name. Entries come one per call and a last call
// without an entry ends the operation, so ListEnd is asked before Info is read.
void OnSink(pa_context *, const pa_sink_info *Info, int Eol, void *User)
{
    auto *Session = static_cast<TSession *>(User);
    if (Session->ListEnd(Eol) || !Info)
        return;
    Session->Sinks.insert(Info->index, {PulseText(Info->name), PulseText(Info->description),
                                        Info->card, Property(Info->proplist, "device.form_factor"),
                                        Info->channel_map.channels});
    Session->Volume = Info->volume;
    Session->Mute = Info->mute != 0;
}

void OnSource(pa_context *, const pa_source_info *Info, int Eol, void *User)
{
    auto *Session = static_cast<TSession *>(User);
    if (Session->ListEnd(Eol) || !Info)
        return;
    Session->Sources.insert(
        Info->index, {PulseText(Info->name), PulseText(Info->description), Info->card,
                      Property(Info->proplist, "device.form_factor"), Info->channel_map.channels});
    Session->Volume = Info->volume;
    Session->Mute = Info->mute != 0;
}

void OnCard(pa_context *, const pa_card_info *Info, int Eol, void *User)
{
    auto *Session = static_cast<TSession *>(User);
    if (Session->ListEnd(Eol) || !Info)
        return;
    // A card without a description is shown under its name.
    const QString Description = Property(Info->proplist, PA_PROP_DEVICE_DESCRIPTION);
    Session->Cards.insert(Info->index, Description.isEmpty() ? PulseText(Info->name) : Description);
}

void OnModule(pa_context *, const pa_module_info *Info, int Eol, void *User)
{
    auto *Session = static_cast<TSession *>(User);
    if (Session->ListEnd(Eol) || !Info)
        return;
    Session->Modules.insert(Info->index, PulseText(Info->name));
}

void OnSinkInput(pa_context *, const pa_sink_input_info *Info, int Eol, void *User)
{
    auto *Session = static_cast<TSession *>(User);
    if (Session->ListEnd(Eol) || !Info)
        return;
    Session->SinkInputs.push_back(
        {Info->index, Info->sink, Info->owner_module, Info->channel_map.channels});
    Session->Volume = Info->volume;
    Session->Mute = Info->mute != 0;
}

// Stores no volume or mute, as source outputs serve just to find the recording end of a loopback.
void OnSourceOutput(pa_context *, const pa_source_output_info *Info, int Eol, void *User)
{
    auto *Session = static_cast<TSession *>(User);
    if (Session->ListEnd(Eol) || !Info)
        return;
    Session->SourceOutputs.push_back(
        {Info->index, Info->source, Info->owner_module, Info->channel_map.channels});
}

// Leaves Index at 0, since sinks and sources are later addressed by Name.
TPulseControl DeviceControl(TPulseControlKind Kind, const TDevice &Device,
                            const QHash<quint32, QString> &Cards)
{
    TPulseControl Control;
    Control.Kind = Kind;
    Control.Name = Device.Name;
    Control.Description = Device.Description;
    Control.CardDescription = Cards.value(Device.Card);
    Control.FormFactor = Device.FormFactor;
    Control.Channels = Device.Channels;
    return Control;
}

// Joins the two ends of a loopback by the module that owns both. If module 7 is a loopback owning
// sink input 12 on sink 1 and source output 5 on source 3, the result is one control with Index
// 12, Name "12", and the texts of sink 1 and source 3.
void AddLoopbacks(const TSession &Session, std::vector<TPulseControl> &Controls)
{
    for (const TStream &Input : Session.SinkInputs) {
        // An unknown module index yields an empty name, so streams that no loopback module owns
        // are passed over.
        if (Session.Modules.value(Input.Module) != QStringLiteral("module-loopback"))
            continue;
        const auto Output =
            std::find_if(Session.SourceOutputs.begin(), Session.SourceOutputs.end(),
                         [&](const TStream &Stream) { return Stream.Module == Input.Module; });
        // The lists come from separate requests, so one end may be missing from them; such a
        // loopback is left out.
        if (Output == Session.SourceOutputs.end() || !Session.Sinks.contains(Input.Device))
            continue;
        const TDevice Sink = Session.Sinks.value(Input.Device);
        // An unknown source index gives an empty TDevice here, so the loopback stays in the list
        // with empty source texts.
        const TDevice Source = Session.Sources.value(Output->Device);
        TPulseControl Control;
        Control.Kind = TPulseControlKind::pckLoopback;
        Control.Index = Input.Index;
        Control.Name = QString::number(Input.Index);
        Control.Description = Source.Description;
        Control.CardDescription = Session.Cards.value(Sink.Card);
        Control.SinkName = Sink.Name;
        Control.SinkDescription = Sink.Description;
        Control.LoopSourceName = Source.Name;
        Control.LoopSourceDescription = Source.Description;
        Control.Channels = Input.Channels;
        Controls.push_back(Control);
    }
}

// Starts the request for one control and returns the operation unfinished; the answer reaches
// Session while the caller runs it.
pa_operation *AskOne(TSession &Session, const TPulseControl &Control)
{
    const QByteArray Name = Control.Name.toUtf8();
    switch (Control.Kind) {
    case TPulseControlKind::pckSink:
        return pa_context_get_sink_info_by_name(Session.Context(), Name.constData(), OnSink,
                                                &Session);
    case TPulseControlKind::pckSource:
        return pa_context_get_source_info_by_name(Session.Context(), Name.constData(), OnSource,
                                                  &Session);
    case TPulseControlKind::pckLoopback:
        break;
    }
    return pa_context_get_sink_input_info(Session.Context(), Control.Index, OnSinkInput, &Session);
}

} // namespace

// Fills Controls with sinks, then sources, then loopbacks. Nothing is added before the last list
// has arrived, so a failure leaves Controls empty rather than half filled.
bool PulseReadControls(std::vector<TPulseControl> &Controls, int TimeoutMs)
{
    Controls.clear();
    TSession Session(TimeoutMs);
    pa_context *C = Session.Context();
    // The requests run one after another, and the first failure skips the rest. Ready comes first
    // because the context is of use only once the connection stands.
    if (!Session.Ready() || !Session.Run(pa_context_get_card_info_list(C, OnCard, &Session)) ||
        !Session.Run(pa_context_get_sink_info_list(C, OnSink, &Session)) ||
        !Session.Run(pa_context_get_source_info_list(C, OnSource, &Session)) ||
        !Session.Run(pa_context_get_module_info_list(C, OnModule, &Session)) ||
        !Session.Run(pa_context_get_sink_input_info_list(C, OnSinkInput, &Session)) ||
        !Session.Run(pa_context_get_source_output_info_list(C, OnSourceOutput, &Session)))
        return false;
    // QHash has no fixed order, so callers cannot rely on the order of sinks or sources.
    for (const TDevice &Sink : Session.Sinks)
        Controls.push_back(DeviceControl(TPulseControlKind::pckSink, Sink, Session.Cards));
    for (const TDevice &Source : Session.Sources)
        Controls.push_back(DeviceControl(TPulseControlKind::pckSource, Source, Session.Cards));
    AddLoopbacks(Session, Controls);
    return true;
}

// Volume and Mute keep their old values on failure.
bool PulseGetVolume(const TPulseControl &Control, double &Volume, bool &Mute, int TimeoutMs)
{
    TSession Session(TimeoutMs);
    if (!Session.Ready() || !Session.Run(AskOne(Session, Control)))
        return false;
    const pa_volume_t Average = pa_cvolume_avg(&Session.Volume);
    // The two kinds use different scales. A raw level of 32768, half of PA_VOLUME_NORM, reads as
    // 0.5 for a sink or source, but as 0.125 for a loopback, whose linear factor is the cube of
    // that share. PulseSetVolume must stay the inverse of this.
    Volume = Control.Kind == TPulseControlKind::pckLoopback
                 ? pa_sw_volume_to_linear(Average)
                 : double(Average) / double(PA_VOLUME_NORM);
    Mute = Session.Mute;
    return true;
}

bool PulseSetVolume(const TPulseControl &Control, double Volume, int TimeoutMs)
{
    TSession Session(TimeoutMs);
    if (!Session.Ready())
        return false;
    // A negative share becomes silence; pa_volume_t is unsigned and could not hold it.
    const double Share = std::max(Volume, 0.0);
    // Adding 0.5 rounds to the nearest step: 0.5 gives 32768.5, cut to 32768. For a loopback,
    // 0.125 gives the same raw level.
    const pa_volume_t Raw = Control.Kind == TPulseControlKind::pckLoopback
                                ? pa_sw_volume_from_linear(Share)
                                : pa_volume_t(Share * PA_VOLUME_NORM + 0.5);
    pa_cvolume Levels{};
    // Every channel gets the same level, so a balance set elsewhere is levelled out. The channel
    // count is held within what pa_cvolume_set accepts.
    pa_cvolume_set(&Levels, unsigned(std::clamp(Control.Channels, 1, int(PA_CHANNELS_MAX))),
                   std::min<pa_volume_t>(Raw, PA_VOLUME_MAX));
    const QByteArray Name = Control.Name.toUtf8();
    pa_context *C = Session.Context();
    switch (Control.Kind) {
    case TPulseControlKind::pckSink:
        // OnSuccess gets the connection as its user pointer, unlike the list callbacks, which get
        // the session.
        return Session.Run(pa_context_set_sink_volume_by_name(
            C, Name.constData(), &Levels, TPulseConnection::OnSuccess, &Session.Connection));
    case TPulseControlKind::pckSource:
        return Session.Run(pa_context_set_source_volume_by_name(
            C, Name.constData(), &Levels, TPulseConnection::OnSuccess, &Session.Connection));
    case TPulseControlKind::pckLoopback:
        break;
    }
    return Session.Run(pa_context_set_sink_input_volume(
        C, Control.Index, &Levels, TPulseConnection::OnSuccess, &Session.Connection));
}

// Sets the given state rather than toggling it, so repeating a call changes nothing.
bool PulseSetMute(const TPulseControl &Control, bool Mute, int TimeoutMs)
{
    TSession Session(TimeoutMs);
    if (!Session.Ready())
        return false;
    const QByteArray Name = Control.Name.toUtf8();
    pa_context *C = Session.Context();
    switch (Control.Kind) {
    case TPulseControlKind::pckSink:
        return Session.Run(pa_context_set_sink_mute_by_name(
            C, Name.constData(), Mute, TPulseConnection::OnSuccess, &Session.Connection));
    case TPulseControlKind::pckSource:
        return Session.Run(pa_context_set_source_mute_by_name(
            C, Name.constData(), Mute, TPulseConnection::OnSuccess, &Session.Connection));
    case TPulseControlKind::pckLoopback:
        break;
    }
    return Session.Run(pa_context_set_sink_input_mute(
        C, Control.Index, Mute, TPulseConnection::OnSuccess, &Session.Connection));
}
