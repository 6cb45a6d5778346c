#pragma once
#include "framework/gui/views/uimage.h"

#include <cstdint>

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
