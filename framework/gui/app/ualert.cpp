#include "framework/gui/app/ualert.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uthreadui.h"
#include "platform/dialogs/dialogs.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kUAlertCheckText = "Do not show this message again";

std::string uAlertText(const char* text)
{
    return text ? text : "";
}

bool uAlertOffMainThread()
{
    return gController && !gController->isMainThread();
}

} // namespace

int32_t UAlert::ask(const char* message, const char* explanation, const char* button1, const char* button2,
                    bool* checkFlag)
{
    if (uAlertOffMainThread())
        return UThreadUI::ask(message, explanation, button1, button2, checkFlag);
    std::string first = button1 ? button1 : "OK";
    if (checkFlag) {
        bool ticked = false;
        int32_t answer = platform::dialogs::askWithOption(uAlertText(message), uAlertText(explanation),
                                                          kUAlertCheckText, ticked, first, uAlertText(button2));
        *checkFlag = ticked;
        return answer;
    }
    return platform::dialogs::ask(uAlertText(message), uAlertText(explanation), first, uAlertText(button2));
}

int32_t UAlert::show(const char* message, const char* explanation, const char* button1, const char* button2,
                     bool* checkFlag)
{
    if (uAlertOffMainThread())
        return UThreadUI::show(message, explanation, button1, button2, checkFlag);
    if (checkFlag) {
        bool ticked = false;
        int32_t answer = platform::dialogs::askWithOption(uAlertText(message), uAlertText(explanation),
                                                          kUAlertCheckText, ticked, button1 ? button1 : "OK",
                                                          uAlertText(button2));
        *checkFlag = ticked;
        return answer;
    }
    std::vector<std::string> buttons;
    if (button1)
        buttons.push_back(button1);
    if (button2)
        buttons.push_back(button2);
    return platform::dialogs::showAlert(uAlertText(message), uAlertText(explanation), buttons) + 1;
}
