#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"

#include <map>

class FSwitchNode;
class UAnimatedBitmap;
class UAnimation;
class UIDescription;
class UIEventEntry;
class UIScript;
class UView;
class UWindow;

// The behaviour a skin attaches to a switch: per view, one handler for each
// event, the one running, and the window's clicks and moves and the
// switch's on and off turned into starting and stopping them. Main thread.

// Event indices, in the order of the switch node's attributes.
enum : int32_t {
    kUIEventMouseOver = 0,
    kUIEventMouseOut = 1,
    kUIEventMouseDown = 2,
    kUIEventMouseUp = 3,
    kUIEventSwitchOn = 4,
    kUIEventSwitchOff = 5,
    kUIEventCount = 6,
};

class UIEventHandler : public CmObject
{
    CM_DECLARE_IDENTITY(UIEventHandler, CmObject)
public:
    UIEventHandler() = default;
    UIEventHandler(const UIEventHandler& other) = default;

    virtual void start() {}
    virtual void stop(bool /*immediate*/) {}
    // The entry no longer has a running handler.
    virtual void detach();

    UIEventEntry* getEntry() const { return entry; }
    void setEntry(UIEventEntry* e) { entry = e; }

private:
    UIEventEntry* entry = nullptr;
};

// The handlers of one view.
class UIEventEntry : public CmObject
{
    CM_DECLARE_IDENTITY(UIEventEntry, CmObject)
public:
    explicit UIEventEntry(UView* view = nullptr)
        : view(view)
    {
    }
    UIEventEntry(const UIEventEntry&) = delete;
    UIEventEntry& operator=(const UIEventEntry&) = delete;
    ~UIEventEntry() override;
    CmObject* clone() const override { return nullptr; }

    UIEventHandler* getHandler(int32_t index) const;
    // Takes over the reference; releases the one it replaces.
    void setHandler(int32_t index, UIEventHandler* handler);
    UIEventHandler* getActive() const { return active; }
    void setActive(UIEventHandler* handler) { active = handler; }
    UView* getView() const { return view; }

    // Starts the handler, stopping another running one at once; without a
    // handler asks the running one to stop.
    void activate(UIEventHandler* handler);

private:
    UIEventHandler* handlers[kUIEventCount] = {};
    UIEventHandler* active = nullptr;
    UView* view;
};

class UIEventCollection : public CmObject
{
    CM_DECLARE_IDENTITY(UIEventCollection, CmObject)
public:
    UIEventCollection() = default;
    UIEventCollection(const UIEventCollection&) = delete;
    UIEventCollection& operator=(const UIEventCollection&) = delete;
    ~UIEventCollection() override;
    CmObject* clone() const override { return nullptr; }

    // Takes over the handler's reference. The first handler also connects
    // the collection to the shell and to switches.
    void setHandler(UView* view, int32_t index, UIEventHandler* handler);
    // The view goes: its entry with it.
    void forgetView(UView* view);
    bool hasEntry(UView* view) const;
    UIEventHandler* getHandler(UView* view, int32_t index) const;
    int32_t getEntryCount() const { return int32_t(entries.size()); }
    // The entry of the first visible subview (depth first, bottom to top)
    // under the point; the view itself is not looked up.
    UIEventEntry* findEntryAt(UView* view, const FTypes::Point& where) const;

    // Points in the window's coordinates; nothing while another window is modal.
    void onMouseDown(UWindow* window, const FTypes::Point& where);
    void onMouseUp(UWindow* window, const FTypes::Point& where);
    void onMouseMove(UWindow* window, const FTypes::Point& where);
    // 1 when the view has an entry; -1 only asks a running handler to stop.
    int32_t fireEvent(UView* view, int32_t index);

    UView* getHoverView() const { return hoverView; }
    // Every entry goes (the application's end).
    void clear();

private:
    void click(UWindow* window, const FTypes::Point& where, int32_t index);
    UIEventEntry* entryOf(UView* view) const;

    std::map<UView*, UIEventEntry*> entries;
    UView* hoverView = nullptr;
    UIEventEntry* hoverEntry = nullptr;
};

extern UIEventCollection gEventCollection;

// Runs a skin script with the view bound.
class UIScriptExecutor : public UIEventHandler
{
    CM_DECLARE_CLASS_UNREGISTERED(UIScriptExecutor, UIEventHandler)
public:
    // Takes a reference to the script.
    UIScriptExecutor(UIScript* script, UView* view);
    UIScriptExecutor(const UIScriptExecutor& other);
    UIScriptExecutor& operator=(const UIScriptExecutor&) = delete;
    ~UIScriptExecutor() override;

    void start() override;
    UIScript* getScript() const { return script; }

private:
    UIScript* script;
    UView* view;
};

// Runs an animation of a switch's animated bitmap.
class UAnimationExecutor : public UIEventHandler
{
    CM_DECLARE_CLASS_UNREGISTERED(UAnimationExecutor, UIEventHandler)
public:
    // Takes over the animation's reference and adds one to the bitmap.
    UAnimationExecutor(UAnimation* animation, UAnimatedBitmap* bitmap);
    UAnimationExecutor(const UAnimationExecutor& other);
    UAnimationExecutor& operator=(const UAnimationExecutor&) = delete;
    ~UAnimationExecutor() override;

    void start() override;
    void stop(bool immediate) override;
    // The animation finished.
    void update(CmObject* sender, int32_t message) override;
    UAnimation* getAnimation() const { return animation; }

private:
    UAnimation* animation;
    UAnimatedBitmap* bitmap;
};

// The builder's part: the switch node's event attributes become handlers
// of the view ("script:NAME", "inline:TEXT" or an animation name).
void attachSwitchEvents(UIDescription* description, FSwitchNode* node, UView* view, UAnimatedBitmap* bitmap);
