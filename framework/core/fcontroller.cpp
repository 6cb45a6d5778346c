#include "framework/core/fcontroller.h"

#include "framework/core/fhostclasses.h"

FController::FController(const FController& other)
    : IController()
    , CmObject(other)
    , IHostController()
{
}

FUnknown* FController::getValueInterface(const char* name)
{
    CmObject* value = findValue(name);
    if (!value)
        return nullptr;
    if (FUnknown* wrapper = FHostClasses::createWrapper(value))
        return wrapper;
    value->addRef();
    return value;
}

int32_t FController::queryInterface(const FUID& id, void** obj)
{
    if (id == IHostController::iid) {
        incRef();
        *obj = static_cast<IHostController*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}
