#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

class UWindow;

// Lets the user drag a window by its content ("clientmovable") and resize a
// frameless, sizable window from its edges. One per application: the
// application makes it at start and deletes it at the end; windows reach it
// through the process-wide pointer and do nothing of this while there is
// none. A resize follows the mouse events that reach the window until the
// button is released; Escape puts the old frame back. Main thread.
class UWindowMover : public CmObject
{
public:
    enum : int32_t {
        kEnabled = 0x1,
        kMoving = 0x2,
    };

    UWindowMover();
    ~UWindowMover() override;
    UWindowMover(const UWindowMover&) = delete;
    UWindowMover& operator=(const UWindowMover&) = delete;
    UWindowMover* clone() const override { return nullptr; }

    // The process's mover, or null. Not owned by the pointer.
    static UWindowMover* get();
    static void set(UWindowMover* mover);

    virtual bool canResizeFromEdges(UWindow* window, const FTypes::Point& p);
    // A press that no view took, with the button still down.
    virtual bool onMouseDown(UWindow* window);
    virtual void beginMove(UWindow* window);
    // Follows the mouse (global coordinates).
    virtual void moveTo(UWindow* window, const FTypes::Point& mouse);
    virtual void endMove(UWindow* window);
    // Starts resizing at the edges named by the directions (-1 left or top,
    // 1 right or bottom); false when both are 0.
    virtual bool trackResize(UWindow* window, int32_t horizontal, int32_t vertical);
    virtual bool disable();
    virtual bool enable();

    // What the window hands on while it is being moved or resized.
    bool isTracking(const UWindow* window) const { return window && window == tracked; }
    UWindow* getTracked() const { return tracked; }
    void trackMouse(UWindow* window, const FTypes::Point& mouse);
    void trackEnd(UWindow* window);
    // Puts the frame from before the resize back.
    void cancelResize(UWindow* window);

    const UPoint& getEdge() const { return edge; }
    int32_t getFlags() const { return flags; }

    CM_DECLARE_IDENTITY(UWindowMover, CmObject)

private:
    void resizeTo(UWindow* window, const FTypes::Point& mouse);
    void finishResize(UWindow* window);

    UPoint offset;
    UPoint edge { 5, 5 };
    int32_t flags = kEnabled;
    // The resize under way.
    UWindow* tracked = nullptr;
    int32_t horizontal = 0;
    int32_t vertical = 0;
    URect startFrame;
    FTypes::Rect limits;
    FTypes::Point startMouse;
    FTypes::Point lastMouse;
};

// A grip that resizes its window while dragged (directions as the mover's).
class USizeHandle : public UView
{
public:
    USizeHandle(const FTypes::Rect& frame = FTypes::Rect(), int32_t horizontal = 1, int32_t vertical = 1);

    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point& p) override;

    CM_DECLARE_CLASS(USizeHandle, UView)

private:
    int32_t horizontal;
    int32_t vertical;
};
