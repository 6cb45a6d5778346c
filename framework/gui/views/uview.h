#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"

#include <cstdint>
#include <memory>
#include <vector>

class CmArray;
class FAttributes;
class UBrush;
class UDrawDevice;
class UScheme;
class UWindow;
struct UKeyCode;

class UView;
// A search predicate: a member operation called on each candidate with the argument.
using UViewPredicate = bool (UView::*)(const void* argument) const;

// The node of the view tree: every visible thing of the toolkit. A view owns
// its subviews (the first drawn first, the last on top); the parent pointer is
// not counted. Its frame is in the parent's content coordinates; its bounds
// give the content area relative to the frame's top-left corner, so a border
// is a bounds origin above (0, 0). Everything here runs on the main thread.
class UView : public CmObject
{
public:
    enum : uint32_t {
        kVisible = 0x0001,
        kFocusable = 0x0004,
        kSecondaryClicks = 0x0008,
        kHilited = 0x0010,
        kNoChildLayout = 0x0020,
        kLayoutAlways = 0x0040,
        kDisabled = 0x0080,
        kAttachLeft = 0x0100,
        kAttachTop = 0x0200,
        kAttachRight = 0x0400,
        kAttachBottom = 0x0800,
        kAttachMask = 0x0F00,
        kStoredWithWindow = 0x1000,
        kNoDragScroll = 0x2000,
        kHover = 0x4000,
    };
    // Change notice after a view laid out its subviews.
    enum : int32_t { kLayoutChanged = 11 };
    // Directions of the push operations: bit 0 the vertical axis, bit 1 towards larger coordinates.
    enum : int32_t {
        kPushLeft = 0,
        kPushUp = 1,
        kPushRight = 2,
        kPushDown = 3,
    };

    UView();
    explicit UView(const FTypes::Rect& frame, const char* name = nullptr);
    // A clone shares neither subviews nor draw device nor parent.
    UView(const UView& other);
    UView& operator=(const UView&) = delete;
    ~UView() override;

    // Drawing and invalidation. Rectangles are in content coordinates unless
    // the name says frame.
    virtual bool draw(const FTypes::Rect& update);
    virtual bool drawBackground(const FTypes::Rect& updateInFrame);
    virtual bool setHilite(bool state);
    virtual bool setHover(bool state);
    virtual bool invalidRect(const FTypes::Rect& r);
    virtual bool validRect(const FTypes::Rect& r);
    virtual bool redrawRect(const FTypes::Rect& r);
    virtual bool isUpdateDeferred() const;
    virtual bool isVisible() const;
    virtual bool show();
    virtual bool hide();
    virtual UScheme* getScheme() const;
    virtual UBrush* getBackground() const;
    virtual void setEnabled(bool state);
    virtual bool isFocusable() const { return flags & kFocusable; }
    // Shown by the nearest enclosing scroll view.
    virtual void drawFocusFrame(bool hasFocus);

    // Input. Points are in content coordinates unless the name says frame.
    virtual bool onMouseDown(const FTypes::Point& p);
    virtual bool onMouseUp(const FTypes::Point& p);
    virtual bool onMouseDownInFrame(const FTypes::Point& /*p*/) { return false; }
    virtual bool onMouseEnter(const FTypes::Point& /*p*/) { return false; }
    virtual bool onMouseMove(const FTypes::Point& /*p*/) { return false; }
    virtual bool onMouseLeave(const FTypes::Point& /*p*/) { return true; }
    virtual bool onKeyDown(const UKeyCode& key);
    virtual bool onKeyUp(const UKeyCode& /*key*/) { return false; }
    virtual void onFocus() {}
    virtual void onBlur() {}
    // The window became active or inactive.
    virtual bool activate(bool state);
    // Enables or disables the controls below, not the plain views.
    virtual void setSubviewsEnabled(bool state);
    // How a control enables itself and its value; a plain view just enables.
    virtual void setControlEnabled(bool state) { setEnabled(state); }
    // Milliseconds.
    virtual void onIdle(int64_t /*now*/) {}
    // Drag and drop: points in content coordinates, the drag package of the
    // shell. A plain view is no drop target.
    virtual bool onDragOver(const FTypes::Point& /*p*/, CmObject* /*drag*/) { return false; }
    virtual bool onDragLeave(const FTypes::Point& /*p*/, CmObject* /*drag*/) { return false; }
    virtual bool acceptsDrop(const FTypes::Point& /*p*/, CmObject* /*drag*/) { return true; }
    // The drop result: 0 not taken, 1 moved, 2 copied.
    virtual int32_t onDrop(const FTypes::Point& /*p*/, CmObject* /*drag*/) { return 0; }
    // The text for a tooltip at the point; the stored text here.
    virtual void getTooltip(FTypes::String& out, const FTypes::Point& p);

    // The tree.
    virtual bool addView(UView* view);
    virtual bool insertView(int32_t index, UView* view);
    virtual bool removeView(UView* view);
    virtual void removeAllViews();
    virtual bool isAncestorOf(const UView* view) const;
    virtual bool moveToTop(UView* subview);
    virtual bool moveToBottom(UView* subview);
    virtual void setName(const char* text);

    // Frames and layout.
    virtual bool setFrame(const FTypes::Rect& r, bool redraw);
    virtual bool syncNativeFrames();
    virtual bool onParentResized(const FTypes::Rect& oldBounds);
    virtual bool setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw);
    virtual void sizeToFit(int32_t marginRight, int32_t marginBottom);
    virtual void updateFrameFromPlatform() {}
    virtual void resetBounds();

    // Searches.
    virtual UView* findViewAt(const FTypes::Point& p, bool deep);
    virtual void collectViewsOfKind(const char* className, CmArray* array, bool deep);
    virtual bool containsPoint(const FTypes::Point& p) const;
    virtual UWindow* getWindow() const;
    virtual bool isAttached() const;

    // The device the view draws on, with a reference for the caller, and the
    // view's content origin on it added to the offset.
    virtual void setDrawDevice(UDrawDevice* device);
    virtual UDrawDevice* getDrawDevice(FTypes::Point& offset);
    // Adds the view's content origin in window coordinates; always true.
    virtual bool addWindowOffset(FTypes::Point& p) const;
    virtual bool onDetach(UView* parent);
    virtual bool onAttach(UView* parent);

    // A draw device that goes away while the view holds it unreferenced is forgotten.
    void update(CmObject* sender, int32_t message) override;

    // Draws one view for the deferred road: background, content, focus frame.
    static bool drawRect(UView* view, const FTypes::Rect& updateInFrame);
    bool invalidate();
    bool invalidateFrame();
    bool redraw();

    // The tree, without virtual dispatch.
    UView* getParent() const { return parent; }
    UView* getFirstSubview() const;
    UView* getLastSubview() const;
    UView* getNextSubview(const UView* subview) const;
    UView* getPreviousSubview(const UView* subview) const;
    int32_t getSubviewIndex(const UView* view) const;
    int32_t getSubviewCount() const { return subviews ? int32_t(subviews->size()) : 0; }
    // Null until the first insertion; bottom to top.
    const std::vector<UView*>* getSubviews() const { return subviews.get(); }
    bool isDescendantOf(const UView* view) const;
    int32_t getDepth() const;
    UView* findParentOfKind(const char* className) const;
    // The nearest scroll view among the parent and the two ancestors above it.
    UView* findScrollView() const;
    // Scrolls the enclosing scroll view so that the rectangle (content
    // coordinates) shows; true when a scroll value changed.
    bool makeRectVisible(const FTypes::Rect& r);
    bool makePointVisible(const FTypes::Point& p) { return makeRectVisible(FTypes::Rect(p.x, p.y, p.x, p.y)); }
    void collectViewsAt(const FTypes::Point& p, CmArray* array, bool deep);
    UView* findSubview(UViewPredicate predicate, const void* argument, bool deep) const;
    static UView* collectMatching(UView* view, UViewPredicate predicate, const void* argument, CmArray* array,
                                  bool deep);

    UView* findFirstSubviewIf(UViewPredicate predicate, const void* argument) const;
    UView* findLastSubviewIf(UViewPredicate predicate, const void* argument) const;
    UView* findNextSubviewIf(const UView* after, UViewPredicate predicate, const void* argument) const;
    UView* findPreviousSubviewIf(const UView* before, UViewPredicate predicate, const void* argument) const;
    UView* findFirstDeepIf(UViewPredicate predicate, const void* argument) const;
    UView* findLastDeepIf(UViewPredicate predicate, const void* argument) const;
    UView* findNextDeepIf(const UView* after, UViewPredicate predicate, const void* argument) const;
    UView* findPreviousDeepIf(const UView* before, UViewPredicate predicate, const void* argument) const;
    // Kind-of test by class name; a predicate for the searches.
    bool matchesKind(const void* className) const;

    const char* getName() const { return name.text(); }
    const char* getTooltip() const { return tooltip.text(); }
    void setTooltip(const char* text) { tooltip = text ? text : ""; }
    bool hasTooltip() const { return tooltip.length() > 0; }

    const URect& getFrame() const { return frame; }
    const URect& getBounds() const { return bounds; }
    int32_t getWidth() const { return bounds.getWidth(); }
    int32_t getHeight() const { return bounds.getHeight(); }
    URect getClientRect() const { return URect(0, 0, getWidth(), getHeight()); }
    URect getFrameExtent() const { return URect(0, 0, frame.getWidth(), frame.getHeight()); }
    uint32_t getFlags() const { return flags; }
    bool isEnabled() const { return !(flags & kDisabled); }
    bool isHilited() const { return flags & kHilited; }
    int32_t getAttachment() const { return int32_t(flags & kAttachMask); }
    void setAttachment(int16_t attachment);
    void setFocusable(bool state) { setFlag(kFocusable, state); }
    bool canTakeFocus() const { return isFocusable() && isEnabled(); }
    // A predicate for the searches: focusable, visible, enabled, not clipped away.
    bool isFocusCandidate(const void* argument) const;
    bool hasFocus() const;
    UView* findFirstFocusable() const { return findFirstDeepIf(&UView::isFocusCandidate, nullptr); }
    UView* findLastFocusable() const { return findLastDeepIf(&UView::isFocusCandidate, nullptr); }
    UView* findNextFocusable(const UView* after) const
    {
        return findNextDeepIf(after, &UView::isFocusCandidate, nullptr);
    }
    UView* findPreviousFocusable(const UView* before) const
    {
        return findPreviousDeepIf(before, &UView::isFocusCandidate, nullptr);
    }
    void setIdleEnabled(bool state);
    // A cursor of the windowing layer's set, shown while this view owns it.
    void setCursor(int32_t cursor);
    // Held now: 1 primary, 2 middle, 4 secondary.
    int32_t getMouseButtons() const;
    void getMousePosition(FTypes::Point& p) const;
    void setNoChildLayout(bool state) { setFlag(kNoChildLayout, state); }
    void setLayoutAlways(bool state) { setFlag(kLayoutAlways, state); }
    void setStoredWithWindow(bool state) { setFlag(kStoredWithWindow, state); }

    // Coordinate conversions in place.
    void parentToLocal(FTypes::Point& p) const;
    void localToParent(FTypes::Point& p) const;
    void parentToFrame(FTypes::Point& p) const;
    void frameToParent(FTypes::Point& p) const;
    void localToWindow(FTypes::Point& p) const;
    void windowToLocal(FTypes::Point& p) const;
    void frameToWindow(FTypes::Point& p) const;
    void windowToFrame(FTypes::Point& p) const;
    // Screen pixels: window coordinates plus the window's place; a tree
    // outside a window takes its root as the screen.
    void localToGlobal(FTypes::Point& p) const;
    void globalToLocal(FTypes::Point& p) const;
    void frameToGlobal(FTypes::Point& p) const;
    void globalToFrame(FTypes::Point& p) const;
    FTypes::Point getWindowOffset() const;

    // The part of the content area (or of the frame area) that no ancestor
    // clips away, in content (or frame) coordinates; false when empty.
    bool getVisibleRect(FTypes::Rect& out) const;
    bool getVisibleFrameRect(FTypes::Rect& out) const;

    // Push layout: the view's frame is already where it shall be.
    bool addViewPushing(UView* view, int32_t gap, int32_t direction);
    bool removeViewClosingGap(UView* view, int32_t gap, int32_t direction);
    static bool collectSiblingsInDirection(const std::vector<UView*>* siblings, const UView* view,
                                           std::vector<UView*>& out, int32_t direction);

    // Stored subview states of a root: "FrameRect", "SubViews" with "View Depth".
    bool storeSubviewStates(FAttributes& list);
    bool restoreSubviewStates(FAttributes& list);

    // Called for every view drawn on the deferred road, with the update
    // rectangle in frame coordinates. For the GUI driver's log.
    using DrawObserver = void (*)(UView* view, const FTypes::Rect& updateInFrame, void* context);
    static void setDrawObserver(DrawObserver observer, void* context);

    CM_DECLARE_CLASS(UView, CmObject)

protected:
    void setFlag(uint32_t bit, bool state) { flags = state ? (flags | bit) : (flags & ~bit); }
    void collectFlaggedBreadthFirst(std::vector<UView*>& out) const;
    // For views that hold some views by reference beside their subviews:
    // releases the held ones that are not subviews (those go with the subview
    // list) and empties the list.
    void releaseHeldViews(std::vector<UView*>& held);

    UView* parent = nullptr;
    std::unique_ptr<std::vector<UView*>> subviews;
    uint32_t flags = kVisible;
    UDrawDevice* drawDevice = nullptr;
    URect bounds;
    URect frame;
    FTypes::String name;
    FTypes::String tooltip;
};

// A frame and a number; nothing in the toolkit makes one.
class USubView : public CmObject
{
public:
    const URect& getRect() const { return rect; }
    void setRect(const FTypes::Rect& r) { rect = r; }
    int32_t getValue() const { return value; }
    void setValue(int32_t v) { value = v; }

    CM_DECLARE_CLASS(USubView, CmObject)

private:
    URect rect;
    int32_t value = 0;
};
