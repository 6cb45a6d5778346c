#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/base/urect.h"

#include <cstdint>

class UBitmap;
class UFont;
class UShadow;
class UPhysicalDrawDevice;

// A font's vertical metrics in whole pixels; height = ascent + descent.
struct UTextMetrics
{
    int32_t height = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t leading = 0;
};

// An outline that strokePath and fillPath can draw: it adds itself to the
// current path of a physical device, in the coordinates that its transform
// maps to the device's (a draw port writes its own transform in first).
class UDrawOutline : public CmObject
{
public:
    virtual void addOutline(UPhysicalDrawDevice* device) = 0;

    UTransform2D transform;

    CM_DECLARE_IDENTITY(UDrawOutline, CmObject)
};

// The one drawing interface of the toolkit. Coordinates are pixels with the
// origin top-left, y growing downward; lines and outlines use the pen, fills
// the brush, text the font and its colour, and everything the clip. Texts are
// 8-bit in the default encoding; a null text draws and measures nothing.
// Main thread only.
class UDrawDevice : public CmObject
{
public:
    // Placement flags of drawStringInRect: low four bits horizontal, next four vertical.
    enum : int32_t {
        kAlignLeft = 0x01,
        kAlignRight = 0x02,
        kAlignTop = 0x10,
        kAlignBottom = 0x20,
    };

    // Draws from the pen position to the point; the pen moves there even when nothing is drawn.
    virtual void lineTo(const FTypes::Point& p) = 0;
    virtual void moveTo(const FTypes::Point& p) = 0;
    virtual void moveBy(const FTypes::Point& d) = 0;
    // Independent segments x1, y1, x2, y2; the count is of int32 values.
    virtual void drawLines(const int32_t* values, int32_t count) = 0;
    virtual void eraseRect(const FTypes::Rect& r) = 0;
    // Outlines inside the rectangle's bounds.
    virtual void frameRect(const FTypes::Rect& r) = 0;
    virtual void fillRect(const FTypes::Rect& r) = 0;
    virtual void fillRoundRect(const FTypes::Rect& r, int32_t radius) = 0;
    virtual void invertRect(const FTypes::Rect& r) = 0;
    virtual void frameOval(const FTypes::Rect& r) = 0;
    virtual void fillOval(const FTypes::Rect& r) = 0;
    virtual void framePolygon(const UPolygon& polygon) = 0;
    virtual void fillPolygon(const UPolygon& polygon) = 0;
    virtual void drawPolyline(const UPolygon& polygon) = 0;
    virtual void setPen(const UPen& pen) = 0;
    virtual void setPenColor(int32_t paletteIndex) = 0;
    // Callers may change it in place.
    virtual UPen& getPen() = 0;
    virtual void setBrush(const UBrush& brush) = 0;
    virtual void setBrushColor(int32_t paletteIndex) = 0;
    virtual UBrush& getBrush() = 0;
    virtual void setFont(const UFont& font) = 0;
    virtual UFont& getFont() = 0;
    // One line placed by the flags; not clipped to the rectangle.
    virtual void drawStringInRect(const char* text, const FTypes::Rect& r, int32_t flags, int32_t margin) = 0;
    // The baseline starts at the point.
    virtual void drawString(const char* text, const FTypes::Point& p) = 0;
    virtual void drawChar(char c, const FTypes::Point& p) = 0;
    virtual int32_t getStringWidth(const char* text) = 0;
    // (0, 0, width, height of the font).
    virtual void getStringExtent(const char* text, FTypes::Rect& out) = 0;
    virtual void getFontMetrics(UTextMetrics& out) = 0;
    // The whole bitmap with its top-left corner at the point.
    virtual void drawBitmap(UBitmap* bitmap, const FTypes::Point& p, int32_t mode) = 0;
    virtual void drawBitmapPart(UBitmap* bitmap, const FTypes::Rect& source, const FTypes::Rect& dest,
                                int16_t mode) = 0;
    virtual void scrollRect(const FTypes::Rect& r, const FTypes::Point& d) = 0;
    virtual void drawBitmapAlpha(UBitmap* bitmap, const FTypes::Rect& source, const FTypes::Rect& dest,
                                 uint8_t alpha, int32_t mode) = 0;
    // With `build` the outline first adds itself to the current path.
    virtual void strokePath(UDrawOutline* outline, bool build) = 0;
    virtual void fillPath(UDrawOutline* outline, bool build) = 0;
    // The device keeps a copy; null removes the shadow.
    virtual void setShadow(const UShadow* shadow) = 0;
    virtual void setClipRect(const FTypes::Rect& r) = 0;
    virtual void setObjectTransform(UDrawOutline* outline) = 0;
    virtual void getClipRect(FTypes::Rect& out) = 0;

    CM_DECLARE_IDENTITY(UDrawDevice, CmObject)
};

// Collects line segments and hands them to a device in one drawLines call
// when full or when flushed; a segment that continues the last one on the
// same horizontal or vertical line is merged into it. Made on the stack.
class ULineBatch
{
public:
    // Takes the device's pen, with antialiasing on.
    ULineBatch(UDrawDevice* device, int32_t segments);
    ~ULineBatch();
    ULineBatch(const ULineBatch&) = delete;
    ULineBatch& operator=(const ULineBatch&) = delete;

    // Mode, style, width, colour and alpha; antialiasing stays on.
    void setPen(const UPen& pen);
    void addLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void flush();

    int32_t getCount() const { return count; }
    const int32_t* getValues() const { return values; }

private:
    UDrawDevice* device;
    UPen pen;
    int32_t* values;
    int32_t capacity;
    int32_t count = 0;
};
