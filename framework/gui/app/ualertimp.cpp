/*
 * Hands out one shared alert object by interface id and registers its factory with the host
 * classes during static initialization, so a component can look it up by IAlert::iid.
 */
#include "framework/gui/app/ualertimp.h"

#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/ushellhelpers.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/app/uthreadui.h"
#include "framework/gui/controls/ucheckbox.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/lists/utextview.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/utimer.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <string>
#include <vector>

// FUnknown and IAlert both get the same pointer, and nothing is counted on success. For another id
// *obj is cleared, so a caller that ignores the result finds null rather than an old pointer.
int32_t UAlertImp::queryInterface(const FUID& id, void** obj)
{
    if (id == FUnknown::iid || id == IAlert::iid) {
        *obj = static_cast<IAlert*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

UAlertImp& UAlertImp::get()
{
    // Built at the first call, so it does not depend on the order of static initialization.
    static UAlertImp instance;
    return instance;
}

namespace {

FUnknown* uAlertImpFactory()
{
    return &UAlertImp::get();
}

[[maybe_unused]] const bool gUAlertImpRegistered = (FHostClasses::registerClass(IAlert::iid, &uAlertImpFactory), true);

} // namespace
