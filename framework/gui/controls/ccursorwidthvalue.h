/*
 * An integer value with the range 1 to 3 that reads and writes itself as an odd pixel count, 1, 3
 * or 5.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/core/fcontroller.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

class UColorValue;
class UValue;

// Shows a mask width w as the band's pixels, 2w - 1, and reads them back.
class CCursorWidthValue : public UIntValue
{
    CM_DECLARE_IDENTITY(CCursorWidthValue, UIntValue)
public:
    CCursorWidthValue()
        : UIntValue(1, 3)
    {
    }
    CCursorWidthValue(const CCursorWidthValue& other) = default;
    // Returns a new heap object made by the defaulted copy constructor; the caller takes it over.
    CCursorWidthValue* clone() const override { return new CCursorWidthValue(*this); }
    void toString(FTypes::String& text) const override;
    void fromString(const char* text) override;
};
