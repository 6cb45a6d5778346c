/*
 * Lets a worker thread put up an alert or modal dialog on the main thread and wait for the answer.
 * ask(), show() and runModal() make a request on the worker's stack and post a message to it
 * through gMessenger; receiveMessage() then does the work in the main loop, stores an alert's
 * answer and signals done. The wait keeps the request and the caller's texts alive meanwhile.
 */
#include "framework/gui/app/uthreadui.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ualert.h"
#include "platform/ui/ui.h"

UAlertParams::UAlertParams(int32_t kind, const char* message, const char* button1, const char* button2,
                           const char* button3, bool* checkBoxAnswer)
    : kind(kind)
    , message(message)
    , button1(button1)
    , button2(button2)
    , button3(button3)
    , checkBoxAnswer(checkBoxAnswer)
{
}

UThreadUI::UThreadUI() = default;

int32_t UThreadUI::ask(const char* message, const char* button1, const char* button2, const char* button3,
                       bool* checkBoxAnswer)
{
    UThreadUI request;
    return request.post(new UAlertParams(UAlertParams::kQuestion, message, button1, button2, button3, checkBoxAnswer));
}

int32_t UThreadUI::show(const char* message, const char* button1, const char* button2, const char* button3,
                        bool*)
{
    // Only a question passes the check box on.
    UThreadUI request;
    return request.post(new UAlertParams(UAlertParams::kNote, message, button1, button2, button3, nullptr));
}

int32_t UThreadUI::post(UAlertParams* params)
{
    if (!gMessenger) {
        // With no messenger nothing will take the params, so the reference is dropped here and the
        // answer is 0.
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
            result = UAlert::ask(params->message, params->button1, params->button2, params->button3,
                                 params->checkBoxAnswer);
        else if (params && params->kind == UAlertParams::kNote)
            result = UAlert::show(params->message, params->button1, params->button2, params->button3);
        // result must be set before this: the worker reads it once it wakes and then destroys the
        // request, so no member may be touched afterwards. Unusable params still signal, with
        // result 0, or the worker would go on waiting.
        done.broadcast();
        return 1;
    }
    if (message->isName("runModal")) {
        if (CmObject* dialog = message->getObject("dlg")) {
            FMessage run("runModal");
            dialog->receiveMessage(&run);
        }
        // Signalled only after the dialog's run returns, and also when the message holds no
        // dialog.
        done.broadcast();
        return 1;
    }
    return 0;
}
