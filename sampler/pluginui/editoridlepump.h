#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// Serves an open editor when its host sends no effEditIdle: the editor's
// display connection is ours alone, so unless someone reads it the window
// never draws nor answers. A thread of its own wakes every `kPeriodMs`; when
// no host idle came for `kQuietMs` it runs the idle pass under the module's
// dispatch lock, which every host call from the host's own thread holds as
// well, so the toolkit never runs on two threads at once. The pump only ever
// tries that lock: a host call under way wins, and stopping the pump from
// inside a host call cannot deadlock. A host call that comes during a pass
// skips it (an idle call) or waits, and the pass ends the editor's own loops
// (a menu) meanwhile, lest the host wait on the user. Host thread for start,
// stop and hostIdled; the pass itself runs on either thread.
class EditorIdlePump
{
public:
    static constexpr uint32_t kPeriodMs = 40;
    static constexpr uint32_t kQuietMs = 200;

    // The dispatch lock of the module: recursive, as a host answers a
    // callback with another call.
    static std::recursive_mutex& dispatchLock();

    // `now` gives milliseconds (a steady clock unless a test gives its own).
    explicit EditorIdlePump(std::function<void()> pass, std::function<uint64_t()> now = {});
    ~EditorIdlePump();
    EditorIdlePump(const EditorIdlePump&) = delete;
    EditorIdlePump& operator=(const EditorIdlePump&) = delete;

    void start();
    // Joins the thread; no pass runs once it returns.
    void stop();
    bool isRunning() const { return worker.joinable(); }
    // True on the pump's own thread: the pass runs there.
    bool isOnItsThread() const { return worker.get_id() == std::this_thread::get_id(); }
    // The host gave an idle call: the pump stays out for a while.
    void hostIdled();
    // One look of the thread: the pass when the host has been quiet and the
    // lock is free. True when the pass ran.
    bool step();

private:
    void run();

    std::function<void()> pass;
    std::function<uint64_t()> now;
    std::mutex stateLock;
    std::condition_variable wakeUp;
    bool stopping = false;
    uint64_t lastHostIdle = 0;
    std::thread worker;
};
