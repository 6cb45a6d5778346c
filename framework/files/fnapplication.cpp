/*
 * Starts a program as a child process and raises its windows through an activation object
 * installed from outside. start() records the id of the new process; isRunning, activate and
 * bringToFront work on that id, and the last two start the program again when it no longer runs.
 * The activation object is shared by all records and is not owned here.
 */
#include "framework/files/fnapplication.h"

#include "platform/launch/launch.h"

#include <atomic>

namespace {

std::atomic<FNApplication::IWindowActivation*> gWindowActivation { nullptr };

} // namespace

FNApplication::FNApplication() = default;

FNApplication::FNApplication(const FPath& application)
{
    path.assign(application);
}

FNApplication::~FNApplication() = default;

void FNApplication::setWindowActivation(IWindowActivation* activation)
{
    gWindowActivation.store(activation);
}

FNApplication::IWindowActivation* FNApplication::getWindowActivation()
{
    return gWindowActivation.load();
}

void FNApplication::clearProcess()
{
    processId = 0;
}

bool FNApplication::isRunning() const
{
    return platform::launch::isChildRunning(processId);
}

bool FNApplication::start()
{
    const FTypes::String native = path.getNativePath();
    const int64_t started = platform::launch::startProgramProcess(native.text(), {});
    if (started <= 0)
        return false;
    // Reached only on success, so a failed start leaves the former process id in place.
    processId = started;
    return true;
}

bool FNApplication::launchNewInstance()
{
    return start();
}

int32_t FNApplication::activate()
{
    if (isRunning()) {
        IWindowActivation* windows = getWindowActivation();
        return windows && windows->bringProcessToFront(processId) ? 0 : kNoWindow;
    }
    return start() ? 0 : kCannotStart;
}

bool FNApplication::bringToFront()
{
    if (isRunning()) {
        IWindowActivation* windows = getWindowActivation();
        return windows && windows->bringProcessToFront(processId);
    }
    return start();
}
