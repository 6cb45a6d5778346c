#include "framework/core/fcontroller.h"

#include "framework/gui/controls/uvalue.h"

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
    if (id == IHostController::iid) {
        incRef();
        *obj = static_cast<IHostController*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}
