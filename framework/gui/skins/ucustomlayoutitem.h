/*
 * Plain record of a name, a title and flag bits, read through small accessors although the fields
 * are public.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"

#include <cstdint>
#include <vector>

// One choice of a layout family: a settings definition of the skin.
class UCustomLayoutItem : public CmObject
{
public:
    // Tested as a bit, not as a value: flags of 0x3 count as default, 0x1 does not.
    enum : int32_t { kDefault = 0x2 };

    UCustomLayoutItem() = default;
    UCustomLayoutItem(const char* name, const char* title, int32_t flags);
    UCustomLayoutItem(const UCustomLayoutItem& other) = default;

    const char* getName() const { return name.text(); }
    const char* getTitle() const { return title.text(); }
    bool isDefault() const { return flags & kDefault; }

    CM_DECLARE_CLASS(UCustomLayoutItem, CmObject)

public:
    FString name;
    FString title;
    int32_t flags = 0;
};
