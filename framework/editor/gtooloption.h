#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"

#include <cstdint>

class UBitmap;
class UCursor;

// A named variant of a tool with its own icon and cursor (neither counted).
class GToolOption : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(GToolOption, CmObject)
public:
    GToolOption() = default;
    GToolOption(const char* name, int32_t tag, UBitmap* icon, UCursor* cursor);
    GToolOption(const GToolOption&) = default;

    FString name;
    int32_t tag = 0;
    UBitmap* icon = nullptr;
    UCursor* cursor = nullptr;
};
