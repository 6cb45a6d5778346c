#include "sampler/editor/controllers/vseditorcontroller.h"

#include "framework/core/fmessage.h"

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
{
}

int32_t VsEditorController::receiveMessage(FMessage* message)
{
    if (message && message->isName(kZoneNoticeMessage)) {
        zoneNotice(int32_t(message->getInt("notice")),
                   reinterpret_cast<VstSample*>(intptr_t(message->getInt("zone"))));
        // Every page hears it.
        return 2;
    }
    return 0;
}
