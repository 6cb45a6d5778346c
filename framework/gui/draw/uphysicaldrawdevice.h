#pragma once
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upen.h"

#include <string>

namespace platform::gfx {
class Canvas;
}
namespace platform::fonts {
class FontStyle;
}

// What was last set on a canvas, so that a device sets only what differs.
// Reset whenever the canvas pops back to its base state.
struct UDrawState
{
    UDrawState() { reset(); }
    void reset();

    UColor fillColor;
    UColor strokeColor;
    int32_t lineWidth = 0;
    bool antialias = false;
    const UShadow* shadow = nullptr; // compared by identity
    float alpha = 1.0f;               // of the last fill or stroke colour
    URect clip;
};

// The drawing interface on one canvas: the common base of screens and
// offscreens. Without a canvas or a state record nothing is drawn. Strokes are
// drawn half a pixel in, so that a one-pixel pen covers exactly one row or
// column; the canvas always holds one saved base state, to which a change of
// clip pops back. Main thread only.
class UPhysicalDrawDevice : public UDrawDevice
{
public:
    static constexpr int32_t kNoClip = 30000;

    UPhysicalDrawDevice();
    UPhysicalDrawDevice(const UPhysicalDrawDevice& other);
    UPhysicalDrawDevice& operator=(const UPhysicalDrawDevice&) = delete;
    ~UPhysicalDrawDevice() override;

    void lineTo(const FTypes::Point& p) override;
    void moveTo(const FTypes::Point& p) override { penPosition = p; }
    void moveBy(const FTypes::Point& d) override
    {
        penPosition.x += d.x;
        penPosition.y += d.y;
    }
    void drawLines(const int32_t* values, int32_t count) override;
    void eraseRect(const FTypes::Rect& r) override;
    void frameRect(const FTypes::Rect& r) override;
    void fillRect(const FTypes::Rect& r) override;
    void fillRoundRect(const FTypes::Rect& r, int32_t radius) override;
    void invertRect(const FTypes::Rect& r) override;
    void frameOval(const FTypes::Rect& r) override;
    void fillOval(const FTypes::Rect& r) override;
    void framePolygon(const UPolygon& polygon) override;
    void fillPolygon(const UPolygon& polygon) override;
    void drawPolyline(const UPolygon& polygon) override;
    void setPen(const UPen& pen) override;
    void setPenColor(int32_t paletteIndex) override;
    UPen& getPen() override { return pen; }
    void setBrush(const UBrush& brush) override;
    void setBrushColor(int32_t paletteIndex) override;
    UBrush& getBrush() override { return brush; }
    void setFont(const UFont& font) override;
    UFont& getFont() override { return font; }
    void drawStringInRect(const char* text, const FTypes::Rect& r, int32_t flags, int32_t margin) override;
    void drawString(const char* text, const FTypes::Point& p) override;
    void drawChar(char c, const FTypes::Point& p) override;
    int32_t getStringWidth(const char* text) override;
    void getStringExtent(const char* text, FTypes::Rect& out) override;
    void getFontMetrics(UTextMetrics& out) override;
    void drawBitmap(UBitmap* bitmap, const FTypes::Point& p, int32_t mode) override;
    void drawBitmapPart(UBitmap* bitmap, const FTypes::Rect& source, const FTypes::Rect& dest,
                        int16_t mode) override;
    // Hands the rectangle and the offset to the owner's window, which moves
    // the pixels or redraws the rectangle; nothing without a window.
    void scrollRect(const FTypes::Rect& r, const FTypes::Point& d) override;
    void drawBitmapAlpha(UBitmap* bitmap, const FTypes::Rect& source, const FTypes::Rect& dest, uint8_t alpha,
                         int32_t mode) override;
    void strokePath(UDrawOutline* outline, bool build) override;
    void fillPath(UDrawOutline* outline, bool build) override;
    void setShadow(const UShadow* shadow) override;
    // An inverted rectangle becomes an empty one.
    void setClipRect(const FTypes::Rect& r) override;
    void setObjectTransform(UDrawOutline*) override {}
    void getClipRect(FTypes::Rect& out) override { out = clip; }

    virtual bool prepareText();
    virtual bool applyBrush();
    virtual bool applyPen();
    // An opaque fill in the brush colour, without antialiasing or shadow.
    virtual bool applyOpaqueFill();
    virtual bool prepareBitmap() { return applyClip(); }
    // False when the clip is empty or there is no state record.
    virtual bool applyClip();
    virtual void resetAttributes();
    virtual platform::gfx::Canvas* getContext() const { return context; }
    virtual UPhysicalDrawDevice* getPhysicalDevice() { return this; }
    virtual platform::gfx::Canvas* getNativeContext() const { return context; }
    virtual void saveState();
    virtual void restoreState();
    virtual int32_t getLineClampMin();
    virtual int32_t getLineClampMax();

    // How a device reaches its owner's window: the window layer sits above
    // this one and installs it. Answers nothing; does nothing without a window.
    using WindowScroller = void (*)(CmObject* owner, const FTypes::Rect& r, const FTypes::Point& d);
    static void setWindowScroller(WindowScroller scroller) { windowScroller = scroller; }

    CmObject* getOwner() const { return owner; }
    const UPoint& getPenPosition() const { return penPosition; }
    const UShadow* getShadow() const { return shadow; }
    UDrawState* getState() const { return state; }

    CM_DECLARE_IDENTITY(UPhysicalDrawDevice, UDrawDevice)

protected:
    // Shapes cast the device's shadow when one is applied: what is drawn
    // between the two calls is cast.
    bool beginCast();
    void endCast(bool cast);
    // Sets the recorded fill or stroke colour as the canvas's source.
    void useFillColor();
    void useAntialias(bool on);
    void useStrokeColor();
    // The UTF-8 form of an 8-bit text in the default encoding; false when it does not convert.
    static bool convertText(const char* text, std::string& out);

    platform::gfx::Canvas* context = nullptr;
    CmObject* owner = nullptr;
    UPoint penPosition;
    URect clip { -kNoClip, -kNoClip, kNoClip, kNoClip };
    UBrush brush;
    UPen pen;
    UFont font;
    UShadow* shadow = nullptr;
    UDrawState* state = nullptr;
    bool fontChanged = true;
    const platform::fonts::FontStyle* textLayout = nullptr;

private:
    class CentredShape;
    static WindowScroller windowScroller;
};
