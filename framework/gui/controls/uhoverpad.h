#pragma once
#include "framework/gui/controls/ucontrol.h"

#include <cstdint>

class UTimer;

// An invisible control whose value is 1 while it is the active hover pad,
// 0 otherwise. One pad in the whole program is active at a time. Activation
// may wait a moment ("hesitate") or need a modifier key ("modified").
class UHoverPad : public UControl
{
public:
    enum : int32_t {
        kHesitate = 0x1,
        kModified = 0x2,
    };
    static constexpr uint32_t kHesitation = 75;

    UHoverPad();
    UHoverPad(const FTypes::Rect& frame, UValue* value, int32_t flags);
    UHoverPad(const UHoverPad& other);
    ~UHoverPad() override;

    // Deactivates the active pad (value 0) before the new one gets value 1.
    static void setActivePad(UHoverPad* pad);
    static UHoverPad* getActivePad();
    int32_t getPadFlags() const { return padFlags; }
    UTimer* getTimer() const { return timer; }

    bool onMouseEnter(const FTypes::Point& p) override;
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;
    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool redrawRect(const FTypes::Rect& r) override;

    CM_DECLARE_CLASS(UHoverPad, UControl)

private:
    void stopTimer();

    int32_t padFlags = 0;
    UTimer* timer = nullptr;
};
