// Long work in event scripts: a job on the main thread drives a progress
// dialog on the virtual clock, and the user's input reaches it only through
// the dialog's rate-limited event turns.
//
//   progresswork STEPS MS abortable|fixed [INPUT STEP]
//       STEPS steps (1 to 100000) of MS virtual milliseconds (1 to 1000) each set the progress of a
//       dialog "Work", with a cancel flag when abortable; the job stops at the first step after the
//       flag is set. At step STEP the INPUT goes into the dialog's window: escape, period
//       (Command-"."), altperiod (Command-Option-"."), abort (a click on Abort), close (its close
//       request) or hold (a mouse button pressed and kept until the job ends). Logs
//       "progress shown modal 1|0", "progress input INPUT at step STEP",
//       "progress stopped at step N canceled 0|1 shown 1|0", "progress turns T redraws R" and
//       "progress closed modal 0|1" (1: the controller still names a progress window).
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "platform/ui/headless.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

platform::ui::Event driverProgressEvent(platform::ui::EventType type, UWindow* dialog)
{
    platform::ui::Event e;
    e.type = type;
    e.window = dialog->getPlatformWindow();
    return e;
}

// The input as the user gives it to the dialog's window; false for an unknown word.
bool driverProgressInput(const std::string& input, UProgressDialog* dialog, platform::ui::HeadlessBackend& ui)
{
    using platform::ui::EventType;
    if (input == "escape" || input == "period" || input == "altperiod") {
        platform::ui::Event key = driverProgressEvent(EventType::keyDown, dialog);
        key.keysym = input == "escape" ? platform::ui::keysymFromName("Escape") : uint32_t('.');
        key.text = input == "escape" ? "" : ".";
        key.modifiers = input == "period"      ? platform::ui::kCommand
                        : input == "altperiod" ? platform::ui::kCommand | platform::ui::kOption
                                               : 0;
        ui.inject(key);
        key.type = EventType::keyUp;
        ui.inject(key);
        return true;
    }
    if (input == "close") {
        ui.inject(driverProgressEvent(EventType::closeRequest, dialog));
        return true;
    }
    if (input != "abort" && input != "hold")
        return false;
    FTypes::Point where(dialog->getWidth() / 2, dialog->getHeight() / 2);
    if (input == "abort") {
        UControl* abort = nullptr;
        if (const auto* list = dialog->getSubviews())
            for (UView* v : *list)
                if (auto* control = cmCast<UControl>(v); control && control->getValue() == dialog->valueNamed("abort"))
                    abort = control;
        if (!abort)
            return false;
        const URect& f = abort->getFrame();
        where = FTypes::Point((f.left + f.right) / 2, (f.top + f.bottom) / 2);
    }
    const platform::ui::Rect frame = ui.getWindowFrame(dialog->getPlatformWindow());
    for (EventType type : { EventType::mouseDown, EventType::mouseUp }) {
        if (type == EventType::mouseUp && input == "hold")
            break;
        platform::ui::Event e = driverProgressEvent(type, dialog);
        e.x = where.x;
        e.y = where.y;
        e.globalX = frame.x + where.x;
        e.globalY = frame.y + where.y;
        e.button = 1;
        e.buttons = type == EventType::mouseDown ? 1 : 0;
        e.clickCount = 1;
        ui.inject(e);
    }
    return true;
}

bool driverProgressWork(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    auto* ui = dynamic_cast<platform::ui::HeadlessBackend*>(&platform::ui::backend());
    if (!ui || !gController) {
        error = "progresswork needs the headless application";
        return false;
    }
    const auto& args = line.arguments;
    int32_t steps = 0, ms = 0, inputStep = -1;
    if (!UDriverEvents::readNumber(args[0], 1, 100000, steps) || !UDriverEvents::readNumber(args[1], 1, 1000, ms)) {
        error = "progresswork takes 1 to 100000 steps of 1 to 1000 ms";
        return false;
    }
    if (args[2] != "abortable" && args[2] != "fixed") {
        error = "progresswork is abortable or fixed";
        return false;
    }
    const std::string input = args.size() > 3 ? args[3] : "";
    if (!input.empty() && (args.size() < 5 || !UDriverEvents::readNumber(args[4], 1, steps, inputStep))) {
        error = "progresswork needs the step of its input";
        return false;
    }
    bool canceled = false;
    auto* dialog = new UProgressDialog("Work", args[2] == "abortable" ? &canceled : nullptr, 0);
    dialog->setProgressMaximum(steps);
    dialog->show();
    context.log.line(std::string("progress shown modal ") + (gController->getModalProgressWindow() == dialog ? "1" : "0"));
    UProgressDialog::resetKeepAlive();
    int32_t step = 1;
    bool held = false;
    for (; step <= steps; ++step) {
        if (step == inputStep) {
            if (!driverProgressInput(input, dialog, *ui)) {
                dialog->close();
                error = "unknown progress input " + input;
                return false;
            }
            held = input == "hold";
            context.log.line("progress input " + input + " at step " + std::to_string(step));
        }
        ui->advance(uint32_t(ms));
        dialog->setProgress(step);
        if (canceled)
            break;
    }
    context.log.line("progress stopped at step " + std::to_string(std::min(step, steps)) + " canceled "
                     + (dialog->isCanceled() ? "1" : "0") + " shown " + (dialog->isVisible() ? "1" : "0"));
    context.log.line("progress turns " + std::to_string(UProgressDialog::getEventTurnCount()) + " redraws "
                     + std::to_string(UProgressDialog::getRedrawCount()));
    if (held) {
        platform::ui::Event up = driverProgressEvent(platform::ui::EventType::mouseUp, dialog);
        up.button = 1;
        ui->inject(up);
    }
    dialog->close();
    context.pump();
    context.log.line(std::string("progress closed modal ") + (gController->getModalProgressWindow() ? "1" : "0"));
    return true;
}

const UDriverScriptCommandRegistration driverProgressWorkRegistration("progresswork", 3, 5, &driverProgressWork);

} // namespace
