#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/core/fcontroller.h"
#include "framework/core/ftypesstring.h"

#include <climits>
#include <cstdint>
#include <vector>

class UStringValue;
class UView;
class UWindow;

// What follows the pointer over views with tooltips (a status line, for
// instance), registered with the tooltip collection.
class IToolTipDisplay
{
public:
    // The pointer is over the tip view; the point is in the source view's coordinates.
    virtual void tipViewChanged(UView* source, const FTypes::Point& p, UView* tipView) = 0;
    // Stop following the current tip view.
    virtual void releaseView() = 0;

protected:
    ~IToolTipDisplay() = default;
};

// The tags that show a view's tooltip after the pointer rested on it for
// 600 ms, and the displays that follow the pointer. The controller feeds it
// pointer moves over the active window and hides the tag on clicks, keys
// and window changes; views tell it when they disappear. The tag is a small
// pop-up window below the view. Main thread.
class UToolTipCollection : public CmObject
{
public:
    enum : int32_t {
        kShowTags = 0x1,
        kTellDisplays = 0x2,
    };
    enum : int32_t {
        kIdle = 0,
        kWaiting = 1,
        kShown = 2,
    };
    static constexpr int32_t kDelay = 600;

    UToolTipCollection() = default;
    UToolTipCollection(const UToolTipCollection& other);
    UToolTipCollection& operator=(const UToolTipCollection&) = delete;
    ~UToolTipCollection() override;

    // The pointer moved over the window (a point in its coordinates); true.
    bool onMouseMove(UView* window, const FTypes::Point& p);
    // "Idle" ends the wait; the tag follows in the same loop step ("ShowToolTip").
    int32_t receiveMessage(FMessage* message) override;
    // Hides the tag and ends a wait; true.
    bool hide();
    void viewRemoved(UView* view);
    // The innermost, top-most view under the point that has a tooltip.
    UView* findTipView(UView* view, const FTypes::Point& p);
    // For views that track the pointer themselves: the displays hear where it is.
    void notifyDisplays(UView* view);

    void addDisplay(IToolTipDisplay* display);
    void removeDisplay(IToolTipDisplay* display);
    int32_t countDisplays() const { return int32_t(displays.size()); }
    int32_t getFlags() const { return flags; }
    void setFlags(int32_t value) { flags = value; }
    int32_t getState() const { return state; }
    UView* getShownView() const { return shownView; }
    UView* getPendingView() const { return pendingView; }
    // The tag on screen: its text and global frame; false when none is up.
    bool getTag(FTypes::String& text, FTypes::Rect& frame) const;
    UWindow* getTagWindow() const { return tagWindow; }

    CM_DECLARE_CLASS(UToolTipCollection, CmObject)

private:
    void hideTag();
    void showTag(UView* view, const char* text);
    void stopWaiting();

    UView* shownView = nullptr;
    int32_t state = kIdle;
    int32_t flags = kShowTags | kTellDisplays;
    std::vector<IToolTipDisplay*> displays;
    UView* pendingView = nullptr;
    uint32_t waitStart = 0;
    FTypes::Point lastPoint { INT32_MIN, INT32_MIN };
    UWindow* tagWindow = nullptr;
    bool tagPending = false;
};

extern UToolTipCollection gToolTipCollection;

// The classes made on this one, for the callers of this header.
#include "framework/gui/app/utooltipdisplay.h"
