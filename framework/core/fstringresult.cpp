/*
 * Hands one text to a caller through a counted interface: a successful query takes a reference,
 * setText replaces the text, and the release that brings the count to 0 deletes the holder.
 */
#include "framework/core/fstringresult.h"

namespace FTypes {

int32_t StringResult::queryInterface(const FUID& id, void** obj)
{
    if (id == FUnknown::iid || id == IStringResult::iid) {
        addRef();
        *obj = static_cast<IStringResult*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32_t StringResult::addRef()
{
    return ++refCount;
}

int32_t StringResult::release()
{
    int32_t left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

void StringResult::setText(const char* text)
{
    string.assign(text, -1);
}

} // namespace FTypes
