#pragma once
#include "framework/gui/lists/utextdisplay.h"

#include <cstdint>

class UBitmapFont;
class UDIBitmap;
class UDrawDevice;

// A text display that draws its value's text with a bitmap font. Main thread.
class UBitmapTextDisplay : public UTextDisplay
{
public:
    static constexpr int32_t kRotate90 = 0x8000;
    static constexpr int32_t kRotate180 = 0x10000;
    static constexpr int32_t kRotate270 = 0x20000;
    static constexpr int32_t kRotate360 = 0x40000;
    static constexpr int32_t kOpaque = 0x80000;
    static constexpr int32_t kRotations = kRotate90 | kRotate180 | kRotate270 | kRotate360;

    // Keeps a reference on the font; without a value the display's own text
    // value takes the text.
    UBitmapTextDisplay(const FTypes::Rect& frame, int32_t style, UValue* value, UBitmapFont* font,
                       const char* text, const char* title = nullptr);
    UBitmapTextDisplay() = default;
    UBitmapTextDisplay(const UBitmapTextDisplay& other);
    ~UBitmapTextDisplay() override;

    // The rotation words of a skin style.
    static int32_t parseRotationWords(const char* text);

    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;
    void sizeToFit(int32_t extraWidth, int32_t extraHeight) override;
    void resetBounds() override;
    void drawText(UDrawPort& port, const FTypes::Rect& r) override;
    // The text drawn into any device.
    void drawTextOn(UDrawDevice& device, const FTypes::Rect& r);
    virtual void shortenText(FTypes::String& text, const FTypes::Rect& r);
    virtual void setBitmapFont(UBitmapFont* font);
    UBitmapFont* getBitmapFont() const { return bitmapFont; }
    // The text with its unit, as drawn.
    void getShownText(FTypes::String& out);

    CM_DECLARE_CLASS(UBitmapTextDisplay, UTextDisplay)

protected:
    UBitmapFont* bitmapFont = nullptr;
};
