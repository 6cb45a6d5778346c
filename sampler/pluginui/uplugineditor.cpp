/*
 * Carries a host's key, wheel, draw, mouse and idle calls into the toolkit window of one plug-in
 * editor. The window pointer is the state most of it turns on: setEditorWindow stores it and
 * listens for its closing, closeEditor clears it, and wheel, draw and mouse calls answer false
 * without it. Keys go through the global controller and do not look at the window. The skin flag
 * and counter belong to the whole process, not to one editor.
 */
#include "sampler/pluginui/uplugineditor.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/app/ufileselector.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/uinvisibleview.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool uPluginSkinLoaded = false;
int32_t uPluginSkinLoads = 0;

// The first child of the view, topmost first, that is visible, holds the
// point and does not refuse the wheel; null when none does.
UView* uPluginWheelChild(UView* view, const UPoint& where)
{
    const std::vector<UView*>* children = view->getSubviews();
    if (!children)
        return nullptr;
    for (auto it = children->rbegin(); it != children->rend(); ++it) {
        UView* child = *it;
        if (!child->isVisible() || !child->getFrame().pointInside(where))
            continue;
        // An answer of 0 or more keeps the child in play, so a view that merely ignores this
        // message with 0 can still be chosen; a negative answer rules it out.
        FMessage wants("WantsWheel");
        if (child->receiveMessage(&wants) >= 0)
            return child;
    }
    return nullptr;
}

UView* uPluginMakeInvisibleView(FViewNode* node, IController*);

} // namespace

// While this destructor runs, an override of closeEditor in a derived editor is out of reach, so a
// derived class must undo its own work in its own destructor.
UPluginEditor::~UPluginEditor() { UPluginEditor::closeEditor(); }

void UPluginEditor::setEditorWindow(UWindow* w)
{
    if (window)
        window->removeListener(&watch);
    window = w;
    watch.owner = this;
    if (window)
        window->addListener(&watch);
    // Once the editor is on a screen, its questions and file dialogs are the
    // toolkit's windows, as the program's are. Until then (a render, a host
    // without a display) they keep the scripted answers: nobody would see them.
    if (window && std::strcmp(platform::ui::backend().getName(), "headless") != 0) {
        UAlert::setToolkitBackend(true);
        UFileSelector::setToolkitBackend(true);
    }
}

void UPluginEditor::WindowWatch::onWindowClosed(IWindow* closing)
{
    // The window is closing already: the editor's own close finds it closed
    // and only lets go of it.
    if (owner && owner->window && static_cast<IWindow*>(owner->window) == closing)
        owner->closeEditor();
}

void UPluginEditor::closeEditor()
{
    // The pointer is cleared and the listener removed before the close, so a report of that close
    // cannot lead back in here. A second call finds null and does nothing.
    UWindow* w = window;
    window = nullptr;
    if (w) {
        w->removeListener(&watch);
        w->close();
    }
}

void UPluginEditor::idleEditor()
{
    if (!gController)
        return;
    if (gEventHandler)
        gEventHandler->dispatchPendingEvents();
    if (!gController)
        return;
    const uint32_t now = uint32_t(gController->getTicks());
    // The signed difference survives a wrap of the 32-bit tick count: next 3 and now 4294967294
    // give 5, so the pass runs. A time already past gives a negative number and runs too.
    if (int32_t(UController::getNextIdleTime() - now) > 5)
        return;
    const bool deferred = window && window->isUpdateDeferred();
    if (window)
        window->setUpdateDeferred(true);
    gController->onIdle();
    // The idle pass may have closed the editor, so the window is tested again. The earlier
    // deferral state is put back, which keeps a deferral that was already on.
    if (window)
        window->setUpdateDeferred(deferred);
}

bool UPluginEditor::keyDown(const UKeyCode& key) { return gController && gController->dispatchKeyDown(key); }

bool UPluginEditor::keyUp(const UKeyCode& key) { return gController && gController->dispatchKeyUp(key); }

bool UPluginEditor::onWheel(float distance)
{
    if (!window)
        return false;
    UPoint where;
    window->getMousePosition(where);
    FMessage wheel("Wheel");
    wheel.setInt("Distance", int64_t(std::trunc(distance)));
    if (gController)
        gController->readKeyModifiers();
    UView* target = window;
    while (UView* child = uPluginWheelChild(target, where)) {
        // The next search compares the point with frames inside this child, so it has to be in the
        // child's coordinates first.
        child->parentToLocal(where);
        target = child;
    }
    for (UView* v = target; v; v = v->getParent())
        if (v->receiveMessage(&wheel) == 1)
            return true;
    return false;
}

bool UPluginEditor::drawEditor(const URect& area) { return window && window->draw(area); }

bool UPluginEditor::mouseDownEditor(const UPoint& where) { return window && window->onMouseDown(where); }

bool UPluginEditor::loadSkinOnce(const char* skinPath)
{
    if (uPluginSkinLoaded)
        return true;
    uPluginSkinLoaded = true;
    ++uPluginSkinLoads;
    if (!gApplication)
        return false;
    if (skinPath && *skinPath)
        return gApplication->loadSkin(skinPath, false);
    return gApplication->loadLastSkin(false);
}

int32_t UPluginEditor::getSkinLoadCount() { return uPluginSkinLoads; }

bool UPluginEditor::reloadSkin()
{
    // Read before the close, which clears the window. An editor that was open is opened again even
    // when the reload fails.
    const bool wasOpen = window != nullptr;
    void* parent = lastParent;
    if (wasOpen)
        closeEditor();
    UIWizard* wizard = UIWizard::getInstance();
    const bool reloaded = wizard && wizard->reloadDescription();
    if (wasOpen)
        openEditor(parent);
    return reloaded;
}

uint64_t pluginParentWindowId(void* parent)
{
    uint64_t id = 0;
    std::memcpy(&id, &parent, std::min(sizeof id, sizeof parent));
    return id;
}

namespace {

UView* uPluginMakeInvisibleView(FViewNode* node, IController*)
{
    return node ? new UInvisibleView(node->getRect()) : new UInvisibleView;
}

// Skin descriptions name the empty view "UInvisibleView".
FInitializer uPluginEditorInitializer(
    [] {
        UIWizard::registerControlClass("UInvisibleView", &uPluginMakeInvisibleView);
        return true;
    },
    "UPluginEditor");

} // namespace
