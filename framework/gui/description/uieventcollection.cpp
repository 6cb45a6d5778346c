#include "framework/gui/description/uieventcollection.h"

#include "framework/core/ftypesstring.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/uieventhook.h"
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiscriptcontext.h"
#include "framework/gui/views/uanimatedbitmap.h"
#include "framework/gui/views/uanimation.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindow.h"

#include <cstring>
#include <vector>

UIEventCollection gEventCollection;

namespace {

// The shell's clicks, moves and view ends, and the switches' on and off,
// reach the global collection; a switch service installed before keeps its
// other duty.
class UIEventHookup final : public IUIEventHook, public ISwitchServices
{
public:
    void install()
    {
        if (IUIEventHook::get() != this)
            IUIEventHook::set(this);
        if (ISwitchServices::get() != this) {
            previous = ISwitchServices::get();
            ISwitchServices::set(this);
        }
    }

    void onMouseDown(UWindow* window, const FTypes::Point& where) override
    {
        gEventCollection.onMouseDown(window, where);
    }
    void onMouseUp(UWindow* window, const FTypes::Point& where) override
    {
        gEventCollection.onMouseUp(window, where);
    }
    void onMouseMove(UWindow* window, const FTypes::Point& where) override
    {
        gEventCollection.onMouseMove(window, where);
    }
    void forgetView(UView* view) override { gEventCollection.forgetView(view); }

    void fireEvent(UView* view, int32_t event, const char* name) override
    {
        gEventCollection.fireEvent(view, event);
        if (previous)
            previous->fireEvent(view, event, name);
    }
    void popupValueMenu(UValue* value, const FTypes::Point& where, bool checkCurrent) override
    {
        if (previous)
            previous->popupValueMenu(value, where, checkCurrent);
    }

private:
    ISwitchServices* previous = nullptr;
};

UIEventHookup gEventHookup;

// Another window than the modal one, while one is open.
bool blockedByModal(UWindow* window)
{
    UWindow* modal = gDesktop ? gDesktop->getFrontModalWindow() : nullptr;
    return modal && modal != window;
}

} // namespace

UIEventCollection::~UIEventCollection()
{
    clear();
}

void UIEventCollection::clear()
{
    auto all = std::move(entries);
    entries.clear();
    hoverView = nullptr;
    hoverEntry = nullptr;
    for (auto& [view, entry] : all)
        entry->release();
}

UIEventEntry* UIEventCollection::entryOf(UView* view) const
{
    auto found = entries.find(view);
    return found == entries.end() ? nullptr : found->second;
}

void UIEventCollection::setHandler(UView* view, int32_t index, UIEventHandler* handler)
{
    if (!view) {
        if (handler)
            handler->release();
        return;
    }
    UIEventEntry*& entry = entries[view];
    if (!entry)
        entry = new UIEventEntry(view);
    entry->setHandler(index, handler);
    if (this == &gEventCollection)
        gEventHookup.install();
}

void UIEventCollection::forgetView(UView* view)
{
    auto found = entries.find(view);
    if (view && view == hoverView) {
        hoverView = nullptr;
        hoverEntry = nullptr;
    }
    if (found == entries.end())
        return;
    UIEventEntry* entry = found->second;
    entries.erase(found);
    if (hoverEntry == entry)
        hoverEntry = nullptr;
    entry->release();
}

bool UIEventCollection::hasEntry(UView* view) const
{
    return entryOf(view) != nullptr;
}

UIEventHandler* UIEventCollection::getHandler(UView* view, int32_t index) const
{
    UIEventEntry* entry = entryOf(view);
    return entry ? entry->getHandler(index) : nullptr;
}

UIEventEntry* UIEventCollection::findEntryAt(UView* view, const FTypes::Point& where) const
{
    const std::vector<UView*>* subviews = view ? view->getSubviews() : nullptr;
    if (!subviews)
        return nullptr;
    for (UView* sub : *subviews) {
        if (!sub->isVisible())
            continue;
        FTypes::Point p = where;
        sub->parentToLocal(p);
        if (!sub->containsPoint(p))
            continue;
        if (UIEventEntry* inner = findEntryAt(sub, p))
            return inner;
        if (UIEventEntry* own = entryOf(sub))
            return own;
    }
    return nullptr;
}

void UIEventCollection::click(UWindow* window, const FTypes::Point& where, int32_t index)
{
    if (!window || blockedByModal(window))
        return;
    UIEventEntry* entry = findEntryAt(window, where);
    if (entry)
        entry->activate(entry->getHandler(index));
}

void UIEventCollection::onMouseDown(UWindow* window, const FTypes::Point& where)
{
    click(window, where, kUIEventMouseDown);
}

void UIEventCollection::onMouseUp(UWindow* window, const FTypes::Point& where)
{
    click(window, where, kUIEventMouseUp);
}

void UIEventCollection::onMouseMove(UWindow* window, const FTypes::Point& where)
{
    if (!window || blockedByModal(window))
        return;
    UView* view = window->findViewAt(where, true);
    if (!view || !view->isVisible() || view == hoverView)
        return;
    if (hoverEntry) {
        UIEventEntry* leaving = hoverEntry;
        hoverEntry = nullptr;
        leaving->activate(leaving->getHandler(kUIEventMouseOut));
    }
    if (UIEventEntry* entering = entryOf(view)) {
        entering->activate(entering->getHandler(kUIEventMouseOver));
        hoverEntry = entering;
    }
    hoverView = view;
}

int32_t UIEventCollection::fireEvent(UView* view, int32_t index)
{
    UIEventEntry* entry = entryOf(view);
    if (!entry)
        return 0;
    entry->activate(index != -1 ? entry->getHandler(index) : nullptr);
    return 1;
}

void attachSwitchEvents(UIDescription* description, FSwitchNode* node, UView* view, UAnimatedBitmap* bitmap)
{
    if (!node || !view)
        return;
    for (int32_t i = 0; i < kUIEventCount; ++i) {
        FString* value = node->getEventScript(i);
        if (!value || value->isEmpty())
            continue;
        const char* text = value->text();
        FTypes::String head(text);
        UIEventHandler* handler = nullptr;
        if (head.compareN("script:", 7, 0) == 0) {
            auto* script = description ? dynamic_cast<UIScript*>(description->getScript(text + 7)) : nullptr;
            if (script)
                handler = new UIScriptExecutor(script, view);
        } else if (head.compareN("inline:", 7, 0) == 0) {
            if (UIScript* script = UIScript::compile(text + 7, "inline")) {
                handler = new UIScriptExecutor(script, view);
                script->release();
            }
        } else if (description) {
            if (UAnimation* animation = description->createAnimation(text, view, bitmap))
                handler = new UAnimationExecutor(animation, bitmap);
        }
        if (handler)
            gEventCollection.setHandler(view, i, handler);
    }
}
