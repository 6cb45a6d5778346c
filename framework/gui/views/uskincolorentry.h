#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/draw/ucolor.h"

// A colour a skin names beyond the standard ones.
class USkinColorEntry : public CmObject
{
public:
    USkinColorEntry() = default;
    USkinColorEntry(const char* name, const UColor& color)
        : name(name ? name : "")
        , color(color)
    {
    }

    FTypes::String name;
    UColor color;

    CM_DECLARE_CLASS(USkinColorEntry, CmObject)
};
