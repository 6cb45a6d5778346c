#pragma once
#include "framework/core/funknown.h"

#include <cstdint>



// What the plug-in's values and controller share.
namespace plugincontroller {
// The interface of that id with a reference, or null.
template <class T>
T* pluginAsk(FUnknown* object)
{
    void* face = nullptr;
    if (!object || object->queryInterface(T::iid, &face) != kResultOk || !face)
        return nullptr;
    return static_cast<T*>(face);
}

} // namespace plugincontroller
