#pragma once
#include <vector>
#include "framework/gui/views/uview.h"

#include <cstdint>

class FPath;
class UAnimation;
class UBitmap;
class UValue;

// A bitmap shown in the view tree: one of several frames at its natural size
// in the top-left corner. With a listener, mouse notices ("MouseDown",
// "MouseUp", "MouseMove" with "Where" and "View") go to it first. The kinds
// below fill the view in their own ways. Main thread only.
class UImage : public UView
{
public:
    UImage();
    // A frame of width or height 0 or less takes the bitmap's.
    UImage(const FTypes::Rect& frame, UBitmap* bitmap);
    // Frames of count numbered bundle bitmaps from the first number on.
    UImage(const FTypes::Rect& frame, int32_t firstResource, int16_t count, const FPath* module = nullptr);
    UImage(const UImage& other);
    ~UImage() override;

    bool addFrame(UBitmap* bitmap);
    bool addFrameResource(int32_t number, const FPath* module = nullptr);
    bool selectFrame(int16_t index);
    // Replaces the current bitmap (removed from the frames); none shows nothing.
    bool setBitmap(UBitmap* bitmap);
    UBitmap* getBitmap() const { return current; }
    int32_t countFrames() const { return int32_t(frames.size()); }
    void setDrawMode(int16_t mode) { drawMode = mode; }
    int16_t getDrawMode() const { return drawMode; }
    void setListener(CmObject* object) { listener = object; }
    CmObject* getListener() const { return listener; }

    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseUp(const FTypes::Point& p) override;
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point&) override { return listener != nullptr; }

    CM_DECLARE_CLASS_UNREGISTERED(UImage, UView)

protected:
    void notify(const char* name, const FTypes::Point& p);

    UBitmap* current = nullptr;
    std::vector<UBitmap*> frames; // one reference each
    CmObject* listener = nullptr;
    int16_t drawMode = 4;
};

// The image view for a type value (its low byte: 1 scaled, 2/4/6 repeated, 8
// animated, 16/17 custom, 32 tiled margins, 64 tiled border, else plain);
// none for a custom image without a bitmap.
UImage* createImageView(const FTypes::Rect& frame, UBitmap* bitmap, int32_t type);
