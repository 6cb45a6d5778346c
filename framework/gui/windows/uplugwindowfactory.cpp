/*
 * Adapts a component's reference-counted factory interface to the window manager's own factory
 * type, forwarding ids, window creation and the layout decision. Each wrapper holds one reference
 * to the interface, and a null interface yields no id and no window.
 */
#include "framework/gui/windows/uplugwindowfactory.h"

#include "framework/base/cmstring.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fstartup.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/windows/uwindowfactory.h"
#include "framework/gui/windows/uwindowmanager.h"

#include <cstring>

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
    // A copy, such as one made by clone, needs its own reference because both destructors release
    // one.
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
    // A result of 0 from isManaged means the window takes part.
    return plugFactory->isManaged(window ? static_cast<IWindow*>(window) : nullptr, context) == 0;
}

UWindow* UPlugWindowFactory::createWindow(CmObject* context)
{
    if (!plugFactory)
        return nullptr;
    FUnknown* made = plugFactory->createWindow(context);
    // An object that is not a UWindow gives null.
    return made ? cmCast<UWindow>(made) : nullptr;
}

bool UPlugWindowFactory::storeWindowState(UWindow* window, FAttributes& state, CmObject* context)
{
    // The component can refuse here before the base class writes anything into state.
    if (!includeInLayouts(window, context))
        return false;
    return UWindowFactory::storeWindowState(window, state, context);
}
