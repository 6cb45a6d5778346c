#pragma once
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/views/uscheme.h"

// The scheme dialogs are built under: the parent's look with a font and a
// brush of its own (font 9, colour and brush 28), and never skinned scroll
// bars.
class BriselDialogScheme : public UDialogScheme
{
    CM_DECLARE_IDENTITY(BriselDialogScheme, UDialogScheme)
public:
    explicit BriselDialogScheme(UScheme* parent);
    BriselDialogScheme* clone() const override { return nullptr; }

    static constexpr int32_t kDialogFont = 9;
    static constexpr int32_t kDialogBrush = 28;

    const UColor& getColor(int32_t index) const override;
    UBrush& getBrush(int32_t index) override;
    UFont& getFont(int32_t index) override;
    UView* createControl(int32_t kind, const FTypes::Rect& frame, int32_t style, UValue* value,
                         const char* title) override;
    // The skin's label and field colours are made for its own dialog ground
    // ("dialogback"), not the theme's light one.
    bool usesThemeGround() const override { return false; }

private:
    UFont font;
    UBrush brush { 1 };
};
