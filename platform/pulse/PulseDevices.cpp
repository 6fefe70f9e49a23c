/*
 * Asks the sound server for its default device, then for its list of sinks or sources, over one
 * short connection. Each request is started and waited for in turn, while callbacks fill a query
 * object on the asking function's stack. Both steps share the connection's deadline, and a failure
 * in either gives an empty answer.
 */
#include "platform/pulse/PulseDevices.h"

#include "platform/pulse/PulseConnection.h"

namespace {

// What the server's callbacks fill; they run on the main loop's thread with
// its lock held, as does every access from the asking thread.
struct TQuery
{
    TPulseConnection &Connection;
    TPulseDeviceKind Kind;
    TPulseDeviceList Result;
};

void OnServerInfo(pa_context *, const pa_server_info *Info, void *User)
{
    auto *Query = static_cast<TQuery *>(User);
    // No Info means the request failed; the default name then stays empty and the listing goes on.
    if (Info)
        Query->Result.DefaultName =
            PulseText(Query->Kind == TPulseDeviceKind::pdkSink ? Info->default_sink_name
                                                               : Info->default_source_name);
    // A server without defaults still lists its devices.
    Query->Connection.Finish(true);
}

void AddDevice(TQuery *Query, int Eol, const char *Name, const char *Description)
{
    // The closing call carries no device, so nothing is added for it.
    if (!Query->Connection.ListEnd(Eol))
        Query->Result.Devices.push_back({PulseText(Name), PulseText(Description)});
}

void OnSinkInfo(pa_context *, const pa_sink_info *Info, int Eol, void *User)
{
    AddDevice(static_cast<TQuery *>(User), Eol, Info ? Info->name : nullptr,
              Info ? Info->description : nullptr);
}

void OnSourceInfo(pa_context *, const pa_source_info *Info, int Eol, void *User)
{
    AddDevice(static_cast<TQuery *>(User), Eol, Info ? Info->name : nullptr,
              Info ? Info->description : nullptr);
}

} // namespace

TPulseDeviceList PulseListDevices(TPulseDeviceKind Kind, int TimeoutMs)
{
    TPulseConnection Connection(TimeoutMs);
    TQuery Query{Connection, Kind, {}};
    pa_context *Context = Connection.Context();
    // The order matters: no request is made on a context that is missing or not ready.
    if (!Connection.Ready() ||
        !Connection.Run(pa_context_get_server_info(Context, OnServerInfo, &Query)))
        return {};
    pa_operation *List = Kind == TPulseDeviceKind::pdkSink
                             ? pa_context_get_sink_info_list(Context, OnSinkInfo, &Query)
                             : pa_context_get_source_info_list(Context, OnSourceInfo, &Query);
    if (!Connection.Run(List))
        return {};
    // Set last, so a list cut short is never passed off as an answer.
    Query.Result.Connected = true;
    return Query.Result;
}
