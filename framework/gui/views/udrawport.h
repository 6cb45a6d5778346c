#pragma once
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upolygon.h"

#include <cstdint>

class UOffscreen;
class UPhysicalDrawDevice;
class UView;

// A view offscreen for a rectangle of the view (content coordinates): it has
// no canvas, so a port given it draws the view straight on its device,
// limited to that rectangle.
UOffscreen* newViewOffscreen(UView* view, const FTypes::Rect& r);

// The drawing surface of one view for one drawing pass, made on the stack. It
// finds the physical device the view draws on, maps the view's coordinates
// onto it with an integer transform, clips to the view's visible part within
// the device's clip, and gives the device back as it found it when it goes.
// Without a device it draws nothing. Main thread only.
class UDrawPort : public UDrawDevice
{
public:
    explicit UDrawPort(UView* view);
    // Takes over the caller's reference to the offscreen. A usable offscreen
    // with an update rectangle is drawn into and handed to the view's parent's
    // device at the end; otherwise the view draws on its own device, clipped
    // to the offscreen's rectangle.
    UDrawPort(UView* view, UOffscreen* offscreen, const FTypes::Rect* update, int16_t flag);
    UDrawPort(const UDrawPort& other);
    UDrawPort& operator=(const UDrawPort&) = delete;
    ~UDrawPort() override;

    void lineTo(const FTypes::Point& p) override;
    void moveTo(const FTypes::Point& p) override;
    void moveBy(const FTypes::Point& d) override;
    // Maps the caller's values in place.
    void drawLines(const int32_t* values, int32_t count) override;
    // With the background brush of the view's window, which the device keeps.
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
    // A fresh pen of that colour: mode 0, style 0, width 1, alpha 1, no antialiasing.
    void setPenColor(int32_t paletteIndex) override;
    UPen& getPen() override;
    void setBrush(const UBrush& brush) override;
    void setBrushColor(int32_t paletteIndex) override;
    UBrush& getBrush() override;
    // The size follows the vertical scale.
    void setFont(const UFont& font) override;
    UFont& getFont() override;
    void drawStringInRect(const char* text, const FTypes::Rect& r, int32_t flags, int32_t margin) override;
    void drawString(const char* text, const FTypes::Point& p) override;
    void drawChar(char c, const FTypes::Point& p) override;
    // Measurements are the device's, unscaled.
    int32_t getStringWidth(const char* text) override;
    void getStringExtent(const char* text, FTypes::Rect& out) override;
    void getFontMetrics(UTextMetrics& out) override;
    void drawBitmap(UBitmap* bitmap, const FTypes::Point& p, int32_t mode) override;
    void drawBitmapPart(UBitmap* bitmap, const FTypes::Rect& source, const FTypes::Rect& dest,
                        int16_t mode) override;
    void scrollRect(const FTypes::Rect& r, const FTypes::Point& d) override;
    void drawBitmapAlpha(UBitmap* bitmap, const FTypes::Rect& source, const FTypes::Rect& dest, uint8_t alpha,
                         int32_t mode) override;
    void strokePath(UDrawOutline* outline, bool build) override;
    void fillPath(UDrawOutline* outline, bool build) override;
    void setShadow(const UShadow* shadow) override;
    // Within the visible rectangle.
    void setClipRect(const FTypes::Rect& r) override;
    void setObjectTransform(UDrawOutline* outline) override;
    void getClipRect(FTypes::Rect& out) override;

    virtual void useContentCoordinates();
    virtual void useFrameCoordinates();
    virtual UTransform2D& getTransform() { return transform; }
    virtual void scaleBy(const FTypes::Point& factor);
    virtual void getScale(FTypes::Point& out) const;
    virtual bool prepareText();
    virtual bool applyBrush();

    UView* getView() const { return view; }
    UPhysicalDrawDevice* getDevice() const { return device; }
    const URect& getVisibleRect() const { return visibleRect; }
    // What later clip rectangles are limited to, in the port's coordinates:
    // a port that draws for another view on an overlay takes that view's.
    void setVisibleRect(const FTypes::Rect& r) { visibleRect = r; }

    CM_DECLARE_CLASS_UNREGISTERED(UDrawPort, UDrawDevice)

private:
    void start();

    UView* view = nullptr;
    bool frameCoordinates = false;
    bool offscreenMode = false;
    URect savedClip;
    URect visibleRect;
    UTransform2D transform;
    UPhysicalDrawDevice* device = nullptr;
    bool hasUpdate = false;
    URect updateRect;
    int16_t flag = 0;
    bool limited = false;
    URect clipBeforeLimit;
    // Handed out by the getters when there is no device.
    UPen sparePen;
    UBrush spareBrush;
    UFont spareFont;
};
