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

// Stretched to the view, or with flags 0x100 fitted: proportions kept, only made smaller.
class UScaledImage : public UImage
{
public:
    enum : int32_t { kFit = 0x100 };

    UScaledImage(const FTypes::Rect& frame, UBitmap* bitmap, int32_t flags);
    UScaledImage(const UScaledImage& other) = default;

    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;

    int32_t getFlags() const { return flags; }

    CM_DECLARE_CLASS_UNREGISTERED(UScaledImage, UImage)

protected:
    int32_t flags;
};

// Repeated: flags 2 side by side, 2 and 4 in both directions, without 2 downwards.
class URepeatedImage : public UImage
{
public:
    URepeatedImage(const FTypes::Rect& frame, UBitmap* bitmap, int32_t flags);
    URepeatedImage(const URepeatedImage& other) = default;

    bool drawBackground(const FTypes::Rect& updateInFrame) override;

    int32_t getFlags() const { return flags; }

    CM_DECLARE_CLASS_UNREGISTERED(URepeatedImage, UImage)

protected:
    int32_t flags;
};

// A frame picture whose margins stay unscaled; the margin image repeats its
// centre too, the border image leaves it to what lies below.
class UTiledMarginImage : public UImage
{
public:
    UTiledMarginImage(const FTypes::Rect& frame, UBitmap* bitmap, int32_t type, const URect& margins);
    UTiledMarginImage(const FTypes::Rect& frame, UBitmap* bitmap, int32_t type, int32_t margin);
    UTiledMarginImage(const UTiledMarginImage& other) = default;

    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    void resetBounds() override;

    const URect& getMargins() const { return margins; }

    CM_DECLARE_CLASS_UNREGISTERED(UTiledMarginImage, UImage)

protected:
    URect margins;
    int32_t type;
};

class UTiledBorderImage : public UTiledMarginImage
{
public:
    using UTiledMarginImage::UTiledMarginImage;
    UTiledBorderImage(const UTiledBorderImage& other) = default;

    bool drawBackground(const FTypes::Rect& updateInFrame) override;

    CM_DECLARE_CLASS_UNREGISTERED(UTiledBorderImage, UImage)
};

// A film strip played by an animation while the view is attached, visible
// and its value (when it has one) not 0; flags bit 0 starts it by itself.
class UAnimatedImage : public UImage
{
public:
    UAnimatedImage(const FTypes::Rect& frame, UBitmap* bitmap, int32_t flags, UValue* value, int32_t animationFlags);
    UAnimatedImage(const UAnimatedImage& other);
    ~UAnimatedImage() override;

    UAnimation* getAnimation() const { return animation; }
    void setAnimation(UAnimation* value);
    void setValue(UValue* value);
    void setAutoStart(bool state) { flags = state ? flags | 1 : flags & ~1; }
    bool isAutoStart() const { return flags & 1; }
    void startAnimation();
    void stopAnimation();

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    bool show() override;
    bool hide() override;
    bool onAttach(UView* parent) override;
    bool onDetach(UView* parent) override;

    CM_DECLARE_CLASS_UNREGISTERED(UAnimatedImage, UImage)

protected:
    UAnimation* animation = nullptr;
    int32_t flags;
    UValue* value = nullptr;
};

// A copy of a source bitmap at a size; the source itself at its own size.
class UScaledBitmap : public CmObject
{
public:
    UScaledBitmap(UBitmap* source, const UPoint& size);
    UScaledBitmap(const UScaledBitmap&) = delete;
    ~UScaledBitmap() override;

    void setSize(const UPoint& size);
    void setSource(UBitmap* bitmap);
    UBitmap* getSource() const { return source; }
    UBitmap* getScaled() const { return scaled; }
    const UPoint& getSize() const { return size; }

    CM_DECLARE_IDENTITY(UScaledBitmap, CmObject)

private:
    UBitmap* source;
    UBitmap* scaled = nullptr;
    UPoint size;
};

// A picture the user may replace by an image file; flags bit 0 scales it to the view.
class UCustomImage : public UImage
{
public:
    UCustomImage(const FTypes::Rect& frame, UBitmap* bitmap, int32_t flags, const char* defaultsKey);
    // The same picture and chosen path, with a scaled copy of its own.
    UCustomImage(const UCustomImage& other);
    ~UCustomImage() override;

    // False, changing nothing, when the file does not read as an image.
    bool setCustomImage(FPath* path);
    virtual void skinChanged() {}
    // Forgets the chosen picture and shows the skin's again.
    virtual void resetToSkin();
    FPath* getCustomPath() const { return customPath; }
    UScaledBitmap* getScaledBitmap() const { return scaled; }

    bool drawBackground(const FTypes::Rect& updateInFrame) override;

    CM_DECLARE_IDENTITY(UCustomImage, UImage)
    UCustomImage* clone() const override { return new UCustomImage(*this); }

private:
    FTypes::String defaultsKey;
    int32_t flags;
    FPath* customPath = nullptr;
    UScaledBitmap* scaled;
};

// The image view for a type value (its low byte: 1 scaled, 2/4/6 repeated, 8
// animated, 16/17 custom, 32 tiled margins, 64 tiled border, else plain);
// none for a custom image without a bitmap.
UImage* createImageView(const FTypes::Rect& frame, UBitmap* bitmap, int32_t type);
