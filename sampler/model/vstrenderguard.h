#pragma once
#include <cstdint>

// Lets the main thread replace a table the render thread reads (curve tables,
// key maps) and free the old one only after every render pass that could
// still hold it has ended. Render side: enter and leave are two atomic
// operations each, no lock, no allocation, no system call.
class VstRenderGuard
{
public:
    // Render thread: marks a pass that reads shared tables.
    static int32_t enter() noexcept;
    static void leave(int32_t token) noexcept;
    // Main thread: returns once every pass that began before the call has
    // ended. Callers first publish the new table, then synchronize, then free
    // the old one.
    static void synchronize();
    // Main thread: true when no pass runs at the moment of the call. A
    // structure published before the call and left by the render side is
    // then out of reach of every later pass that takes the newest one.
    static bool idle() noexcept;

    class Scope
    {
    public:
        Scope() noexcept
            : token(enter())
        {
        }
        ~Scope() { leave(token); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        int32_t token;
    };
};
