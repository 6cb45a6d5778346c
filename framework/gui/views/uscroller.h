#pragma once
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

class UScrollValue;
class UValue;

// Scrolls the scroll view around a view while something is dragged near its
// edge: check computes what to scroll, scroll applies it.
class UScroller : public CmObject
{
public:
    explicit UScroller(int32_t margin = 16)
        : margin(margin)
    {
    }
    void reset();
    bool check(UView* view);
    void scroll();
    void stop() {}
    int32_t getHDelta() const { return hDelta; }
    int32_t getVDelta() const { return vDelta; }

    CM_DECLARE_CLASS_UNREGISTERED(UScroller, CmObject)

private:
    int32_t margin;
    int32_t hDelta = 0;
    int32_t vDelta = 0;
    UScrollView* scrollView = nullptr;
};
