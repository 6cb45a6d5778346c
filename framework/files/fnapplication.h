#pragma once
#include "framework/files/fnpath.h"

#include <cstdint>

// Another program by its path, and the process this record started of it.
// Nothing of the framework calls these; they are the desktop's thin forms: a
// new instance is a new process of the program, started with posix_spawn and
// an argument vector, and bringing a program to the front asks the window
// layer (installed from above) to raise and focus a window of its process.
// Main thread.
class FNApplication
{
public:
    FNApplication();
    explicit FNApplication(const FPath& application);
    FNApplication(const FNApplication&) = delete;
    FNApplication& operator=(const FNApplication&) = delete;
    ~FNApplication();

    // Forgets the process started before.
    void clearProcess();
    // The process started before comes to the front: true when one of its
    // windows did. Without a running process the program is started (true
    // when it could be); a process that runs but shows no window it can
    // reach answers false.
    bool bringToFront();
    // Starts another process of the program; true when it could be started.
    bool launchNewInstance();
    // 0 when the process came to the front; otherwise the status of starting
    // the program: 0 when it started, kNoWindow when it runs but shows no
    // window to bring up, kCannotStart when it could not be started.
    int32_t activate();
    enum : int32_t { kNoWindow = -1, kCannotStart = -2 };

    const FNPath& getPath() const { return path; }
    // The process this record started last; 0 for none.
    int64_t getProcessId() const { return processId; }
    bool isRunning() const;

    // What the window layer offers: raise a window of the process and give
    // it the focus. False when the process has no window it can reach.
    class IWindowActivation
    {
    public:
        virtual bool bringProcessToFront(int64_t processId) = 0;

    protected:
        ~IWindowActivation() = default;
    };
    // Null removes it; then no process comes to the front.
    static void setWindowActivation(IWindowActivation* activation);
    static IWindowActivation* getWindowActivation();

private:
    bool start();

    FNPath path;
    int64_t processId = 0;
};
