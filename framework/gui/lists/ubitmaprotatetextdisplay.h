#pragma once
#include "framework/gui/lists/ubitmaptextdisplay.h"

#include <cstdint>

class UBitmapFont;
class UDIBitmap;

// A bitmap text display shown as an image of its text turned by 90, 180 or
// 270 degrees (or unturned), made at the first attach and rendered again on
// every change of the value.
class UBitmapRotateTextDisplay : public UBitmapTextDisplay
{
public:
    UBitmapRotateTextDisplay(const FTypes::Rect& frame, int32_t style, UValue* value, UBitmapFont* font,
                             const char* text, const char* title = nullptr);
    UBitmapRotateTextDisplay() = default;
    UBitmapRotateTextDisplay(const UBitmapRotateTextDisplay& other);
    ~UBitmapRotateTextDisplay() override;

    void update(CmObject* sender, int32_t message) override;
    bool draw(const FTypes::Rect& update) override;
    bool onAttach(UView* parent) override;

    // Makes the image when there is none yet, then renders it.
    void makeImage();
    void render();
    UDIBitmap* getImage() const { return image; }

    CM_DECLARE_CLASS(UBitmapRotateTextDisplay, UBitmapTextDisplay)

private:
    UDIBitmap* image = nullptr;
};
