/*
 * Orders addresses as unsigned integers, since C++ leaves relational comparison of unrelated
 * pointers unspecified; other objects fall back to CmObject's order.
 */
#include "framework/core/fpointer.h"

CM_IMPLEMENT_CLASS(FPointer, CmObject)
CM_IMPLEMENT_CLASS(FIndex, CmObject)

int32_t FPointer::compare(const CmObject* other) const
{
    auto* p = cmCast<FPointer>(other);
    if (!p)
        return CmObject::compare(other);
    auto a = reinterpret_cast<uintptr_t>(pointer);
    auto b = reinterpret_cast<uintptr_t>(p->pointer);
    return a == b ? 0 : (a > b ? 1 : -1);
}
