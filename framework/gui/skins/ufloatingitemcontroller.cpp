/*
 * Handles queries and messages for a floating item's window first and then passes them to the
 * delegate, which is the settings object given to the constructor. That settings pointer is
 * borrowed and is covered by a dependent registration, so update() can drop both it and the
 * delegate when the settings send message 2. The window controller is created here, points back to
 * this object as its owner and is handed out under the name "floating".
 */
#include "framework/gui/skins/ufloatingitemcontroller.h"

#include "framework/base/upoint.h"
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/ucustomview.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/skins/ucustomviewext.h"
#include "framework/gui/skins/ucustomviewlayouts.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>
#include <cstring>

UFloatingItemController::UFloatingItemController(UExtCustomViewSettings* s)
    : UDelegatingController(s)
    , settings(s)
    , windowController(new UWindowController)
{
    windowController->setOwner(this);
    if (settings)
        settings->addDependent(this);
}

UFloatingItemController::~UFloatingItemController()
{
    // The window controller is reference counted, so another holder may keep it longer than this
    // object; its owner pointer is cleared before the reference is dropped.
    windowController->setOwner(nullptr);
    windowController->release();
    if (settings)
        settings->removeDependent(this);
}

int32_t UFloatingItemController::notify(FMessage* message)
{
    if (message && message->isName("ContextMenu") && settings)
        if (auto* context = cmCast<UContextMenu>(message->getObject("ContextMenu"))) {
            // The layouts menu is added only when the settings' owner really is a
            // UCustomViewLayouts; the settings' own menu follows in either case.
            if (auto* layouts = dynamic_cast<UCustomViewLayouts*>(settings->getLayoutsOwner()))
                context->appendItem(layouts->buildMenu());
            context->appendItem(settings->buildMenu());
        }
    return UDelegatingController::notify(message);
}

bool UFloatingItemController::checkCondition(const char* term)
{
    if (term && strcmp(term, "isFloatingItem") == 0)
        return true;
    return UDelegatingController::checkCondition(term);
}

IController* UFloatingItemController::getController(const char* name)
{
    if (name && strcmp(name, "floating") == 0)
        return windowController;
    return UDelegatingController::getController(name);
}

void UFloatingItemController::update(CmObject* sender, int32_t message)
{
    if (sender != settings || message != 2)
        return;
    // Deregistering needs the pointer, so it comes before the clearing. With settings null, the
    // destructor skips its own removeDependent() and getSettings() returns null while the window
    // is still closing.
    settings->removeDependent(this);
    settings = nullptr;
    setDelegate(nullptr);
    if (gDesktop)
        if (UWindow* window = gDesktop->findWindowByController(this))
            window->postClose();
}
