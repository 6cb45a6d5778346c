#include "framework/gui/windows/uwindowfactory.h"

#include "framework/base/cmstring.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fstartup.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/windows/uwindowmanager.h"

#include <cstring>

CM_IMPLEMENT_CLASS(UPlugWindowManager, CmObject)

// ---- UWindowFactory ----

UWindowFactory::UWindowFactory()
{
    UWindowManager::instance()->addFactory(this);
}

UWindowFactory::UWindowFactory(const UWindowFactory& other)
    : CmObject(other)
{
}

UWindow* UWindowFactory::restoreWindow(FAttributes& state, CmObject* context)
{
    UWindow* window = createWindow(context);
    if (!window)
        return nullptr;
    bool wasDeferred = window->isUpdateDeferred();
    window->setUpdateDeferred(true);
    window->loadAttributes(state);
    window->markRestoredByLayout();
    window->setUpdateDeferred(wasDeferred);
    if (!wasDeferred)
        window->redrawWindow(true);
    window->show();
    return window;
}

bool UWindowFactory::storeWindowState(UWindow* window, FAttributes& state, CmObject* /*context*/)
{
    return window && window->storeAttributes(state);
}

// ---- UPlugWindowFactory ----

UPlugWindowFactory::UPlugWindowFactory(IPlugWindowFactory* factory)
    : plugFactory(factory)
{
    if (plugFactory)
        plugFactory->addRef();
}

UPlugWindowFactory::UPlugWindowFactory(const UPlugWindowFactory& other)
    : UWindowFactory(other)
    , plugFactory(other.plugFactory)
{
    if (plugFactory)
        plugFactory->addRef();
}

UPlugWindowFactory::~UPlugWindowFactory()
{
    if (plugFactory)
        plugFactory->release();
}

const char* UPlugWindowFactory::getFactoryId()
{
    return plugFactory ? plugFactory->getFactoryId() : nullptr;
}

bool UPlugWindowFactory::isFactoryOf(UWindow* window)
{
    if (!window)
        return false;
    const char* id = getFactoryId();
    const char* name = window->getName();
    return std::strcmp(name ? name : "", id ? id : "") == 0;
}

bool UPlugWindowFactory::includeInLayouts(UWindow* window, CmObject* context)
{
    if (!plugFactory)
        return false;
    return plugFactory->isManaged(window ? static_cast<IWindow*>(window) : nullptr, context) == 0;
}

UWindow* UPlugWindowFactory::createWindow(CmObject* context)
{
    if (!plugFactory)
        return nullptr;
    FUnknown* made = plugFactory->createWindow(context);
    return made ? cmCast<UWindow>(made) : nullptr;
}

bool UPlugWindowFactory::storeWindowState(UWindow* window, FAttributes& state, CmObject* context)
{
    if (!includeInLayouts(window, context))
        return false;
    return UWindowFactory::storeWindowState(window, state, context);
}

// ---- UPlugWindowManager ----

namespace {

void registerPlugWindowManager()
{
    FHostClasses::registerClass(IWindowManager::iid, &UPlugWindowManager::create);
}
FStartupRegistration plugWindowManagerRegistration(registerPlugWindowManager);

} // namespace

FUnknown* UPlugWindowManager::create()
{
    return static_cast<IWindowManager*>(new UPlugWindowManager);
}

int32_t UPlugWindowManager::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IWindowManager::iid) {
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
        if (other && id && std::strcmp(other, id) == 0 && f->isKindOf("UPlugWindowFactory"))
            found = f;
    }
    if (!found || !manager->removeFactory(found))
        return 1;
    found->release();
    return kResultOk;
}
