#pragma once
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uintvalue.h"
#include "sampler/editor/controllers/vsdbvalue.h"

// A pan position as "L64" .. "<C>" .. "R64"; 0..1 normalized, 0.5 centre.
class VsPanValue : public UFloatDefValue
{
public:
    VsPanValue();
    VsPanValue(const VsPanValue& other) = default;

    void toString(FTypes::String& text) const override;
    // "C" anywhere gives the centre; "L<n>" and "R<n>" step n/128 from it; a
    // bare number counts as right.
    void fromString(const char* text) override;

    CM_DECLARE_CLASS(VsPanValue, UFloatDefValue)
};
