#include "framework/gui/app/uthreadui.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ualert.h"
#include "platform/ui/ui.h"

UAlertParams::UAlertParams(int32_t kind, const char* message, const char* explanation, const char* button1,
                           const char* button2, bool* checkFlag)
    : kind(kind)
    , message(message)
    , explanation(explanation)
    , button1(button1)
    , button2(button2)
    , checkFlag(checkFlag)
{
}

UThreadUI::UThreadUI() = default;

int32_t UThreadUI::ask(const char* message, const char* explanation, const char* button1, const char* button2,
                       bool* checkFlag)
{
    UThreadUI request;
    return request.post(new UAlertParams(UAlertParams::kQuestion, message, explanation, button1, button2, checkFlag));
}

int32_t UThreadUI::show(const char* message, const char* explanation, const char* button1, const char* button2,
                        bool* checkFlag)
{
    UThreadUI request;
    return request.post(new UAlertParams(UAlertParams::kNote, message, explanation, button1, button2, checkFlag));
}

int32_t UThreadUI::post(UAlertParams* params)
{
    if (!gMessenger) {
        params->release();
        return 0;
    }
    auto* message = new FMessage("alert");
    message->setObject("params", params, 1);
    gMessenger->post(this, message);
    // The main loop may be waiting for an event.
    platform::ui::backend().wake();
    done.wait();
    return result;
}

void UThreadUI::runModal(CmObject* dialog)
{
    if (!dialog || !gMessenger)
        return;
    UThreadUI request;
    auto* message = new FMessage("runModal");
    message->setObject("dlg", dialog, 0);
    gMessenger->post(&request, message);
    platform::ui::backend().wake();
    request.done.wait();
}

int32_t UThreadUI::receiveMessage(FMessage* message)
{
    if (message->isName("alert")) {
        auto* params = cmCast<UAlertParams>(message->getObject("params"));
        if (params && params->kind == UAlertParams::kQuestion)
            result = UAlert::ask(params->message, params->explanation, params->button1, params->button2,
                                 params->checkFlag);
        else if (params && params->kind == UAlertParams::kNote)
            result = UAlert::show(params->message, params->explanation, params->button1, params->button2,
                                  params->checkFlag);
        done.broadcast();
        return 1;
    }
    if (message->isName("runModal")) {
        if (CmObject* dialog = message->getObject("dlg")) {
            FMessage run("runModal");
            dialog->receiveMessage(&run);
        }
        done.broadcast();
        return 1;
    }
    return 0;
}
