#pragma once
#include "framework/gui/controls/ucontrol.h"

#include <cstdint>

class UBitmap;

// Shows one frame of a vertical strip of frames, picked by the value.
// Main thread.
class UBitmapDisplay : public UControl
{
public:
    enum : int32_t { kDisabledLook = 0x1, kHideDisabled = 0x2 };

    UBitmapDisplay(const FTypes::Rect& frame, UValue* value, UBitmap* bitmap, int32_t style);
    UBitmapDisplay() = default;
    UBitmapDisplay(const UBitmapDisplay& other);
    ~UBitmapDisplay() override;

    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool isValueEditor() const override { return false; }

    // The part of the strip shown for the value now.
    FTypes::Rect getSourceRect() const;
    UBitmap* getBitmap() const { return bitmap; }

    CM_DECLARE_CLASS(UBitmapDisplay, UControl)

private:
    UBitmap* bitmap = nullptr;
    int32_t style = 0;
};

// A bar meter: the part of a full picture up to the value, the rest from an
// empty picture, in whole steps, with an optional one-step marker at a
// second value's level. It may be dragged; the wheel never moves it.
// Main thread.
class UBitmapScale : public UControl
{
public:
    enum : int32_t { kVertical = 0x1, kDraggable = 0x2 };

    UBitmapScale(const FTypes::Rect& frame, UValue* value, int32_t style, UBitmap* full, UBitmap* empty,
                 const FTypes::Point& offset);
    UBitmapScale(const FTypes::Rect& frame, UValue* value, UValue* second, int32_t style, UBitmap* full,
                 UBitmap* empty, const FTypes::Point& offset);
    UBitmapScale() = default;
    UBitmapScale(const UBitmapScale& other);
    ~UBitmapScale() override;

    virtual float getPosition() const;
    virtual float getSecondPosition() const;

    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;
    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool isValueEditor() const override { return style & kDraggable; }

    void setStep(int32_t pixels) { step = pixels > 0 ? pixels : 1; }
    int32_t getStep() const { return step; }
    // The view rectangles drawn from the full picture, from the empty one
    // and for the marker; empty when not drawn.
    void getParts(FTypes::Rect& full, FTypes::Rect& empty, FTypes::Rect& marker) const;

    CM_DECLARE_CLASS(UBitmapScale, UControl)

private:
    int32_t step = 1;
    UValue* second = nullptr;
    UBitmap* fullBitmap = nullptr;
    UBitmap* emptyBitmap = nullptr;
    FTypes::Point offset;
    int32_t style = 0;
};
