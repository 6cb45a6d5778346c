#include "framework/gui/lists/upluginmenutarget.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fidset.h"
#include "framework/core/fmessage.h"
#include "framework/core/ulanguage.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/uplatformmenu.h"
#include "framework/gui/views/uwindowservices.h"

#include <cctype>

UPluginMenuTarget::UPluginMenuTarget(IPlugMenuTarget* target)
    : target(target)
{
    if (target)
        target->addRef();
}

UPluginMenuTarget::~UPluginMenuTarget()
{
    if (target)
        target->release();
}

int32_t UPluginMenuTarget::receiveMessage(FMessage* message)
{
    bool select = message->isName("MenuSelect");
    if (!select && !message->isName("MenuCanSelect"))
        return 0;
    if (!target)
        return -1;
    auto* item = cmCast<UMenuItem>(message->getObject("MenuItem"));
    if (select) {
        target->selectItem(item);
        return 1;
    }
    if (!item)
        return 0;
    int32_t result = target->canSelectItem(item);
    return result == kResultOk ? 1 : result == 3 ? 100 : 0;
}
