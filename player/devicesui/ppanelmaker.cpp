/*
 * Keeps the list of panels the program can open, and opens, raises or closes them by index or
 * name. A PPanelMaker remembers a function that creates a view and, while the panel is open, the
 * view itself; it becomes the view's dependent and forgets it on kDestroyed. PDevicePanels finds
 * or builds the window, tells listeners about opening and closing, and rebuilds an open strip when
 * the list changes. One shared instance is made on the first getDevicePanels() call and attached
 * to the studio once there is one.
 */
#include "player/devicesui/ppanelmaker.h"

#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/urowcolumn.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/windows/uwindowmanager.h"
#include "player/devicesui/uformlayouter.h"

#include <algorithm>

namespace {
PDevicePanels* gDevicePanels = nullptr;
} // namespace

PPanelMaker::PPanelMaker(const char* text, int32_t arg, CreateView create, bool translate)
    : name(text ? text : "")
    , argument(arg)
    , createView(create)
    , translateTitle(translate)
{
}

// The copy starts closed: an open view has the original as its dependent, not the copy.
PPanelMaker::PPanelMaker(const PPanelMaker& other)
    : UWindowFactory(other)
    , name(other.name)
    , argument(other.argument)
    , view(nullptr)
    , createView(other.createView)
    , translateTitle(other.translateTitle)
{
}

PPanelMaker::~PPanelMaker()
{
    // Without this the view would later notify a maker that no longer exists.
    if (view) {
        view->removeDependent(this);
        view = nullptr;
    }
}

UWindow* PPanelMaker::getWindow() const
{
    if (!view)
        return nullptr;
    if (auto* window = cmCast<UWindow>(view))
        return window;
    return view->getWindow();
}

bool PPanelMaker::isFactoryOf(UWindow* window)
{
    if (!window || !view)
        return false;
    // Covers a view that is the window itself and one that is the first subview, as in the
    // UDocWindow that openPanel builds.
    return static_cast<UView*>(window) == view || window->getFirstSubview() == view;
}

UWindow* PPanelMaker::createWindow(CmObject*)
{
    if (UWindow* window = getWindow())
        return window;
    return getDevicePanels()->openPanel(this, false);
}

void PPanelMaker::update(CmObject* sender, int32_t message)
{
    if (sender && sender == view && message == kDestroyed) {
        view->removeDependent(this);
        view = nullptr;
        // Asks the pointer, not getDevicePanels(), which would create a new instance if there is
        // none.
        if (gDevicePanels)
            gDevicePanels->panelClosed(this);
        return;
    }
    UWindowFactory::update(sender, message);
}

int32_t PPanelMaker::compare(const CmObject* other) const
{
    if (auto* maker = cmCast<PPanelMaker>(const_cast<CmObject*>(other))) {
        int32_t r = name.compare(maker->name.text(), 0);
        return r == 0 ? 0 : (r > 0 ? 1 : -1);
    }
    return UWindowFactory::compare(other);
}

void PPanelMaker::closeView()
{
    if (view) {
        UView* closing = view;
        // Detached before closing, so the view's kDestroyed does not come back to update() and
        // listeners get no close message on this path.
        view->removeDependent(this);
        view = nullptr;
        UWindow* window = cmCast<UWindow>(closing);
        if (!window)
            window = closing->getWindow();
        if (window)
            window->close();
    }
    UWindowManager::instance()->removeFactory(this);
}

PDevicePanels::PDevicePanels()
{
    // The window manager's list keeps the strip's factory.
    (new PPanelStripFactory)->release();
    if (gStudio)
        gStudio->setPanels(this);
}

PDevicePanels::~PDevicePanels()
{
    // The strip goes first; with it open, each unregisterPanel below would close it and build it
    // again.
    closePanelStrip();
    removeAllPanels();
    if (gStudio && gStudio->getPanels() == this)
        gStudio->setPanels(nullptr);
}

PPanelMaker* PDevicePanels::getMaker(int32_t index) const
{
    return index >= 0 && index < countPanels() ? panels[size_t(index)] : nullptr;
}

void PDevicePanels::rebuildStrip()
{
    if (!panelStrip)
        return;
    closePanelStrip();
    showPanelStrip();
}

bool PDevicePanels::registerPanel(const char* name, int32_t argument, PPanelMaker::CreateView createView,
                                  bool translateTitle)
{
    // The list takes over the creator's reference; the window manager holds its own.
    panels.push_back(new PPanelMaker(name, argument, createView, translateTitle));
    rebuildStrip();
    if (gStudio)
        gStudio->changed(PStudio::kPanelsChanged);
    return true;
}

bool PDevicePanels::unregisterPanel(const char* name, int32_t argument)
{
    for (auto it = panels.begin(); it != panels.end(); ++it) {
        PPanelMaker* maker = *it;
        // A null name matches any panel with the argument.
        if (maker->argument != argument || (name && maker->name.compare(name, 0) != 0))
            continue;
        // Leaves the list before its window closes, so code called during the close no longer
        // finds it there. The list's reference is given back last, after closeView has used the
        // maker.
        panels.erase(it);
        maker->closeView();
        maker->release();
        rebuildStrip();
        if (gStudio)
            gStudio->changed(PStudio::kPanelsChanged);
        return true;
    }
    return false;
}

void PDevicePanels::removeAllPanels()
{
    // With no name given, the first panel that has the last one's argument goes, which may be a
    // different panel. One goes per pass, so the loop ends: arguments 1, 2, 1 become 2, 1, then 2,
    // then nothing.
    while (!panels.empty())
        unregisterPanel(nullptr, panels.back()->argument);
}

bool PDevicePanels::getPanelName(int32_t index, FTypes::String& out) const
{
    PPanelMaker* maker = getMaker(index);
    if (!maker)
        return false;
    out = maker->name.text();
    return true;
}

UWindow* PDevicePanels::getPanelWindow(const char* name) const
{
    for (PPanelMaker* maker : panels)
        if (maker->name.compare(name ? name : "", 0) == 0)
            return maker->getWindow();
    return nullptr;
}

void PDevicePanels::buildPanelMenu(UMenu* menu)
{
    if (!menu)
        return;
    for (int32_t i = 0; i < countPanels(); i++) {
        PPanelMaker* maker = panels[size_t(i)];
        const char* title = maker->translateTitle ? translateLiteral(maker->name.text()) : maker->name.text();
        // The index travels in the low bits of the tag. The item's name stays untranslated, so it
        // matches the maker's name whatever the title shows.
        if (UMenuItem* item = menu->addItem(title, kMenuTagBase | i, gStudio))
            item->setName(maker->name.text());
    }
}

void PDevicePanels::tellListeners(PPanelMaker* maker, UWindow* window)
{
    // A copy, since a listener may add or remove listeners while it handles the message, which
    // would upset a loop over the member.
    std::vector<CmObject*> listeners = panelListeners;
    for (CmObject* listener : listeners) {
        auto* message = new FMessage("Device Panel OpenClose");
        message->setString("ID", maker->name.text());
        // A message without "Window" says that the panel closed.
        if (window)
            message->setObject("Window", window, 0);
        listener->receiveMessage(message);
        message->release();
    }
}

UWindow* PDevicePanels::openPanel(PPanelMaker* maker, bool show)
{
    if (!maker || !maker->createView)
        return nullptr;
    auto* view = cmCast<UView>(maker->createView(maker->argument));
    if (!view)
        return nullptr;
    maker->view = view;
    view->addDependent(maker);
    UWindow* window = cmCast<UWindow>(view);
    if (!window) {
        if (auto* base = cmCast<UBaseView>(view)) {
            window = base->setWindowMode(4, true, false);
            if (!window)
                return nullptr;
        } else {
            // A view of 400 by 300 gets the rectangle 100, 100, 500, 400. Inside the window its
            // frame moves to 0, 0 with its size kept.
            window = new UDocWindow(FTypes::Rect(100, 100, 100 + view->getWidth(), 100 + view->getHeight()), 255,
                                    view->getName());
            view->setFrame(FTypes::Rect(0, 0, view->getFrame().getWidth(), view->getFrame().getHeight()), true);
            window->addView(view);
        }
    }
    if (show)
        window->show();
    tellListeners(maker, window);
    return window;
}

// A closed panel opens; a window behind others comes to the front; a front window, or a UPanel
// wherever it is, is asked to close. Null comes back in that last case as well as when there is no
// panel or window to give.
UWindow* PDevicePanels::togglePanelAt(int32_t index)
{
    PPanelMaker* maker = getMaker(index);
    if (!maker)
        return nullptr;
    if (!maker->view)
        return openPanel(maker, true);
    UWindow* window = maker->getWindow();
    if (!window)
        return nullptr;
    if (!cmCast<UPanel>(window) && !window->isFrontWindow()) {
        window->bringToFront();
        return window;
    }
    window->requestClose();
    return nullptr;
}

UWindow* PDevicePanels::togglePanelNamed(const char* name)
{
    for (int32_t i = 0; i < countPanels(); i++)
        if (panels[size_t(i)]->name.compare(name ? name : "", 0) == 0)
            return togglePanelAt(i);
    return nullptr;
}

void PDevicePanels::panelClosed(PPanelMaker* maker)
{
    if (maker)
        tellListeners(maker, nullptr);
}

void PDevicePanels::showPanelStrip()
{
    if (panelStrip) {
        panelStrip->bringToFront();
        return;
    }
    panelStrip = new PPanelStrip;
    panelStrip->addDependent(this);
}

void PDevicePanels::closePanelStrip()
{
    if (!panelStrip)
        return;
    // Cleared and detached before close(), so the strip's kDestroyed does not come back to
    // update(), which covers a strip that is closed from elsewhere.
    PPanelStrip* strip = panelStrip;
    strip->removeDependent(this);
    panelStrip = nullptr;
    strip->close();
}

void PDevicePanels::update(CmObject* sender, int32_t message)
{
    if (sender && sender == panelStrip && message == kDestroyed) {
        panelStrip->removeDependent(this);
        panelStrip = nullptr;
    }
}

void PDevicePanels::addPanelListener(CmObject* listener)
{
    if (listener)
        panelListeners.push_back(listener);
}

void PDevicePanels::removePanelListener(CmObject* listener)
{
    // Removes every entry for the listener. addPanelListener does not look for duplicates, so one
    // added twice is told twice until then.
    panelListeners.erase(std::remove(panelListeners.begin(), panelListeners.end(), listener), panelListeners.end());
}

PDevicePanels* getDevicePanels()
{
    // The constructor attaches a new instance to the studio; the second branch covers a studio
    // made after the panels.
    if (!gDevicePanels)
        gDevicePanels = new PDevicePanels;
    else if (gStudio && !gStudio->getPanels())
        gStudio->setPanels(gDevicePanels);
    return gDevicePanels;
}

void resetDevicePanels()
{
    if (gDevicePanels) {
        gDevicePanels->release();
        gDevicePanels = nullptr;
    }
}

const char* standardValueName(int32_t id)
{
    static const char* const channelNames[] = { "name", "volume", "pan", "mute", "solo", "fxActive", "eqActive",
                                                "insert" };
    static const char* const transportNames[] = {
        "selected",     "monitor",        "recordEnable", "streamCount",  "program",     "bank",
        "channel",      "input",          "output",       "meter",        "meterMax",    "clip",
        "peak",         "write",          "read",         "start",        "stop",        "forward",
        "rewind",       "record",         "punchIn",      "punchOut",     "cycle",       "time",
        "displayTime",  "timeFormat",     "tempo",        "signature",    "punchInTime", "punchOutTime",
        "cycleLeftTime", "cycleRightTime", "preRoll",     "postRoll",     "syncActive",  "syncSource",
        "editMode",     "usePreRoll",     "usePostRoll",
    };
    // The bounds must match the tables: 8 names from 1024 and 39 from 4000. For example, 1025
    // gives "volume" and 4006 gives "channel"; other ids give an empty string, not null.
    if (id >= 1024 && id <= 1031)
        return channelNames[id - 1024];
    if (id >= 4000 && id <= 4038)
        return transportNames[id - 4000];
    return "";
}
