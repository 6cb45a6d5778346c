#pragma once
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/uscrollclient.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

class UScrollValue;
class UValue;

// A larger client view seen through a clip view, with horizontal and
// vertical bars that may come and go with the client's size, an optional
// header above the clip, and a frame. Each axis is a scroll value that the
// view follows as its dependent, whoever moves it. Main thread.
class UScrollView : public UView
{
    CM_DECLARE_IDENTITY(UScrollView, UView)
public:
    enum : uint64_t {
        kHorizontalBar = 0x1,
        kVerticalBar = 0x2,
        kHeader = 0x8,
        kSchemeFrame = 0x10,
        kGroupFrame = 0x20,
        kHeaderFollows = 0x40,
        kTransparent = 0x80,
        kPaintAroundClient = 0x100,
        kOwnVerticalRange = 0x200,
        kOwnHorizontalRange = 0x400,
        kNoBitCopy = 0x800,
        kWheelHorizontal = 0x1000,
        kBarAccessories = 0x2000,
        kKeepTextInput = 0x4000,
        kAutoHorizontalBar = 0x8000,
        kAutoVerticalBar = 0x10000,
    };

    UScrollView();
    // Header height -1: the application scheme's column header height.
    UScrollView(const FTypes::Rect& frame, uint64_t style, UView* client = nullptr, int32_t headerHeight = -1);
    // The copy makes its own clip, bars and scroll values, and clones of the
    // client and header where they can be cloned.
    UScrollView(const UScrollView& other);
    UScrollView& operator=(const UScrollView&) = delete;
    ~UScrollView() override;
    UScrollView* clone() const override { return new UScrollView(*this); }

    // The old client stays the caller's.
    bool setContentView(UView* view);
    UView* getClientView() const { return client; }
    UView* getHeaderView() const { return header; }
    bool setHeaderView(UView* view);
    void setHeaderHeight(int32_t pixels);
    UScrollClient* getClipView() const { return clip; }
    UValue* getHScrollValue() const { return hValue; }
    UValue* getVScrollValue() const { return vValue; }
    void setHScrollValue(UValue* value);
    void setVScrollValue(UValue* value);
    int32_t getHScrollPosition() const;
    int32_t getVScrollPosition() const;
    void setHScrollPosition(int32_t position);
    void setVScrollPosition(int32_t position);
    bool setStepSize(int32_t horizontal, int32_t vertical);
    int32_t getHStepSize() const { return hStep; }
    int32_t getVStepSize() const { return vStep; }
    void setWheelAmounts(int32_t horizontal, int32_t vertical);
    void setHBarInsets(int32_t left, int32_t right);
    void setVBarInsets(int32_t top, int32_t bottom);
    bool addBars(uint64_t bits);
    bool removeBars(uint64_t bits);
    UView* getHBar() const { return hBar; }
    UView* getVBar() const { return vBar; }
    uint64_t getStyle() const { return style; }
    // Bars of the small control size, thinner than the scheme's bar width.
    void setSmallBars(bool small);
    bool hasSmallBars() const { return smallBars; }
    static constexpr int32_t kSmallBarWidth = 11;
    // Axis 1 / -1 horizontal forward / back, 2 / -2 vertical.
    bool scrollByLine(int32_t axis);
    bool scrollByPage(int32_t axis);
    void setBackground(const UBrush& brush);
    UBrush* getBackground() const override;
    bool clientContainsPoint(const FTypes::Point& p) const;
    int32_t getClipWidth() const;
    int32_t getClipHeight() const;
    void updateAutoBars();
    void updateScrollRanges();

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    void resetBounds() override;
    void drawFocusFrame(bool) override {}
    int32_t getHeaderHeight() const { return headerHeight; }

protected:
    // A copy of the other's scroll part around a client of the caller's (may be null), without a header.
    UScrollView(const UScrollView& other, UView* client);
    // Scroll positions as the other's, within the ranges of this view's client.
    void copyScrollPositions(const UScrollView& other);

private:
    void build();
    int32_t barWidth() const;
    void updateCornerFlag();
    FTypes::Rect getClipRect() const;
    FTypes::Rect getHBarRect();
    FTypes::Rect getVBarRect();
    void layoutBars();
    void setAxisValue(UValue*& slot, UValue* value, UView* bar);
    bool scrollBy(int32_t axis, bool page);

    uint64_t style = 0;
    bool corner = false;
    UView* client = nullptr;
    UScrollClient* clip = nullptr;
    UView* header = nullptr;
    int32_t headerHeight = 0;
    URect barInsets { -1, -1, -1, -1 };
    UView* hBar = nullptr;
    UView* vBar = nullptr;
    UValue* hValue = nullptr;
    UValue* vValue = nullptr;
    int32_t hOffset = 0;
    int32_t vOffset = 0;
    int32_t hStep = -1;
    int32_t vStep = -1;
    int32_t hWheel = -1;
    int32_t vWheel = -1;
    bool updatingBars = false;
    bool smallBars = false;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/views/uscroller.h"
