/*
 * Runs a small TCP relay in a forked child, so a test can freeze or break the link to the database
 * server without touching the server. The constructor opens a listening socket on a free loopback
 * port and forks; the child loops over poll, joining each accepted client to a connection of its
 * own to the server. The parent keeps just the child's process id and the port, and steers the
 * child by signals. The child must end through Kill, which the destructor also calls.
 */
#include "ServerRelay.h"

#include <arpa/inet.h>
#include <csignal>
#include <initializer_list>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dbtest {

namespace {

// Each link takes two poll slots beside the listener, so 32 links make 65. A client beyond that is
// accepted and closed at once.
constexpr int MaxLinks = 32;

// Port 0 asks the kernel to choose a free port when the address is bound.
sockaddr_in Loopback(int Port)
{
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(static_cast<uint16_t>(Port));
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return Address;
}

int ConnectTo(int Port)
{
    const int Socket = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in Address = Loopback(Port);
    if (Socket >= 0 &&
        connect(Socket, reinterpret_cast<const sockaddr *>(&Address), sizeof(Address)) == 0)
        return Socket;
    if (Socket >= 0)
        close(Socket);
    return -1;
}

// The relay's loop, in the child after fork: system calls and its own stack
// only, since the parent's other threads may have held any lock at the fork.
// Pair I is fds 1 + 2I (client) and 2 + 2I (server).
[[noreturn]] void RelayLoop(int Listener, int ServerPort)
{
    // poll skips negative descriptors and clears their revents, so -1 marks a free slot and the
    // array needs no packing.
    pollfd Fds[1 + 2 * MaxLinks];
    for (pollfd &Fd : Fds)
        Fd = {-1, POLLIN, 0};
    Fds[0].fd = Listener;
    char Buffer[16384];
    const auto Drop = [&Fds](int Pair) {
        for (int Side : {1 + 2 * Pair, 2 + 2 * Pair}) {
            if (Fds[Side].fd >= 0)
                close(Fds[Side].fd);
            Fds[Side].fd = -1;
        }
    };
    for (;;) {
        if (poll(Fds, 1 + 2 * MaxLinks, -1) < 0)
            continue;
        if (Fds[0].revents & POLLIN) {
            const int Client = accept(Listener, nullptr, nullptr);
            int Pair = 0;
            // The client's slot alone tells whether a pair is free, because both sides are set and
            // cleared together.
            while (Pair < MaxLinks && Fds[1 + 2 * Pair].fd >= 0)
                ++Pair;
            const int Server = Client >= 0 && Pair < MaxLinks ? ConnectTo(ServerPort) : -1;
            if (Server < 0) {
                if (Client >= 0)
                    close(Client);
            } else {
                Fds[1 + 2 * Pair].fd = Client;
                Fds[2 + 2 * Pair].fd = Server;
            }
        }
        // A pair added just above still has revents 0 from this round, so it is first read after
        // the next poll. A side closed by Drop in this loop is skipped by its -1.
        for (int Side = 1; Side < 1 + 2 * MaxLinks; ++Side) {
            if (Fds[Side].fd < 0 || !(Fds[Side].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int Pair = (Side - 1) / 2;
            // Clients sit at odd places: side 3 belongs to pair 1 and its partner is side 4, and
            // the other way round.
            const int Other = Side % 2 == 1 ? Side + 1 : Side - 1;
            const ssize_t Got = read(Fds[Side].fd, Buffer, sizeof(Buffer));
            bool Ok = Got > 0;
            // write may take part of the data, so it goes on from Sent. End of stream, a read
            // error or a failed write each close both sides.
            for (ssize_t Sent = 0; Ok && Sent < Got;) {
                const ssize_t Put = write(Fds[Other].fd, Buffer + Sent, size_t(Got - Sent));
                Ok = Put > 0;
                Sent += Put > 0 ? Put : 0;
            }
            if (!Ok)
                Drop(Pair);
        }
    }
}

} // namespace

// The socket listens before the fork, so clients can connect as soon as the constructor returns,
// even if the child has not run yet. On failure FPid and FPort keep their defaults.
TServerRelay::TServerRelay(int ServerPort)
{
    const int Listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address = Loopback(0);
    socklen_t Length = sizeof(Address);
    if (Listener < 0 || bind(Listener, reinterpret_cast<sockaddr *>(&Address), Length) != 0 ||
        listen(Listener, 16) != 0 ||
        getsockname(Listener, reinterpret_cast<sockaddr *>(&Address), &Length) != 0) {
        if (Listener >= 0)
            close(Listener);
        return;
    }
    // Taken before the fork: if the parent dies before prctl takes effect, no signal comes, and
    // the changed parent id shows it.
    const pid_t Parent = getpid();
    FPid = fork();
    if (FPid == 0) {
        // Never outlives the test process.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != Parent)
            _exit(1);
        RelayLoop(Listener, ServerPort);
    }
    // The parent's copy would keep the port listening after the child is killed.
    close(Listener);
    if (FPid > 0)
        FPort = ntohs(Address.sin_port);
}

TServerRelay::~TServerRelay()
{
    Kill();
}

void TServerRelay::Stop()
{
    if (FPid > 0)
        kill(FPid, SIGSTOP);
}

void TServerRelay::Kill()
{
    if (FPid <= 0)
        return;
    // SIGKILL also ends a stopped process. Waiting for it removes the zombie, and resetting FPid
    // makes a second call, such as the destructor's, do nothing.
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
}

} // namespace dbtest
