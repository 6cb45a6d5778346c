#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/gui/description/uanimationexecutor.h"
#include "framework/gui/description/uievententry.h"
#include "framework/gui/description/uieventhandler.h"
#include "framework/gui/description/uiscriptexecutor.h"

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

// The builder's part: the switch node's event attributes become handlers
// of the view ("script:NAME", "inline:TEXT" or an animation name).
void attachSwitchEvents(UIDescription* description, FSwitchNode* node, UView* view, UAnimatedBitmap* bitmap);
