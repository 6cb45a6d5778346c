#pragma once

// A controller with idle work of its own: the editor starts it when its
// window opens and stops it when the window closes. Main thread.
class IIdleTimerInstaller
{
public:
    virtual void installIdleTimer() = 0;
    virtual void removeIdleTimer() = 0;

protected:
    virtual ~IIdleTimerInstaller() = default;
};
