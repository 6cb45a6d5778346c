#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/views/uscheme.h"

#include <cstdint>
#include <vector>

// The table colours only, with the theme's highlight for "select".
class UGrayScheme : public UScheme
{
public:
    bool loadSystemColors() override;

    CM_DECLARE_CLASS(UGrayScheme, UScheme)
};
