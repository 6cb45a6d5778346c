#include "sampler/editor/controllers/vseditorcontroller.h"

#include "framework/core/fmessage.h"

#include <cstdint>
#include <typeinfo>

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

VsZoneNoticeMessage::VsZoneNoticeMessage(int32_t notice, VstSample* zone)
    : FMessage(VsEditorController::kZoneNoticeMessage)
    , notice(notice)
    , zone(zone)
{
    setInt("notice", notice);
    setInt("zone", int64_t(reinterpret_cast<intptr_t>(zone)));
}

int32_t VsEditorController::receiveMessage(FMessage* message)
{
    if (message && message->isName(kZoneNoticeMessage)) {
        if (typeid(*message) == typeid(VsZoneNoticeMessage)) {
            const auto* own = static_cast<const VsZoneNoticeMessage*>(message);
            zoneNotice(own->notice, own->zone);
        } else {
            zoneNotice(int32_t(message->getInt("notice")),
                       reinterpret_cast<VstSample*>(intptr_t(message->getInt("zone"))));
        }
        // Every page hears it.
        return 2;
    }
    return 0;
}
