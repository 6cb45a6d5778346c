/*
 * Prefers the host wrapper of an object's class and asks the object itself when no wrapper is
 * made.
 */
#include "framework/core/ivalue.h"

#include "framework/base/cmobject.h"
#include "framework/core/fhostclasses.h"

IValue* getValueInterface(CmObject* object)
{
    if (!object)
        return nullptr;
    void* face = nullptr;
    if (FUnknown* wrapper = FHostClasses::createWrapper(object)) {
        // The face's reference keeps the wrapper alive.
        if (wrapper->queryInterface(IValue::iid, &face) != kResultOk)
            face = nullptr;
        // Drops the creation reference; a wrapper without the face ends in null, and the object is
        // not asked.
        wrapper->release();
        return static_cast<IValue*>(face);
    }
    if (object->queryInterface(IValue2::iid, &face) != kResultOk)
        return nullptr;
    return static_cast<IValue2*>(face);
}
