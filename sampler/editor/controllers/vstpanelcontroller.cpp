/*
 * Opens and closes named panels in windows of their own and keeps a state value in step with each.
 * A panel is registered with addPanel(), and findValue() hands out its state value with this
 * controller as target, so a notice from it arrives in update() and toggles the panel. A
 * "showPanel" message opens one as well. While a panel is open, the controller is a dependent of
 * its view and so learns when the window is closed from outside. The item's view pointer doubles
 * as the open flag.
 */
#include "sampler/editor/controllers/vstpanelcontroller.h"

#include "framework/core/fmessage.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindow.h"
#include "sampler/editor/controllers/briselschemes.h"

VstPanelController::~VstPanelController()
{
    // Panels are closed while their items still exist, since closing needs the item's view and
    // state value.
    closeAllPanels(true);
    for (PanelItem* item : items)
        item->release();
}

void VstPanelController::addPanel(const char* name, IController* controller, uint32_t windowStyle)
{
    items.push_back(new PanelItem(this, name, controller, windowStyle));
}

PanelItem* VstPanelController::findItem(const char* name) const
{
    // The first item of that name wins; a null name finds nothing.
    for (PanelItem* item : items)
        if (name && FTypes::String(item->name.text()).compare(name) == 0)
            return item;
    return nullptr;
}

CmObject* VstPanelController::findValue(const char* name)
{
    PanelItem* item = findItem(name);
    if (!item)
        return nullptr;
    // The target is set on lookup, which connects the state value to update().
    item->stateValue->setTarget(this, 0);
    return item->stateValue;
}

bool VstPanelController::isPanelOpen(const char* name) const
{
    PanelItem* item = findItem(name);
    return item && item->view;
}

bool VstPanelController::openPanel(PanelItem* item)
{
    if (item->view)
        return true;
    // The scheme has to be current before the template is built.
    BriselScheme::makeCurrent();
    UView* built = UIWizard::getInstance()->createView(item->name.text(), item->controller, nullptr);
    if (!built)
        return false;
    UBaseView* base = nullptr;
    if (built->isKindOf("UBaseView")) {
        base = static_cast<UBaseView*>(built);
    } else {
        // A plain template root gets a base view around it to become a window.
        base = new UBaseView(built->getFrame(), item->windowStyle, item->name.text());
        // The base view has taken over the position, so the content moves to its origin: (40, 30,
        // 240, 130) becomes (0, 0, 200, 100).
        built->setFrame(FTypes::Rect(0, 0, built->getFrame().getWidth(), built->getFrame().getHeight()), false);
        base->addView(built);
    }
    base->setWindowStyle(item->windowStyle);
    // The window takes the view over.
    UWindow* window = base->setWindowMode(UBaseView::kPanel, true, true);
    if (!window) {
        // No window took the view over, so its reference is given up here and the item stays
        // closed.
        base->decRef();
        return false;
    }
    window->setController(item->controller);
    window->setAlertOption(true);
    item->view = base;
    return true;
}

void VstPanelController::closePanel(PanelItem* item, bool refresh)
{
    if (!item->view)
        return;
    // The window is fetched while the view is still known. The dependency and pointer go before
    // close(), so that the view's destruction notice doesn't come back into update().
    UWindow* window = item->view->getOwnWindow();
    item->view->removeDependent(this);
    item->view = nullptr;
    if (window)
        window->close();
    if (refresh && gController)
        gController->refreshWindows();
}

bool VstPanelController::showPanel(const char* name)
{
    PanelItem* item = findItem(name);
    if (!item)
        return false;
    // The result only tells whether the name is known: a panel that is already open, or can't be
    // built, also gives true.
    if (!item->view && openPanel(item)) {
        item->view->addDependent(this);
        item->stateValue->setValue(1);
    }
    return true;
}

void VstPanelController::closeAllPanels(bool refresh)
{
    for (PanelItem* item : items) {
        closePanel(item, refresh);
        item->stateValue->setValue(0);
    }
}

void VstPanelController::update(CmObject* sender, int32_t message)
{
    PanelItem* found = nullptr;
    for (PanelItem* item : items)
        if (sender && (sender == item->stateValue || sender == item->view)) {
            found = item;
            break;
        }
    if (message == kDestroyed) {
        if (!found)
            return;
        if (found->view)
            found->view->removeDependent(this);
        // The window has gone without closePanel(), so only the bookkeeping is left: the pointer
        // is cleared and the state shows closed.
        found->view = nullptr;
        found->stateValue->setValue(0);
        return;
    }
    if (!found || !sender->isKindOf("UValue"))
        return;
    // What counts is whether the panel is open, not the number in the value.
    if (found->view) {
        closePanel(found, true);
        found->stateValue->setValue(0);
        return;
    }
    if (!openPanel(found)) {
        // The control may already show "on"; a failed opening takes that back.
        found->stateValue->setValue(0);
        return;
    }
    found->view->addDependent(this);
    found->stateValue->setValue(1);
}

int32_t VstPanelController::receiveMessage(FMessage* message)
{
    if (message && message->isName("showPanel")) {
        showPanel(message->getString("name"));
        return 1;
    }
    return FController::receiveMessage(message);
}
