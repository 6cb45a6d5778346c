#pragma once
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <vector>

class UFilmStrip;

// A movable bar between two panes: the views of the first pane end at it,
// those of the second start after it, companions move with it. Horizontal
// separators move vertically, vertical ones horizontally. It keeps minimum
// pane sizes, drags live or as a ghost bar, returns to its first place on a
// double click, and stores its place with its window ("Position"). The views
// in its lists belong to their parents. Main thread.
class USeparatorView : public UView
{
    CM_DECLARE_IDENTITY(USeparatorView, UView)
public:
    enum : int32_t {
        kHorizontal = 0x1,
        kFixedSecond = 0x2,
        kFixedFirst = 0x4,
        kAdjustSecondOnly = 0x8,
        kAdjustFirstOnly = 0x10,
        kStretchFirst = 0x20,
        kLive = 0x40,
        kChained = 0x80,
        kThin = 0x100,
        kTileStrip = 0x200,
        kDisabledBar = 0x400,
        kResetOnDoubleClick = 0x800,
        kDragging = 0x1000,
    };
    enum class DrawRoutine : int32_t { stretch, tileHorizontally, tileVertically };

    USeparatorView();
    // Places the two views and itself between them; the strip gets a reference.
    USeparatorView(UView* first, UView* second, int32_t style, UFilmStrip* strip = nullptr);
    // The copy has lists of its own over the same views, which still belong
    // to their parents, and its own reference to the strip.
    USeparatorView(const USeparatorView& other);
    USeparatorView& operator=(const USeparatorView&) = delete;
    ~USeparatorView() override;
    USeparatorView* clone() const override { return new USeparatorView(*this); }

    void setMinSize1(int32_t size);
    void setMinSize2(int32_t size);
    int32_t getMinSize1() const { return minSize1; }
    int32_t getMinSize2() const { return minSize2; }
    void addFirstView(UView* view, bool adjust);
    void addSecondView(UView* view, bool adjust);
    void addCompanion(UView* view);
    UView* getFirstView(int32_t i) const;
    UView* getSecondView(int32_t i) const;
    UView* getCompanion(int32_t i) const;
    bool holdsView(const UView* view) const;
    bool holdsViewPointer(const UView* view) const;
    static int32_t getDefaultMinSize() { return 35; }
    static int32_t getDefaultThickness() { return 5; }
    // Moves the bar, its panes' edges and its companions.
    void moveBy(int32_t delta, bool redraw);
    void resetPosition();
    // The bar's top (horizontal) or left (vertical) in its parent.
    int32_t getPosition() const;
    int32_t getHomePosition() const { return homePosition; }
    int32_t getStyle() const { return style; }
    bool isHorizontal() const { return style & kHorizontal; }

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    bool draw(const FTypes::Rect& update) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    bool onAttach(UView* parent) override;

private:
    int32_t startOf(const FTypes::Rect& r) const { return isHorizontal() ? r.top : r.left; }
    int32_t endOf(const FTypes::Rect& r) const { return isHorizontal() ? r.bottom : r.right; }
    int32_t sizeOf(const FTypes::Rect& r) const { return endOf(r) - startOf(r); }
    void applyFrame(UView* view, const FTypes::Rect& r, bool redraw);
    // The horizontal separators above this one in the same parent, nearest the top first.
    std::vector<USeparatorView*> collectChain() const;
    void moveChain(int32_t delta);

    std::vector<UView*> firstViews;
    std::vector<UView*> secondViews;
    std::vector<UView*> companions;
    int32_t style = 0;
    int32_t minSize1 = 35;
    int32_t minSize2 = 35;
    int32_t homePosition = -1;
    UFilmStrip* filmStrip = nullptr;
    DrawRoutine drawRoutine = DrawRoutine::stretch;
};
