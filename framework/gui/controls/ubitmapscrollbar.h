#pragma once
#include "framework/gui/controls/ucontrol.h"

#include <cstdint>

class UBitmap;
class UBitmapCollection;
class UDrawPort;

// A scroll bar drawn from a skin's bitmap collection: two arrow buttons, a
// track and a thumb with end caps. Arrows step with auto-repeat, the track
// pages until the thumb reaches the pointer and then drags it; the wheel
// scrolls. Main thread.
class UBitmapScrollBar : public UControl
{
public:
    enum : int32_t { kVertical = 0x1, kTrackCaps = 0x2, kWholeTrack = 0x4, kNoArrows = 0x8 };
    enum : int32_t { kPartNone = 0, kPartFirstArrow, kPartSecondArrow, kPartPageBack, kPartPageForward, kPartThumb };
    static constexpr uint32_t kFirstDelay = 500;
    static constexpr uint32_t kRepeatDelay = 20;

    UBitmapScrollBar(const FTypes::Rect& frame, UBitmapCollection* bitmaps, int32_t style, UValue* value, bool stretch,
                     int32_t thumbExtra, int32_t drawMode);
    UBitmapScrollBar() = default;
    // Shares the collection with a reference of its own.
    UBitmapScrollBar(const UBitmapScrollBar& other);
    ~UBitmapScrollBar() override;

    virtual int32_t getRange() const;
    virtual int32_t getStyle() const { return style; }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    void resetBounds() override;

    // Lays the thumb out; its rectangle in view coordinates.
    FTypes::Rect layoutThumb();
    int32_t getTrackLength() const { return trackLength; }
    int32_t getThumbLength() const { return thumbLength; }
    int32_t getArrowSize() const { return arrowSize; }
    int32_t getLineStep() const { return lineStep; }
    int32_t getPageStep() const { return pageStep; }
    int32_t getPressedPart() const { return pressedPart; }
    bool hasNoThumb() const { return noThumb; }
    bool isVertical() const { return vertical; }

    CM_DECLARE_CLASS(UBitmapScrollBar, UControl)

private:
    UBitmap* bitmap(int32_t index) const;
    int32_t barLength() const { return vertical ? getHeight() : getWidth(); }
    void drawArrow(UDrawPort& port, const FTypes::Rect& r, bool first);
    void drawTrackPart(UDrawPort& port, FTypes::Rect r);
    void drawThumb(UDrawPort& port, FTypes::Rect r);
    void fillWith(UDrawPort& port, UBitmap* b, const FTypes::Rect& r);
    void tellWindow(const char* name);

    bool tile = false;
    bool noThumb = false;
    bool compact = false;
    bool vertical = false;
    int32_t trackLength = 1;
    int32_t thumbExtra = 2;
    int32_t drawMode = 4;
    int32_t pressedPart = kPartNone;
    UBitmapCollection* bitmaps = nullptr;
    int32_t range = 0;
    int32_t lineStep = 1;
    int32_t pageStep = 5;
    int32_t thumbLength = 0;
    int16_t arrowSize = 0;
    int16_t thickness = 0;
    int32_t style = 0;
};
