#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/urect.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/views/iwindow.h"

#include <cstdint>

class UWindow;

// The application object of a plug-in: no run loop of its own (the host
// runs it), settings loaded with the module and saved when it goes. Main
// thread.
class UPluginApplication : public UApplication
{
    CM_DECLARE_IDENTITY(UPluginApplication, UApplication)
public:
    explicit UPluginApplication(const char* name);
    // Saves the defaults pool when it changed, then closes it.
    ~UPluginApplication() override;

    void run() override {}
    // The base, then the defaults pool loads its settings file.
    bool initialize() override;
    // The post-initializers, then the auto-savers get their state. Unlike a
    // program's start it leaves the host's working folder alone.
    void onStartup() override;
    // Schemes, settings and start-up initializers; false when the start-up
    // was skipped or an initializer failed.
    virtual bool start();
    // The host's idle between its events; nothing here.
    void hostIdle() override {}
    // The start-up and shut-down lists are then discarded unrun.
    void setSkipStartup(bool state) { skipStartup = state; }
    bool isStarted() const { return started; }

    // A plain scheme when none exists; the dialog and added-window roles
    // take it when unset; it becomes the current scheme.
    bool createSchemes() override;

private:
    bool skipStartup = false;
    bool started = false;
};
