/*
 * Hands the editor's zone notices to the page's zoneNotice and runs work the page put off before
 * its values are looked up. A page sets refreshDue through deferRefresh; both lookups go through
 * bringUpToDate, which calls catchUp.
 */
#include "sampler/editor/controllers/vseditorcontroller.h"

#include "framework/core/fmessage.h"
#include "sampler/editor/controllers/briseleditor.h"

#include <cstdint>

VsEditorController::VsEditorController(BriselEditor* editor)
    : editor(editor)
{
}

VsEditorController::VsEditorController(const VsEditorController& other)
    : CmObject(other)
    , UValueContainer(other)
    , CControlListener(other)
    , editor(other.editor)
    , refreshDue(other.refreshDue)
{
}

int32_t VsEditorController::receiveMessage(FMessage* message)
{
    if (message && message->isName(kZoneNoticeMessage)) {
        const auto notice = int32_t(message->getInt("notice"));
        auto* zone = reinterpret_cast<VstSample*>(intptr_t(message->getInt("zone")));
        if (hearsZoneNotice(notice, zone))
            zoneNotice(notice, zone);
        // Every page hears it.
        return 2;
    }
    return 0;
}

bool VsEditorController::isShown() const
{
    return editor && static_cast<const UPluginEditor*>(editor)->getEditorWindow() != nullptr;
}

void VsEditorController::bringUpToDate()
{
    if (!refreshDue)
        return;
    // Cleared before catchUp runs: a page's catchUp may look up its own values, which comes back
    // here, and with the flag still set that would recurse without end.
    refreshDue = false;
    catchUp();
}

CmObject* VsEditorController::findValue(const char* name)
{
    bringUpToDate();
    return UValueContainer::findValue(name);
}

UValue* VsEditorController::findValueByTag(int32_t tag)
{
    bringUpToDate();
    return UValueContainer::findValueByTag(tag);
}
