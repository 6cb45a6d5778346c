#pragma once
#include <csetjmp>
#include <csignal>
#include <cstdint>

// The time bound of script runs. The engine library has no check of its own
// that a running script could be stopped by, so a CPU-time timer of the
// running thread raises a signal, and its handler jumps back to where the run
// began once it finds the thread inside the engine's own code with no host
// frame above the run. Only then is the jump sound: the engine holds no lock
// and every frame it skips belongs to the engine, whose heap the caller
// abandons afterwards. Anywhere else (host callbacks, the C library, our
// allocator) the handler tries again a moment later, and host callbacks jump
// themselves when they return into the engine.
namespace platform::script::watch {

// One run of a context on this thread; frames nest when a host callback
// starts another run.
struct Frame
{
    sigjmp_buf* jump = nullptr;
    // Host frames (callbacks, finalizers) entered since this run began.
    volatile sig_atomic_t hostDepth = 0;
    Frame* outer = nullptr;
};

// Learns where the engine's code lies from a return address inside it.
void noteEngineCode(const void* address);
// Whether a signal can stop runs on this machine: the engine's code is known
// and the timer can be made.
bool available();

// Starts a run; the outermost run of the thread arms the timer with the
// limit (0: none). Frames must be left in the reverse order.
void enter(Frame* frame, uint32_t limitMilliseconds);
void leave(Frame* frame);
// Whether the thread's current bound has run out.
bool expired();
// The run of this thread that is going on, or null.
Frame* current();

} // namespace platform::script::watch
