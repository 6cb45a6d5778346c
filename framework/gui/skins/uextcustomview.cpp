#include "framework/gui/skins/uextcustomview.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/skins/ucustomviewext.h"
#include "framework/gui/skins/ucustomviewlayouts.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "framework/gui/values/uvalueproxy.h"

#include <cstring>

namespace {

// The settings the view starts with; the caller releases its reference.
CmObject* takeFirstSettings(UCustomViewLayouts* layouts)
{
    return layouts ? layouts->createCurrentSettings() : nullptr;
}

} // namespace

UExtCustomView::UExtCustomView(UCustomViewLayouts* l, IController* c, const FTypes::Rect& frame)
    : UCustomView(takeFirstSettings(l), c, frame)
    , layouts(l)
{
    // The base took a reference of its own.
    if (CmObject* first = getSettings())
        first->release();
    if (layouts) {
        layouts->incRef();
        layouts->setView(this, c);
    }
}

UExtCustomView::~UExtCustomView()
{
    if (layouts) {
        layouts->storeChoice();
        layouts->setView(nullptr, nullptr);
        layouts->release();
    }
}

int32_t UExtCustomView::receiveMessage(FMessage* message)
{
    if (layouts && message && message->isName("ContextMenu"))
        if (auto* context = cmCast<UContextMenu>(message->getObject("ContextMenu"))) {
            context->appendItem(layouts->buildMenu());
            UCustomView::receiveMessage(message);
            return 2;
        }
    return UCustomView::receiveMessage(message);
}
