#include "platform/pulse/PulseDevices.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace {

// The state the server's callbacks fill; they run on the main loop's thread
// with its lock held, and so does every access from the asking thread.
struct TQuery
{
    pa_threaded_mainloop *Loop = nullptr;
    bool TimedOut = false;
    bool ServerDone = false;
    bool ListDone = false;
    TPulseDeviceKind Kind = TPulseDeviceKind::pdkSink;
    TPulseDeviceList Result;
};

QString Text(const char *Value)
{
    return Value ? QString::fromUtf8(Value) : QString();
}

void OnContextState(pa_context *, void *User)
{
    pa_threaded_mainloop_signal(static_cast<TQuery *>(User)->Loop, 0);
}

void OnTimeOut(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *User)
{
    auto *Query = static_cast<TQuery *>(User);
    Query->TimedOut = true;
    pa_threaded_mainloop_signal(Query->Loop, 0);
}

void OnServerInfo(pa_context *, const pa_server_info *Info, void *User)
{
    auto *Query = static_cast<TQuery *>(User);
    if (Info)
        Query->Result.DefaultName =
            Text(Query->Kind == TPulseDeviceKind::pdkSink ? Info->default_sink_name
                                                          : Info->default_source_name);
    Query->ServerDone = true;
    pa_threaded_mainloop_signal(Query->Loop, 0);
}

void AddDevice(TQuery *Query, int Eol, const char *Name, const char *Description)
{
    if (Eol != 0) {
        Query->ListDone = true;
        pa_threaded_mainloop_signal(Query->Loop, 0);
        return;
    }
    Query->Result.Devices.push_back({Text(Name), Text(Description)});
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

bool ContextSettled(pa_context *Context)
{
    const pa_context_state_t State = pa_context_get_state(Context);
    return State == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(State);
}

// Waits (lock held) until Done answers true or the time-out struck.
template <class Done> bool WaitFor(TQuery &Query, Done &&IsDone)
{
    while (!IsDone() && !Query.TimedOut)
        pa_threaded_mainloop_wait(Query.Loop);
    return IsDone();
}

// Runs one operation to its end; false on time-out or failure.
bool RunOperation(TQuery &Query, pa_operation *Operation, bool &Flag)
{
    if (!Operation)
        return false;
    const bool Done = WaitFor(Query, [&] { return Flag; });
    if (!Done)
        pa_operation_cancel(Operation);
    pa_operation_unref(Operation);
    return Done;
}

void Ask(TQuery &Query, pa_context *Context)
{
    if (!WaitFor(Query, [&] { return ContextSettled(Context); }) ||
        pa_context_get_state(Context) != PA_CONTEXT_READY)
        return;
    if (!RunOperation(Query, pa_context_get_server_info(Context, OnServerInfo, &Query),
                      Query.ServerDone))
        return;
    pa_operation *List = Query.Kind == TPulseDeviceKind::pdkSink
                             ? pa_context_get_sink_info_list(Context, OnSinkInfo, &Query)
                             : pa_context_get_source_info_list(Context, OnSourceInfo, &Query);
    Query.Result.Connected = RunOperation(Query, List, Query.ListDone);
}

} // namespace

TPulseDeviceList PulseListDevices(TPulseDeviceKind Kind, int TimeoutMs)
{
    TQuery Query;
    Query.Kind = Kind;
    Query.Loop = pa_threaded_mainloop_new();
    if (!Query.Loop)
        return {};
    pa_mainloop_api *Api = pa_threaded_mainloop_get_api(Query.Loop);
    pa_context *Context = pa_context_new(Api, "Tallyvox Pro");
    if (!Context) {
        pa_threaded_mainloop_free(Query.Loop);
        return {};
    }
    pa_context_set_state_callback(Context, OnContextState, &Query);
    if (pa_context_connect(Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
        pa_threaded_mainloop_start(Query.Loop) >= 0) {
        pa_threaded_mainloop_lock(Query.Loop);
        timeval Deadline{};
        pa_timeval_add(pa_gettimeofday(&Deadline),
                       static_cast<pa_usec_t>(std::max(TimeoutMs, 0)) * PA_USEC_PER_MSEC);
        pa_time_event *Timer = Api->time_new(Api, &Deadline, OnTimeOut, &Query);
        Ask(Query, Context);
        if (Timer)
            Api->time_free(Timer);
        pa_context_set_state_callback(Context, nullptr, nullptr);
        pa_context_disconnect(Context);
        pa_threaded_mainloop_unlock(Query.Loop);
        pa_threaded_mainloop_stop(Query.Loop);
    }
    pa_context_unref(Context);
    pa_threaded_mainloop_free(Query.Loop);
    if (!Query.Result.Connected)
        return {};
    return Query.Result;
}
