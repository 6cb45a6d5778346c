#include "framework/gui/app/uplugincontext.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/ulanguage.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uhostservices.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"

#include <cstdio>
#include <cstring>
#include <string>

UPluginContext& UPluginContext::get()
{
    static UPluginContext context;
    return context;
}

int32_t UPluginContext::queryInterface(const FUID& id, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (id == FUnknown::iid || id == IHostApplication::iid || id == IHostApplication::iid2)
        *obj = static_cast<IHostApplicationObsolete*>(this);
    else if (id == IHostApplication2::iid)
        *obj = static_cast<IHostApplication2*>(this);
    else if (id == ISplashDisplay::iid)
        *obj = static_cast<ISplashDisplay*>(this);
    else if (id == IHostClasses::iid)
        *obj = static_cast<IHostClasses*>(this);
    else {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}
