#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/ucontrolclasses.h"

// The value an offset or a stretch view follows on one axis: held (a
// reference and the view as its dependent) and let go, found by the skin
// attribute that names it, and read normalised.
inline void axisValueHold(UValue* value, CmObject* dependent)
{
    if (!value)
        return;
    value->addDependent(dependent);
    value->addRef();
}

inline void axisValueLetGo(UValue*& value, CmObject* dependent)
{
    if (!value)
        return;
    value->removeDependent(dependent);
    value->release();
    value = nullptr;
}

inline UValue* axisValueFind(IControlNodeReader* reader, FViewNode* node, IController* controller, const char* key)
{
    const char* name = reader->getAttribute(node, key);
    if (!controller || !name || !*name)
        return nullptr;
    return dynamic_cast<UValue*>(controller->findValue(name));
}

inline float axisValueNormalized(UValue* value, bool invert)
{
    float n = value->getNormalized();
    return invert ? 1.0f - n : n;
}
