#pragma once
// One connection to the sound server for a short exchange: connect, run
// operations one after another, disconnect. Every wait ends at a single
// deadline set at the start, so a silent server never hangs the caller.
#include <QString>

#include <pulse/pulseaudio.h>

class TPulseConnection
{
public:
    // Connects to the server the environment names (PULSE_SERVER, else the
    // user's runtime folder); never starts one. Returns with the main loop's
    // lock held once connected, refused or timed out.
    explicit TPulseConnection(int TimeoutMs);
    ~TPulseConnection();
    TPulseConnection(const TPulseConnection &) = delete;
    TPulseConnection &operator=(const TPulseConnection &) = delete;

    bool Ready() const;
    pa_context *Context() const { return FContext; }

    // Runs one operation to its end; false when it could not start, failed
    // or the deadline struck (the operation is then cancelled).
    bool Run(pa_operation *Operation);

    // For the operation's callbacks (they run with the lock held).
    void Finish(bool Success);
    // A list callback's end-of-list check: true (and the operation finished)
    // at the closing call, which reports an error when Eol is negative.
    bool ListEnd(int Eol);
    // A pa_context_success_cb_t; its user data is the connection.
    static void OnSuccess(pa_context *, int Success, void *User);

private:
    static void OnContextState(pa_context *, void *User);
    static void OnTimeOut(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *User);
    void Signal();

    pa_threaded_mainloop *FLoop = nullptr;
    pa_context *FContext = nullptr;
    pa_time_event *FTimer = nullptr;
    bool FLocked = false;
    bool FTimedOut = false;
    bool FDone = false;
    bool FSuccess = false;
};

// The server's strings are UTF-8 and may be missing.
inline QString PulseText(const char *Value)
{
    return Value ? QString::fromUtf8(Value) : QString();
}
