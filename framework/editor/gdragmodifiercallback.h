#pragma once
#include "framework/gui/app/udragpack.h"

#include <cstdint>

// What the held keys mean for a drag: copy, shared copy and constraint.
class GDragModifierCallback : public IModifierCallback
{
public:
    GDragModifierCallback(int32_t copy, int32_t sharedCopy, int32_t constraint)
        : copy(copy)
        , sharedCopy(sharedCopy)
        , constraint(constraint)
    {
    }
    bool isCopy(int32_t modifiers) override
    {
        return (copy != 0 && modifiers == copy) || (sharedCopy != 0 && modifiers == sharedCopy);
    }
    bool isConstrained(int32_t modifiers) override
    {
        return constraint != 0 && (modifiers & constraint) == constraint;
    }

private:
    int32_t copy;
    int32_t sharedCopy;
    int32_t constraint;
};
