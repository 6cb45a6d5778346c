/*
 * Declares the converter whose operations are all overridden from the base's own list, so the
 * signatures follow that list.
 */
#pragma once
#include "platform/optlibs/intfloatconverter.h"

#include <cstdint>

// The portable converter.
class IntFloatConverterGeneric : public IntFloatConverter
{
public:
    // Needs an object made with new; the protected destructor keeps outside code from deleting it
    // directly.
    void release() override { delete this; }

#define INTFLOAT_OVERRIDE(result, name, parameters) result name parameters override;
    INTFLOAT_CONVERTER_OPERATIONS(INTFLOAT_OVERRIDE)
#undef INTFLOAT_OVERRIDE

protected:
    ~IntFloatConverterGeneric() override = default;
};
