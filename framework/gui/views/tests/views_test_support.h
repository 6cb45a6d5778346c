#pragma once
#include "framework/gui/views/uview.h"

#include <gtest/gtest.h>

#include <vector>

// A root that stands for a shown window: offset (0, 0), visible by its own
// flag, drawing at once unless deferred, and collecting what is invalidated.
class ViewsRoot : public UView
{
public:
    explicit ViewsRoot(const FTypes::Rect& frame = FTypes::Rect(0, 0, 400, 300))
        : UView(frame, "root")
    {
    }
    bool isVisible() const override { return flags & kVisible; }
    bool isUpdateDeferred() const override { return deferred; }
    bool addWindowOffset(FTypes::Point& p) const override
    {
        p = FTypes::Point();
        return true;
    }
    bool invalidRect(const FTypes::Rect& r) override
    {
        invalid.emplace_back(r);
        return true;
    }

    bool deferred = false;
    std::vector<FTypes::Rect> invalid;
};

// A view whose content is inset by a border on every side.
class ViewsBorderView : public UView
{
public:
    ViewsBorderView(const FTypes::Rect& frame, int32_t border)
        : UView(frame)
        , border(border)
    {
        resetBounds();
    }
    void resetBounds() override
    {
        bounds.set(border, border, frame.getWidth() - border, frame.getHeight() - border);
    }

private:
    int32_t border;
};

inline ::testing::AssertionResult viewsRectIs(const FTypes::Rect& r, int32_t l, int32_t t, int32_t rr, int32_t b)
{
    if (r == FTypes::Rect(l, t, rr, b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
                                         << ") is not (" << l << ", " << t << ", " << rr << ", " << b << ")";
}
