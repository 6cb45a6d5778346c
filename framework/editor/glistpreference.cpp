/*
 * Turns a value box's preference request into an option-menu preference, and registers that
 * function with UValueBox during static initialisation.
 */
#include "framework/editor/glistpreference.h"

#include "framework/editor/gpreference.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/gui/values/uvalue.h"

namespace {

// Only a function pointer is stored this early; the manager is looked up when a request arrives.
const struct GListPreferenceInstaller
{
    GListPreferenceInstaller() { installListPreferenceRegistrar(); }
} glistPreferenceInstaller;

} // namespace

bool addListPreference(const UValueBox::PreferenceRequest& request)
{
    if (!request.value)
        return false;
    // The value's reference was handed over with the request, so it is released here too.
    if (!gPreferenceManager) {
        request.value->release();
        return false;
    }
    auto* preference = new GPreferenceValue(GPreferenceValue::kOptionMenu, request.title, request.callback,
                                            request.tag, request.value);
    // A defaults place needs both group and key.
    if (request.group && request.key)
        preference->setDefaultsKey(request.group, request.key);
    if (!gPreferenceManager->addPreference(preference, request.path))
        return false;
    // Registered after the pool was read: the stored choice holds from now on.
    preference->loadDefaults();
    return true;
}

void installListPreferenceRegistrar()
{
    UValueBox::setPreferenceRegistrar(&addListPreference);
}
