#pragma once
#include "framework/core/funknown.h"
#include "sampler/pluginui/iplugview.h"

#include <cstdint>

// What a component that draws its own view gets from the host: a host view
// made by id through the host classes, the look of its scheme, a drawing
// context for each draw, and polygons to fill and draw. Rectangles and
// points are in the host view's own coordinates; colours are 0xRRGGBB.
// Results 0 done, 1 not found, unless said.

class IScheme;

class IHostView : public FUnknown
{
public:
    // The object the view hosts (held), or null.
    virtual int32_t setHostedView(FUnknown* view) = 0;
    // Null: the whole view.
    virtual int32_t invalidRect(const ViewRect* rect) = 0;
    // Invalidates, then the window draws at once. Null: the whole view.
    virtual int32_t redrawRect(const ViewRect* rect) = 0;
    // 1 primary, 2 middle, 4 secondary; written and answered.
    virtual int32_t getMouseButtons(int32_t* buttons) = 0;
    virtual int32_t getMousePosition(int32_t* x, int32_t* y) = 0;
    // No reference added.
    virtual int32_t getScheme(IScheme** scheme) = 0;

    static constexpr FUID iid { 0xFE89F65F, 0xC2784099, 0xAD9C9424, 0xA61BC938 };

protected:
    ~IHostView() = default;
};

class IHostView2 : public FUnknown
{
public:
    virtual int32_t localToWindow(ViewPoint* point) = 0;
    virtual int32_t localToGlobal(ViewPoint* point) = 0;

    static constexpr FUID iid { 0xD47F0778, 0x0AAA4C74, 0x897CA808, 0xAC43B590 };

protected:
    ~IHostView2() = default;
};

class IScheme : public FUnknown
{
public:
    virtual int32_t getColor(const char* name, uint32_t* rgb) = 0;
    // "margin" ... "columnheaderheight", compared exactly.
    virtual int32_t getMetric(const char* name, int32_t* metric) = 0;
    // The scheme's font object, no reference added; null and 1 when unknown.
    virtual int32_t getFontByName(const char* name, FUnknown** font) = 0;

    static constexpr FUID iid { 0xA142ACAC, 0xFCE644C3, 0x9771DD29, 0x5901F67F };

protected:
    ~IScheme() = default;
};

// Valid only during the draw call it is handed to.
class IDrawContext : public FUnknown
{
public:
    virtual void setPen(uint32_t rgb, int32_t width, float alpha) = 0;
    virtual void setBrush(uint32_t rgb, float alpha) = 0;
    // An empty or null name keeps the current font; scale 1 is unscaled.
    virtual void setFont(const char* name, int32_t size, int32_t style, float scale) = 0;
    virtual void setFontObject(FUnknown* font) = 0;
    virtual void setTextColor(uint32_t rgb) = 0;
    virtual void drawLine(const ViewPoint* from, const ViewPoint* to) = 0;
    // Mode 0 outlines, 1 fills, 2 fills then outlines; others draw nothing.
    virtual void drawRect(const ViewRect* rect, int32_t mode) = 0;
    virtual void drawEllipse(const ViewRect* rect, int32_t mode) = 0;
    virtual void drawPolygon(FUnknown* polygon, int32_t mode) = 0;
    virtual void drawPolyline(FUnknown* polygon) = 0;
    virtual void drawString(const char* text, const ViewRect* rect, int32_t alignment, int32_t margin) = 0;
    // Written and answered.
    virtual int32_t getStringWidth(const char* text, int32_t* width) = 0;
    virtual void drawBitmapAt(FUnknown* bitmap, const ViewPoint* point) = 0;
    virtual void setClipRect(const ViewRect* rect) = 0;
    virtual void getClipRect(ViewRect* rect) = 0;
    virtual void drawBitmap(FUnknown* bitmap, const ViewRect* source, const ViewRect* destination) = 0;
    virtual void scrollRect(const ViewRect* rect, const ViewPoint* delta) = 0;
    virtual void drawBitmapAlpha(FUnknown* bitmap, const ViewRect* source, const ViewRect* destination,
                                 uint8_t alpha) = 0;

    static constexpr FUID iid { 0x16F6C1B5, 0x6D8948E9, 0xAAF45D33, 0xB5EE82F2 };

protected:
    ~IDrawContext() = default;
};

class IPolygon : public FUnknown
{
public:
    virtual void addPoint(const ViewPoint* point) = 0;
    virtual void clear() = 0;

    static constexpr FUID iid { 0x5C208435, 0xB7864DC6, 0xBD23ED67, 0x324F04E1 };

protected:
    ~IPolygon() = default;
};

// What a component's object in a host view must do; it may also answer
// IPlugView and IPlugView2 for attachment, idle, wheel, keys, size and focus.
class IHostViewClient : public FUnknown
{
public:
    virtual void drawClient(IDrawContext* context, const ViewRect* update) = 0;
    // 0 when the click was taken.
    virtual int32_t mouseDownClient(int32_t x, int32_t y, int32_t modifiers) = 0;

    static constexpr FUID iid { 0x2F8C4E10, 0x7A3B4D19, 0x9C51E6A2, 0x4B0D8F37 };

protected:
    ~IHostViewClient() = default;
};
