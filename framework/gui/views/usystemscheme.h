/*
 * Declares a scheme that overrides the font lookup and leaves the rest to its base class.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/views/uscheme.h"

#include <cstdint>
#include <vector>

// Data fonts are the message font.
class USystemScheme : public UScheme
{
public:
    UFont& getFont(int32_t index) override;

    CM_DECLARE_CLASS(USystemScheme, UScheme)
};
