#pragma once
// What the play-log benchmarks share: the log files of a folder, pinning to
// processors, timing a phase (wall clock and CPU, children included) and
// running a baseline program with an argument list.
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>
#include <QtGlobal>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace benchprocess {

// Every "*.log" under Folder in path order: day order for the generator's
// folder layouts.
inline QStringList FindLogs(const QString &Folder)
{
    QStringList Files;
    QDirIterator It(Folder, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext())
        Files.append(It.next());
    std::sort(Files.begin(), Files.end());
    return Files;
}

inline qint64 TotalSize(const QStringList &Files)
{
    qint64 Size = 0;
    for (const QString &File : Files)
        Size += QFileInfo(File).size();
    return Size;
}

// The processors the process was given when it started (taskset): "all
// cores" are these, so that a benchmark leaves the others alone.
inline const cpu_set_t &GivenCpus()
{
    static const cpu_set_t Given = [] {
        cpu_set_t Set;
        CPU_ZERO(&Set);
        sched_getaffinity(0, sizeof(Set), &Set);
        return Set;
    }();
    return Given;
}

inline int GivenCpuCount()
{
    return CPU_COUNT(&GivenCpus());
}

inline void UseAllCpus()
{
    sched_setaffinity(0, sizeof(cpu_set_t), &GivenCpus());
}

inline void PinTo(int Cpu)
{
    GivenCpus(); // taken before the first pinning narrows it
    cpu_set_t Set;
    CPU_ZERO(&Set);
    CPU_SET(Cpu, &Set);
    sched_setaffinity(0, sizeof(Set), &Set);
}

struct TCost
{
    double Wall = 0; // seconds
    double Cpu = 0;  // user and system seconds, children included
};

inline double CpuSeconds()
{
    double Sum = 0;
    for (int Who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage Usage{};
        getrusage(Who, &Usage);
        Sum += double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
               double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
    }
    return Sum;
}

inline TCost Measure(const std::function<void()> &Work)
{
    const double Cpu0 = CpuSeconds();
    const auto T0 = std::chrono::steady_clock::now();
    Work();
    const auto T1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(T1 - T0).count(), CpuSeconds() - Cpu0};
}

// Runs a program and answers the start of its output; with Discard its output
// goes to /dev/null instead.
inline std::string RunProgram(const std::vector<std::string> &Args, bool Discard = false)
{
    int Pipe[2];
    if (pipe(Pipe) != 0)
        qFatal("pipe");
    const pid_t Pid = fork();
    if (Pid == 0) {
        const int Null = Discard ? open("/dev/null", O_WRONLY) : -1;
        dup2(Discard ? Null : Pipe[1], 1);
        close(Pipe[0]);
        close(Pipe[1]);
        std::vector<char *> Argv;
        for (const std::string &A : Args)
            Argv.push_back(const_cast<char *>(A.c_str()));
        Argv.push_back(nullptr);
        execvp(Argv[0], Argv.data());
        _exit(127);
    }
    close(Pipe[1]);
    std::string Head;
    static char Buffer[1 << 20];
    for (ssize_t Got; (Got = read(Pipe[0], Buffer, sizeof(Buffer))) > 0;)
        if (Head.size() < 256)
            Head.append(Buffer, size_t(std::min<ssize_t>(Got, 256)));
    close(Pipe[0]);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        qFatal("%s failed", Args.front().c_str());
    return Head;
}

inline double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values.empty() ? 0 : Values[Values.size() / 2];
}

// The value of the option Name (removed from Args with its value), Default
// when it is not given.
inline int TakeOption(QStringList &Args, const QString &Name, int Default)
{
    const qsizetype At = Args.indexOf(Name);
    if (At < 0 || At + 1 >= Args.size())
        return Default;
    const int Value = Args.at(At + 1).toInt();
    Args.remove(At, 2);
    return Value;
}

// The files as the baselines take them: a list file for the Python parser,
// one argument each for cat.
struct TBaselineFiles
{
    QTemporaryFile ListFile;
    std::vector<std::string> Cat{"cat"};

    explicit TBaselineFiles(const QStringList &Files)
    {
        if (!ListFile.open())
            qFatal("cannot write the file list");
        for (const QString &File : Files) {
            ListFile.write(File.toUtf8() + '\n');
            Cat.push_back(File.toStdString());
        }
        ListFile.flush();
    }
};

struct TPhase
{
    const char *Name;
    bool AllCpus; // else pinned to the one CPU of the round
    std::function<void()> Work;
    std::vector<double> Wall, Cpu;
};

// Every phase once a round, one after the other; After runs after each phase
// outside its time (to free what it loaded).
inline void RunRounds(std::vector<TPhase> &Phases, int Rounds, int Cpu,
                      const std::function<void()> &After)
{
    for (int Round = 0; Round < Rounds; ++Round)
        for (TPhase &Phase : Phases) {
            if (Phase.AllCpus)
                UseAllCpus();
            else
                PinTo(Cpu);
            const TCost Cost = Measure(Phase.Work);
            Phase.Wall.push_back(Cost.Wall);
            Phase.Cpu.push_back(Cost.Cpu);
            After();
        }
}

} // namespace benchprocess
