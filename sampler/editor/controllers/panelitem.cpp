/*
 * Ties a panel's state value and controller to the panel's lifetime: the constructor creates the
 * one and attaches to the other, and the destructor gives both back.
 */
#include "sampler/editor/controllers/panelitem.h"

#include "framework/core/fmessage.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindow.h"
#include "sampler/editor/controllers/briselschemes.h"
#include "sampler/editor/controllers/vstpanelcontroller.h"

// A windowStyle of 0 means kDefaultWindowStyle, so zero cannot be used as a style. A null
// controller is allowed and then skipped at both ends.
PanelItem::PanelItem(VstPanelController* owner, const char* name, IController* controller, uint32_t windowStyle)
    : stateValue(new UValue)
    , name(name)
    , controller(controller)
    , windowStyle(windowStyle ? windowStyle : kDefaultWindowStyle)
    , owner(owner)
{
    if (controller)
        controller->attach();
}

PanelItem::~PanelItem()
{
    if (controller)
        controller->detach();
    stateValue->release();
}
