#include "platform/script/scriptwatch.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <link.h>
#include <signal.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform::script::watch {

namespace {

std::atomic<uintptr_t> gCodeStart { 0 };
std::atomic<uintptr_t> gCodeEnd { 0 };
std::once_flag gInstallOnce;
std::atomic<bool> gInstalled { false };

// While a run overran but cannot be stopped where it is, the handler looks
// again after this much more CPU time.
constexpr long kRetryNanoseconds = 2000000;

// A real-time signal nobody in the process uses, chosen once; 0 until then
// or when every one is taken. In a host's process the signals are the host's.
std::atomic<int> gSignal { 0 };
struct sigaction gPrevious;

int watchSignal()
{
    return gSignal.load(std::memory_order_relaxed);
}

// Everything the handler reads is plain thread-local data.
thread_local timer_t tTimer {};
thread_local bool tTimerMade = false;
thread_local bool tTimerFailed = false;
thread_local Frame* volatile tFrame = nullptr;
thread_local volatile sig_atomic_t tDepth = 0;
thread_local volatile sig_atomic_t tExpired = 0;
thread_local volatile sig_atomic_t tArmed = 0;

struct TimerOwner
{
    ~TimerOwner()
    {
        if (tTimerMade)
            timer_delete(tTimer);
        tTimerMade = false;
    }
};
thread_local TimerOwner tTimerOwner;

bool pcInEngine(void* uc)
{
#if defined(__x86_64__)
    auto pc = uintptr_t(static_cast<ucontext_t*>(uc)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    auto pc = uintptr_t(static_cast<ucontext_t*>(uc)->uc_mcontext.pc);
#else
    (void)uc;
    uintptr_t pc = 0;
#endif
    uintptr_t start = gCodeStart.load(std::memory_order_relaxed);
    uintptr_t end = gCodeEnd.load(std::memory_order_relaxed);
    return pc >= start && pc < end;
}

void arm(long seconds, long nanoseconds)
{
    itimerspec when {};
    when.it_value.tv_sec = seconds;
    when.it_value.tv_nsec = nanoseconds;
    timer_settime(tTimer, 0, &when, nullptr);
}

void onSignal(int, siginfo_t*, void* uc)
{
    int savedErrno = errno;
    if (tDepth == 0 || !tTimerMade || !tArmed) {
        errno = savedErrno;
        return;
    }
    if (!tExpired) {
        // A signal of an earlier run while the current one still has time.
        itimerspec left {};
        if (timer_gettime(tTimer, &left) == 0 && (left.it_value.tv_sec || left.it_value.tv_nsec)) {
            errno = savedErrno;
            return;
        }
        tExpired = 1;
    }
    Frame* frame = tFrame;
    if (frame && frame->jump && frame->hostDepth == 0 && pcInEngine(uc))
        siglongjmp(*frame->jump, 1);
    arm(0, kRetryNanoseconds);
    errno = savedErrno;
}

// A signal with a handler, ignored, or blocked here (a thread waiting for it
// with sigwait keeps it so) belongs to someone else.
bool signalIsFree(int signal)
{
    struct sigaction now;
    if (sigaction(signal, nullptr, &now) != 0)
        return false;
    if ((now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_DFL)
        return false;
    sigset_t blocked;
    return pthread_sigmask(SIG_BLOCK, nullptr, &blocked) == 0 && !sigismember(&blocked, signal);
}

void install()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal = SIGRTMIN + 4; signal <= SIGRTMAX; ++signal) {
        if (!signalIsFree(signal) || sigaction(signal, &action, &gPrevious) != 0)
            continue;
        gSignal.store(signal);
        gInstalled = true;
        return;
    }
}

// The module may be unloaded while the process goes on: the signal goes back
// to what it was, so that none can reach a handler that is gone.
struct Uninstall
{
    ~Uninstall()
    {
        const int signal = watchSignal();
        if (!gInstalled || !signal)
            return;
        struct sigaction now;
        if (sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == onSignal)
            sigaction(signal, &gPrevious, nullptr);
    }
} gUninstall;

bool makeTimer()
{
    if (tTimerMade)
        return true;
    if (tTimerFailed)
        return false;
    std::call_once(gInstallOnce, install);
    sigevent event;
    std::memset(&event, 0, sizeof(event));
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = watchSignal();
    event._sigev_un._tid = gettid();
    if (!gInstalled || timer_create(CLOCK_THREAD_CPUTIME_ID, &event, &tTimer) != 0) {
        tTimerFailed = true;
        return false;
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, watchSignal());
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    (void)&tTimerOwner;
    tTimerMade = true;
    return true;
}

struct Search
{
    uintptr_t address;
    uintptr_t start;
    uintptr_t end;
};

int findSegment(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<Search*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X))
            continue;
        uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        uintptr_t end = start + ph.p_memsz;
        if (search->address < start || search->address >= end)
            continue;
        // Linked into the program itself the range would hold our own code
        // as well; then no signal stops a run.
        if (info->dlpi_name && info->dlpi_name[0]) {
            search->start = start;
            search->end = end;
        }
        return 1;
    }
    return 0;
}

} // namespace

void noteEngineCode(const void* address)
{
    static std::once_flag once;
    std::call_once(once, [address] {
        Search search { uintptr_t(address), 0, 0 };
        dl_iterate_phdr(findSegment, &search);
        gCodeEnd.store(search.end);
        gCodeStart.store(search.start);
    });
}

bool available()
{
    return gCodeEnd.load() != 0 && makeTimer();
}

void enter(Frame* frame, uint32_t limitMilliseconds)
{
    frame->outer = tFrame;
    frame->hostDepth = 0;
    bool outermost = tDepth == 0;
    tFrame = frame;
    tDepth = tDepth + 1;
    if (outermost) {
        tExpired = 0;
        if (limitMilliseconds && makeTimer()) {
            arm(long(limitMilliseconds / 1000), long(limitMilliseconds % 1000) * 1000000L);
            tArmed = 1;
        }
    }
}

void leave(Frame* frame)
{
    tFrame = frame->outer;
    tDepth = tDepth - 1;
    if (tDepth == 0 && tArmed) {
        tArmed = 0;
        arm(0, 0);
    }
}

bool expired()
{
    return tExpired != 0;
}

Frame* current()
{
    return tFrame;
}

} // namespace platform::script::watch
