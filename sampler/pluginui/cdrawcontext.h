#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/gui/views/uinputstate.h"

#include <cstdint>

class UBitmap;
class UDrawDevice;
class UPhysicalDrawDevice;
class UView;

// A colour of the widget layer: red, green, blue and alpha bytes.
struct CColor
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    bool operator==(const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    // Red, green and blue packed 0xRRGGBB, as the toolkit's colours take them.
    uint32_t packedRGB() const { return uint32_t(red) << 16 | uint32_t(green) << 8 | blue; }
};

extern const CColor colorTransparent;
extern const CColor colorBlack;
extern const CColor colorWhite;
extern const CColor colorGrey;
extern const CColor colorRed;
extern const CColor colorGreen;
extern const CColor colorBlue;
extern const CColor colorYellow;
extern const CColor colorMagenta;
extern const CColor colorCyan;

// The widget layer's rectangle: the toolkit's under its own class name.
class CRect : public URect
{
    CM_DECLARE_IDENTITY(CRect, URect)
public:
    CRect() = default;
    CRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : URect(left, top, right, bottom)
    {
    }
    CRect(const FTypes::Rect& r)
        : URect(r.left, r.top, r.right, r.bottom)
    {
    }
    CRect* clone() const override { return new CRect(*this); }
};

class CDrawContext;

// The bits of CDrawContext::getMouseButtons: the buttons held, then the
// modifier keys.
enum CButtonState : int32_t {
    kButtonPrimary = UInputState::kPrimaryButton,
    kButtonMiddle = UInputState::kMiddleButton,
    kButtonSecondary = UInputState::kSecondaryButton,
    kButtonShift = 8,
    kButtonCommand = 0x10,
    kButtonOption = 0x20,
    kButtonControl = 0x40,
    kButtonsAndModifiers = 0x7F,
};

// What a widget draws through for one event: the toolkit's draw device made
// for the view, in the view's parent coordinates. Made on the stack, main
// thread.
class CDrawContext : public CmObject
{
    CM_DECLARE_IDENTITY(CDrawContext, CmObject)
public:
    // The view's port, moved so the view's top-left is its frame's origin.
    explicit CDrawContext(UView* view);
    // No device: only the mouse queries.
    CDrawContext();
    ~CDrawContext() override;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;
    CDrawContext* clone() const override { return nullptr; }

    void drawRect(const URect& rect);
    void fillRect(const URect& rect);
    void drawEllipse(const URect& rect);
    void fillEllipse(const URect& rect);
    void drawPolygon(const UPoint* points, int32_t count);
    void fillPolygon(const UPoint* points, int32_t count);
    void moveTo(const UPoint& p);
    void lineTo(const UPoint& p);
    // A line from (x0, y0) to (x1, y1), leaving the pen at its end.
    void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        moveTo(UPoint(x0, y0));
        lineTo(UPoint(x1, y1));
    }
    void drawPoint(const UPoint& p, const CColor& color);
    // No pixel is read back.
    CColor getPoint(const UPoint&) { return colorBlack; }
    // align: low four bits 1 left, 2 right, else centred; next four 1 top,
    // 2 bottom, else centred.
    void drawString(const char* text, const URect& rect, int32_t opaque = 0, int32_t align = 0);

    void setLineStyle(int32_t style);
    int32_t getLineStyle();
    void setLineWidth(int32_t width);
    int32_t getLineWidth();
    void setDrawMode(int32_t mode);
    int32_t getDrawMode();
    void setFrameColor(const CColor& color);
    CColor getFrameColor();
    void setFillColor(const CColor& color);
    CColor getFillColor();
    // The font's alpha has no place in the toolkit's font: text draws opaque.
    void setFontColor(const CColor& color);
    CColor getFontColor();
    void setFont(int32_t id, int32_t size = 0, int32_t style = 0);
    int32_t getFontId() const { return fontId; }
    bool setDefaultFont();
    // Lets drawing reach the whole view again.
    void resetClip();
    UPhysicalDrawDevice* getPhysicalDevice();

    // CButtonState bits of the buttons held now; a Control-click is
    // kButtonSecondary alone.
    int32_t getMouseButtons();
    // The same bits for the press being handled: a quick click is over
    // before the view asks what is held.
    int32_t getClickButtons();
    void getMouseLocation(UPoint& where);
    int32_t isDoubleClick();
    int32_t isDragStart();

    UView* getView() const { return view; }

    // Public: widgets call what the context does not wrap on it directly.
    UDrawDevice* device = nullptr;

protected:
    UView* view = nullptr;
    int32_t fontId = 0;
};

// The bitmap and the offscreen context, for the callers of the context's header.
#include "sampler/pluginui/cbitmap.h"
#include "sampler/pluginui/coffscreencontext.h"
