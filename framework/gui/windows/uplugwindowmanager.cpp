/*
 * Lets components add and remove window factories through an interface obtained from the host
 * class registry. Adding wraps the component's interface in a UPlugWindowFactory, and removing
 * looks that wrapper up again by id and releases it.
 */
#include "framework/gui/windows/uplugwindowmanager.h"

#include "framework/base/cmstring.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fstartup.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/windows/uwindowfactory.h"
#include "framework/gui/windows/uwindowmanager.h"

#include <cstring>

CM_IMPLEMENT_CLASS(UPlugWindowManager, CmObject)

namespace {

void registerPlugWindowManager()
{
    FHostClasses::registerClass(IWindowManager::iid, &UPlugWindowManager::create);
}
// Constructed during static initialization, this hands the registering function to the startup
// mechanism.
FStartupRegistration plugWindowManagerRegistration(registerPlugWindowManager);

} // namespace

FUnknown* UPlugWindowManager::create()
{
    return static_cast<IWindowManager*>(new UPlugWindowManager);
}

int32_t UPlugWindowManager::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IWindowManager::iid) {
        // The caller receives its own reference and has to release it.
        addRef();
        *obj = static_cast<IWindowManager*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32_t UPlugWindowManager::addWindowFactory(IPlugWindowFactory* factory)
{
    // A null interface registers nothing.
    if (!factory)
        return kResultOk;
    // The creation reference stays with the registration until removeWindowFactory.
    new UPlugWindowFactory(factory);
    return kResultOk;
}

int32_t UPlugWindowManager::removeWindowFactory(IPlugWindowFactory* factory)
{
    if (!factory)
        return 1;
    UWindowManager* manager = UWindowManager::instance();
    // Only a factory a component added is taken away: the application's own stay.
    UWindowFactory* found = nullptr;
    const char* id = factory->getFactoryId();
    for (int32_t i = 0; i < manager->countFactories() && !found; ++i) {
        UWindowFactory* f = manager->getFactoryAt(i);
        const char* other = f->getFactoryId();
        // Ids are compared as text, so the interface passed in need not be the pointer that was
        // added. The first match ends the loop.
        if (other && id && std::strcmp(other, id) == 0 && f->isKindOf("UPlugWindowFactory"))
            found = f;
    }
    if (!found || !manager->removeFactory(found))
        return 1;
    // Drops the creation reference left by addWindowFactory, and only after the manager has given
    // the factory up.
    found->release();
    return kResultOk;
}
