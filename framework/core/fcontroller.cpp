/*
 * Joins a controller's faces to one object and one reference count, and lets one controller stand
 * in front of another. Value lookups go from a name through findValue to the value model's
 * getValueInterface. The delegating class passes each call on and, with no delegate, gives the
 * same answers as the IController defaults.
 */
#include "framework/core/fcontroller.h"

#include "framework/core/ivalue.h"

// Only the CmObject part is taken from the other controller; both interface parts start afresh.
FController::FController(const FController& other)
    : IController()
    , CmObject(other)
    , IHostController()
{
}

FUnknown* FController::getValueInterface(const char* name)
{
    return ::getValueInterface(findValue(name));
}

int32_t FController::queryInterface(const FUID& id, void** obj)
{
    // Answered here because CmObject does not know this interface; the cast picks the right base
    // address.
    if (id == IHostController::iid) {
        incRef();
        *obj = static_cast<IHostController*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

void UDelegatingController::attach()
{
    if (delegate)
        delegate->attach();
}

void UDelegatingController::detach()
{
    if (delegate)
        delegate->detach();
}

CmObject* UDelegatingController::getObject()
{
    return delegate ? delegate->getObject() : nullptr;
}

int32_t UDelegatingController::notify(FMessage* message)
{
    return delegate ? delegate->notify(message) : 0;
}

CmObject* UDelegatingController::findValue(const char* name)
{
    return delegate ? delegate->findValue(name) : nullptr;
}

bool UDelegatingController::checkCondition(const char* condition)
{
    return delegate ? delegate->checkCondition(condition) : false;
}

IController* UDelegatingController::getController(const char* name)
{
    return delegate ? delegate->getController(name) : nullptr;
}

UView* UDelegatingController::createControl(FViewNode* node, CmObject* description)
{
    return delegate ? delegate->createControl(node, description) : nullptr;
}

UView* UDelegatingController::viewCreated(UView* view, FViewNode* node)
{
    // Without a delegate the view itself goes back, since null would drop it.
    return delegate ? delegate->viewCreated(view, node) : view;
}

void UDelegatingController::templateBuilt(UView* view, FViewNode* templateNode)
{
    if (delegate)
        delegate->templateBuilt(view, templateNode);
}
