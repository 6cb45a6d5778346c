// The toolkit's alerts in event scripts: the script shows them as the
// toolkit's own windows and clicks their buttons and check box like a user.
//
//   toolkitalerts on|off          alerts show as toolkit windows (off: the scripted answers again)
//   askalert CHECK TEXT...        asks "Save", "Don't Save", "Cancel" (CHECK 1: with the "do not
//                                 show again" box); the next lines run while it is open; logs
//                                 "askalert answered N check 0|1"
//   alertpress BUTTON [check]     clicks button 1 to 3 of the open toolkit alert, first its check
//                                 box with "check"; logs "alertpress BUTTON of MESSAGE"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "platform/ui/headless.h"

#include <string>

namespace {

UAlert* driverOpenAlert()
{
    if (!gDesktop)
        return nullptr;
    for (UWindow* w : gDesktop->getAllWindows())
        if (w->isVisible() && w->isKindOf("UAlert"))
            return static_cast<UAlert*>(w);
    return nullptr;
}

UView* driverAlertCheckBox(UView* view)
{
    if (const auto* list = view->getSubviews())
        for (UView* v : *list) {
            if (v->isKindOf("UCheckBox"))
                return v;
            if (UView* inner = driverAlertCheckBox(v))
                return inner;
        }
    return nullptr;
}

// A click in the middle of the view, through the alert's platform window:
// both halves queued first, so a control's tracking loop finds the button up.
void driverAlertClick(UAlert* alert, UView* view, UDriverEvents::ScriptContext& context)
{
    FTypes::Point centre;
    view->frameToGlobal(centre);
    centre.x += view->getFrame().getWidth() / 2;
    centre.y += view->getFrame().getHeight() / 2;
    platform::ui::Backend& ui = platform::ui::backend();
    const uint64_t window = alert->getPlatformWindow();
    const platform::ui::Rect frame = ui.getWindowFrame(window);
    for (auto type : { platform::ui::EventType::mouseDown, platform::ui::EventType::mouseUp }) {
        platform::ui::Event e;
        e.type = type;
        e.window = window;
        e.globalX = centre.x;
        e.globalY = centre.y;
        e.x = centre.x - frame.x;
        e.y = centre.y - frame.y;
        e.button = 1;
        e.buttons = type == platform::ui::EventType::mouseDown ? 1 : 0;
        e.clickCount = 1;
        if (auto* headless = dynamic_cast<platform::ui::HeadlessBackend*>(&ui))
            headless->inject(e);
    }
    context.pump();
}

bool driverToolkitAlerts(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    const std::string& state = line.arguments[0];
    if (state != "on" && state != "off") {
        error = "toolkitalerts takes on or off";
        return false;
    }
    UAlert::setToolkitBackend(state == "on");
    context.log.line("toolkit alerts " + state);
    return true;
}

bool driverAskAlert(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    const std::string& check = line.arguments[0];
    if (check != "0" && check != "1") {
        error = "askalert takes 0 or 1 before its text";
        return false;
    }
    std::string text;
    for (size_t i = 1; i < line.arguments.size(); ++i) {
        std::string word = line.arguments[i];
        for (char& c : word)
            if (c == '_')
                c = ' ';
        text += (text.empty() ? "" : " ") + word;
    }
    bool ticked = false;
    const int32_t answer = UAlert::ask(text.c_str(), "Save", "Don't Save", "Cancel", check == "1" ? &ticked : nullptr);
    context.log.line("askalert answered " + std::to_string(answer) + " check " + (ticked ? "1" : "0"));
    return true;
}

bool driverAlertPress(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    const std::string& number = line.arguments[0];
    if (number.size() != 1 || number[0] < '1' || number[0] > '3') {
        error = "alertpress takes a button 1 to 3";
        return false;
    }
    const bool check = line.arguments.size() > 1;
    if (check && line.arguments[1] != "check") {
        error = "alertpress takes \"check\" after its button";
        return false;
    }
    UAlert* alert = driverOpenAlert();
    if (!alert) {
        error = "no toolkit alert is open";
        return false;
    }
    UControl* button = UModalDialog::findControl(alert, number[0] - '0');
    if (!button) {
        error = "the alert has no button " + number;
        return false;
    }
    const std::string message = alert->getMessage() ? alert->getMessage() : "";
    if (check) {
        UView* box = driverAlertCheckBox(alert);
        if (!box) {
            error = "the alert has no check box";
            return false;
        }
        driverAlertClick(alert, box, context);
    }
    context.log.line("alertpress " + number + " of " + message);
    driverAlertClick(alert, button, context);
    return true;
}

void driverAlertScriptEnd()
{
    UAlert::setToolkitBackend(false);
}

const UDriverScriptCommandRegistration driverToolkitAlertsRegistration("toolkitalerts", 1, 1, &driverToolkitAlerts,
                                                                       &driverAlertScriptEnd);
const UDriverScriptCommandRegistration driverAskAlertRegistration("askalert", 2, 64, &driverAskAlert);
const UDriverScriptCommandRegistration driverAlertPressRegistration("alertpress", 1, 2, &driverAlertPress);

} // namespace
