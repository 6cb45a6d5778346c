#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udelegatingscheme.h"
#include "framework/gui/views/uscheme.h"

#include <cstdint>
#include <vector>

// The scheme of dialogs: the dialog background wherever the window
// background is asked for, and the "tab" font for labels.
class UDialogScheme : public UDelegatingScheme
{
public:
    explicit UDialogScheme(UScheme* parent = nullptr)
        : UDelegatingScheme(parent)
    {
    }

    const UColor& getColor(int32_t index) const override;
    UBrush& getBrush(int32_t index) override;
    UPen& getPen(int32_t index) override;
    UFont& getFont(int32_t index) override;

    CM_DECLARE_CLASS(UDialogScheme, UDelegatingScheme)
};
