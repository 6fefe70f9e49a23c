#include "framework/CrashReport.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <mutex>
#include <unistd.h>

namespace {

// Per thread: unset follows the global state; a name switches it on, an empty
// name off.
enum class TThreadState
{
    tsDefault,
    tsOn,
    tsOff
};

struct TThreadInfo
{
    TThreadState State = TThreadState::tsDefault;
    QString Name;
    TCrashRecordPtr Last;
};

TThreadInfo &ThisThread()
{
    thread_local TThreadInfo info;
    return info;
}

std::atomic<bool> gActive{false};
thread_local char gThreadNameUtf8[64] = {};

// The newest records of every thread, so that an exception reported on
// another thread than the one that threw it still finds its stack.
constexpr std::size_t kKeptRecords = 64;
constexpr int kMaxFrames = 64;

struct TRecordStore
{
    std::mutex Lock;
    std::array<TCrashRecordPtr, kKeptRecords> Items;
    std::size_t Next = 0;
};

TRecordStore &Records()
{
    static TRecordStore store;
    return store;
}

struct TDialogs
{
    std::mutex Lock;
    QHash<QString, TCrashDialogShow> Classes;
};

TDialogs &Dialogs()
{
    static TDialogs dialogs;
    return dialogs;
}

// The frames from the throw site outwards: the recorder's own frames (this
// function, RecordThrow and the throw hook, however the compiler arranged
// them) are left out. Without a known throw site only this function goes.
__attribute__((noinline)) std::vector<void *> CaptureFrames(const void *throwSite)
{
    std::array<void *, kMaxFrames + 4> frames{};
    const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    int first = count > 0 ? 1 : 0;
    for (int i = 0; throwSite && i < count; ++i)
        if (frames[i] == throwSite) {
            first = i;
            break;
        }
    return std::vector<void *>(frames.begin() + first,
                               frames.begin() + std::min(count, first + kMaxFrames));
}

} // namespace

void TCrashReport::SetState(bool Active)
{
    gActive.store(Active);
}

bool TCrashReport::GetState()
{
    return gActive.load();
}

bool TCrashReport::IsActiveForThread()
{
    return gActive.load() && ThisThread().State != TThreadState::tsOff;
}

void TCrashReport::SetThreadName(const QString &Name)
{
    TThreadInfo &info = ThisThread();
    info.Name = Name;
    info.State = Name.isEmpty() ? TThreadState::tsOff : TThreadState::tsOn;
    const QByteArray utf8 = Name.toUtf8().left(sizeof(gThreadNameUtf8) - 1);
    std::memcpy(gThreadNameUtf8, utf8.constData(), utf8.size());
    gThreadNameUtf8[utf8.size()] = '\0';
}

QString TCrashReport::ThreadName()
{
    return ThisThread().Name;
}

const char *TCrashReport::ThreadNameUtf8()
{
    return gThreadNameUtf8;
}

TCrashOptions &TCrashReport::Options()
{
    static TCrashOptions options;
    return options;
}

void TCrashReport::RegisterDialogClass(const QString &ClassName, const TCrashDialogShow &Show)
{
    std::lock_guard lock(Dialogs().Lock);
    Dialogs().Classes.insert(ClassName, Show);
}

bool TCrashReport::CatchException(std::exception_ptr Error)
{
    if (!Error || !IsActiveForThread())
        return false;
    TCrashDialogShow show;
    {
        std::lock_guard lock(Dialogs().Lock);
        show = Dialogs().Classes.value(Options().DialogType);
    }
    if (!show)
        return false;
    TCrashRecordPtr record = RecordOf(ObjectOf(Error));
    show(Error, record ? record : LastThreadRecord());
    return true;
}

TCrashRecordPtr TCrashReport::RecordOf(const void *Object)
{
    if (!Object)
        return nullptr;
    TRecordStore &store = Records();
    std::lock_guard lock(store.Lock);
    for (std::size_t i = 1; i <= kKeptRecords; ++i) {
        const TCrashRecordPtr &item = store.Items[(store.Next + kKeptRecords - i) % kKeptRecords];
        if (item && item->Object == Object)
            return item;
    }
    return nullptr;
}

TCrashRecordPtr TCrashReport::LastThreadRecord()
{
    return ThisThread().Last;
}

const void *TCrashReport::ObjectOf(std::exception_ptr Error)
{
    if (!Error)
        return nullptr;
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception &e) {
        return dynamic_cast<const void *>(&e);
    } catch (...) {
    }
    return nullptr;
}

void TCrashReport::RecordThrow(void *Object, const void *ThrowSite)
{
    if (!IsActiveForThread())
        return;
    auto record = std::make_shared<TCrashRecord>();
    record->Object = Object;
    record->ThreadId = gettid();
    record->ThreadName = ThisThread().Name;
    record->Frames = CaptureFrames(ThrowSite);
    ThisThread().Last = record;
    TRecordStore &store = Records();
    std::lock_guard lock(store.Lock);
    store.Items[store.Next] = std::move(record);
    store.Next = (store.Next + 1) % kKeptRecords;
}

// Every throw of the process passes here first (this definition takes the
// place of the C++ runtime's one), so the stack can be taken while the frames
// of the throw are still there.
extern "C" [[noreturn]] void __cxa_throw(void *thrown, void *tinfo, void (*dest)(void *))
{
    using TThrow = void (*)(void *, void *, void (*)(void *));
    static const TThrow real = reinterpret_cast<TThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    thread_local bool inHook = false;
    if (!inHook) {
        inHook = true;
        try {
            // The return address into the routine that threw.
            TCrashReport::RecordThrow(thrown, __builtin_return_address(0));
        } catch (...) {
            // Out of memory while recording: the throw goes on without a stack.
        }
        inHook = false;
    }
    real(thrown, tinfo, dest);
    __builtin_unreachable();
}
