#pragma once
// A process that stands for the test server: it passes every connection made
// to its own port on to the server, byte for byte. Sending it SIGSTOP makes a
// server that stops answering (connections are still taken, nothing comes
// back); SIGKILL makes one that dies (every link breaks, nothing answers on
// the port any more). It goes with the object, and with the test process.
#include <sys/types.h>

namespace dbtest {

class TServerRelay
{
public:
    explicit TServerRelay(int ServerPort);
    ~TServerRelay();
    TServerRelay(const TServerRelay &) = delete;
    TServerRelay &operator=(const TServerRelay &) = delete;

    // 0 when the relay could not start.
    int Port() const { return FPort; }
    void Stop();
    // Kills the relay and waits until it is gone.
    void Kill();

private:
    pid_t FPid = -1;
    int FPort = 0;
};

} // namespace dbtest
