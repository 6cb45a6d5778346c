/*
 * Brings the toolkit up inside a host and ties the defaults pool to the application object's life.
 * start() sets the order: schemes, initialize() with the pool's load, the initializers, then
 * onStartup(), whose auto-savers need the loaded pool. The destructor saves the pool before
 * closing it.
 */
#include "sampler/pluginui/upluginapplication.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/app/ufileselector.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/uinvisibleview.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"
#include "sampler/pluginui/uplugineditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

UPluginApplication::UPluginApplication(const char* name)
    : UApplication(UController::kPluginMode, name)
{
}

UPluginApplication::~UPluginApplication()
{
    if (gDefaultPool) {
        gDefaultPool->save(true);
        gDefaultPool->close();
    }
}

bool UPluginApplication::initialize()
{
    const bool ran = UApplication::initialize();
    if (gDefaultPool)
        gDefaultPool->load();
    return ran;
}

void UPluginApplication::onStartup()
{
    runPostInitializers();
    if (gDefaultPool)
        gDefaultPool->restoreAutoSavers();
}

bool UPluginApplication::createSchemes()
{
    UScheme* main = UScheme::getApplicationScheme();
    if (!main) {
        auto* scheme = new UScheme;
        UScheme::setApplicationScheme(scheme);
        // Gives up the creation reference, so main is read back through the getter instead of from
        // the local pointer.
        scheme->release();
        main = UScheme::getApplicationScheme();
    }
    // Roles that already have a scheme keep it.
    if (!UScheme::getDialogScheme())
        UScheme::setDialogScheme(main);
    if (!UScheme::getAddedWindowScheme())
        UScheme::setAddedWindowScheme(main);
    UScheme::setCurrent(main);
    return true;
}

bool UPluginApplication::start()
{
    prepareSchemes();
    initialize();
    // Tested after initialize(), so the settings are loaded even when the start-up is skipped;
    // started stays false.
    if (skipStartup) {
        discardStartupHooks();
        return false;
    }
    if (!runInitializers())
        return false;
    // Set before onStartup() so that the post-initializers can reach the application through the
    // global.
    gApplication = this;
    onStartup();
    started = true;
    // A plug-in has no dialogs of its host's to use: its own copy of the
    // dialogs layer answers through the toolkit's windows, as the player's does.
    useToolkitDialogsOnScreen();
    return true;
}
