#pragma once
#include "framework/gui/views/uview.h"

// A view that never shows: a skin's placeholder. It declines the wheel and
// has no identity of its own, so it answers as a plain view.
class UInvisibleView : public UView
{
public:
    UInvisibleView() { flags &= ~kVisible; }
    explicit UInvisibleView(const FTypes::Rect& frame)
        : UView(frame)
    {
        flags &= ~kVisible;
    }

    bool show() override { return true; }
    bool hide() override { return true; }
    // "WantsWheel" is answered -1.
    int32_t receiveMessage(FMessage* message) override;
};
