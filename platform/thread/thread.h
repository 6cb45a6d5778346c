#pragma once
#include <cstdint>
#include <pthread.h>
#include <sys/types.h>

namespace platform::thread {

enum class Policy : uint8_t { TimeSharing, RoundRobin };

// How the system schedules a thread. level is the nice value (-20..19) under
// TimeSharing and the real-time priority (1..99) under RoundRobin.
struct Scheduling
{
    Policy policy = Policy::TimeSharing;
    int32_t level = 0;

    bool operator==(const Scheduling&) const = default;
};

enum class ScheduleResult : uint8_t {
    Unchanged, // already scheduled so: no system call was made
    Applied,
    FellBack, // not permitted: the thread stays time-shared
    Failed, // there is no live thread
};

// Identity of a system thread; a default one matches no thread.
class ThreadId
{
public:
    static ThreadId current();
    bool operator==(const ThreadId& other) const;

private:
    friend class Thread;
    pthread_t handle {};
    bool valid = false;
};

// One system thread. Created suspended so that its scheduling is set before it
// runs; it is joined or, when its owner goes first, detached. The owning thread
// drives it; the entry runs on the new thread.
class Thread
{
public:
    using Entry = intptr_t (*)(void* arg);

    Thread() = default;
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Creates the thread, stopped before entry(arg); false when the system refuses.
    bool startSuspended(Entry entry, void* arg);
    // From here on the entry may delete this object.
    void resume();
    // Refers to the calling thread, which is never joined or detached through it.
    void adoptCurrent();

    // Waits without limit for the thread's end; true once it has ended. False
    // for an adopted thread.
    bool join();
    // Asks the system to cancel the thread at its next cancellation point.
    void cancel();

    // A thread was created or adopted.
    bool exists() const { return state != State::None; }
    ThreadId id() const;

    // False when the thread has been joined or uses a policy we never set.
    bool readScheduling(Scheduling& out) const;
    // Reads the scheduling first and changes it only when it differs. Real-time
    // scheduling needs RLIMIT_RTPRIO or CAP_SYS_NICE; without, and for a lower
    // nice value without RLIMIT_NICE, the thread silently stays as it can.
    ScheduleResult applyScheduling(const Scheduling& wanted);

private:
    struct Start;
    enum class State : uint8_t { None, Suspended, Running, Joined, Adopted };

    static void* main(void* start);
    bool live() const { return state == State::Suspended || state == State::Running || state == State::Adopted; }
    bool setTimeSharing(int32_t nice, bool alreadyTimeShared);

    Start* start = nullptr; // shared with the new thread until it passes its gate
    pthread_t handle {};
    pid_t tid = 0;
    State state = State::None;
};

} // namespace platform::thread
