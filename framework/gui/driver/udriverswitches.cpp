// Scenes of switch looks, boxes, buttons, frames, labels and colour cells,
// and the controls of the event scripts.
#include "framework/gui/driver/udriverswitches.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/ucheckbox.h"
#include "framework/gui/controls/ucolorcell.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverviews.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The frames of the scene's strip: off normal, pressed, hover; on normal,
// pressed, hover.
constexpr uint32_t kDriverSwitchColors[6] = { 0xFF202080, 0xFF2020C0, 0xFF2080C0,
                                              0xFF208020, 0xFF20C020, 0xFF80C020 };

// A strip of 6 frames of 20 x 20, each a colour of the table; a holed one
// is clear in its first two columns.
UDIBitmap* driverSwitchStrip(bool holed)
{
    // Row y belongs to frame y / 20, so row 45 takes colour 2. With `holed`, columns 0 and 1 get a
    // pixel of 0, whose alpha is 0 too, which gives clicks a clear area to be tried on. The caller
    // owns the strip.
    auto* strip = new UDIBitmap(UPoint(20, 120), 32);
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 20; ++x)
            strip->setPixel(x, y, holed && x < 2 ? 0 : kDriverSwitchColors[y / 20]);
    return strip;
}

std::string driverSwitchHex(uint32_t word)
{
    // Eight hex digits and the closing zero need 9 characters, so 16 leave room. Small words are
    // padded with zeros: 0xFF becomes "000000FF".
    char text[16];
    std::snprintf(text, sizeof text, "%08X", word);
    return text;
}

// The kinds side by side, then the boxes, buttons, frames, labels and cells.
void driverSwitchKindsScene(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    auto* root = new UDriverRootView(&device, width, height);
    UDIBitmap* strip = driverSwitchStrip(false);
    const int32_t mode = USwitchBase::kOnOff | USwitchBase::kRollover;
    // Walks the six looks in the strip's order: i / 3 tells off from on, i % 3 tells normal,
    // pressed and hovered. Switch 4, for instance, has the value 1 and is hilited, so it stands
    // for "on, pressed".
    for (int32_t i = 0; i < 6; ++i) {
        auto* v = new UIntValue(0, 1);
        v->setValue(i >= 3 ? 1 : 0);
        auto* s = new USwitch(FTypes::Rect(i * 25, 0, i * 25 + 50, 50), v, strip, mode);
        const std::string name = "look" + std::to_string(i);
        s->setName(name.c_str());
        root->addView(s);
        // Pressed and hovered are set directly on the switch, without input events, so the looks
        // do not depend on where a pointer is.
        if (i % 3 == 1)
            s->setHilite(true);
        else if (i % 3 == 2)
            s->onMouseEnter(FTypes::Point(1, 1));
        // The rectangle asks for 50 by 50 while the switches stand 25 apart; the logged size is
        // the one the switch ended up with.
        log.line("switch " + name + " frame " + std::to_string(s->getFrameIndex()) + " size "
                 + std::to_string(s->getFrame().getWidth()) + " " + std::to_string(s->getFrame().getHeight()));
        v->release();
    }
    // Disabled while on: the "off" frame, greyed.
    auto* off = new UIntValue(0, 1);
    off->setValue(1);
    // Disabling goes through the value, not the switch, as the controlenable command does too.
    off->setEnabled(false);
    auto* disabled = new USwitch(FTypes::Rect(0, 25, 0, 0), off, strip, mode);
    disabled->setName("disabled");
    root->addView(disabled);
    log.line("switch disabled frame " + std::to_string(disabled->getFrameIndex()));
    off->release();

    // The check box gets a value of 1 to show its checked look; the radio button below has no
    // value at all, so a null value is drawn as well.
    auto* check = new UIntValue(0, 1);
    check->setValue(1);
    root->addView(new UCheckBox(FTypes::Rect(0, 50, 1, 70), check, "Loop"));
    root->addView(new URadioButton(FTypes::Rect(0, 72, 1, 92), nullptr, "Pick"));
    check->release();
    root->addView(new UTextButton(FTypes::Rect(90, 50, 170, 76), 0, nullptr, "OK"));
    root->addView(new UFrame(FTypes::Rect(180, 0, 300, 60), UFrame::kGroupFrame, "Output"));
    root->addView(new ULabel(FTypes::Rect(180, 70, 300, 90), "Label", ULabel::kLeft, 0));
    auto* cell = new UColorCell(FTypes::Rect(160, 80, 190, 110), UColor::fromRGB(0x336699),
                                UColorCell::kBorder | UColorCell::kOutline, 0);
    root->addView(cell);
    // A face without a picture, and one that draws nothing unless hovered.
    root->addView(new UTransparentButton(FTypes::Rect(200, 95, 240, 115), "Go", USwitchBase::kPush));
    root->addView(new UTransparentButton(FTypes::Rect(250, 95, 290, 115), "Hid",
                                         USwitchBase::kPush | USwitchBase::kNoDraw));
    root->addView(new UTextSwitch(FTypes::Rect(60, 95, 140, 118), nullptr, "Text", USwitchBase::kOnOff));
    root->drawUpdate(FTypes::Rect(0, 0, width, height), log);
    // Logs the table so that a reader can match the pixels of the drawn switches with frame
    // numbers.
    for (int32_t i = 0; i < 6; ++i)
        log.line("colour " + std::to_string(i) + " " + driverSwitchHex(kDriverSwitchColors[i]));
    // The scene's reference to the strip is held until the drawing is done; the switches share
    // this one bitmap.
    strip->release();
    root->release();
}

// Makes the scene known under its name when the file's globals are constructed.
const UDriverSceneRegistration driverSwitchKindsRegistration("switch-kinds", &driverSwitchKindsScene);

// Logs what a control's value tells its target, and the messages it sends.
class UDriverSwitchTarget : public UDriverValueTarget
{
public:
    using UDriverValueTarget::UDriverValueTarget;
    // Adds messages to the value logging inherited from the base class. The answer is 1 whatever
    // the message is called.
    int32_t receiveMessage(FMessage* message) override
    {
        log->line("message " + name + " " + message->getName());
        return 1;
    }
};

// Logs the switches' script events and pop-ups.
class UDriverSwitchServices : public ISwitchServices
{
public:
    // The log is null before the first command and after end(), and an event that arrives then is
    // dropped. The integer argument is ignored.
    void fireEvent(UView* view, int32_t, const char* event) override
    {
        if (log)
            log->line(std::string("event ") + view->getName() + " " + event);
    }
    // Just logs the request: no menu is opened, so a script cannot get stuck in one.
    void popupValueMenu(UValue*, const FTypes::Point& where, bool check) override
    {
        if (log)
            log->line("popup at " + std::to_string(where.x) + "," + std::to_string(where.y) + (check ? " checked" : ""));
    }
    UDriverLog* log = nullptr;
};

// What the entry holds for one name. `control` stays null for the companion value of a blink
// switch, so code that walks the entries must test it; `value` and `target` are set from the
// start.
struct UDriverSwitchEntry
{
    UControl* control = nullptr;
    UValue* value = nullptr;
    UDriverSwitchTarget* target = nullptr;
};

// State shared by the commands of a script. The strip is built by the first control command that
// passes its checks and is then used by the script's switches until end().
struct UDriverSwitchState
{
    std::map<std::string, UDriverSwitchEntry> controls;
    UDriverSwitchServices services;
    UDIBitmap* strip = nullptr;
};

UDriverSwitchState& driverSwitchState()
{
    // Static storage keeps the services object at a fixed place, which matters because
    // ISwitchServices::set is given its address.
    static UDriverSwitchState state;
    return state;
}

// Makes a value from 0 to `maximum` with a logging target and files both under `name`. The entry
// owns both references; the returned pointer is a loan, so the caller must not release it unless
// it also erases the entry.
UValue* driverSwitchWatched(UDriverSwitchState& state, const std::string& name, int32_t maximum, UDriverLog& log)
{
    auto* v = new UIntValue(0, maximum);
    auto* target = new UDriverSwitchTarget(name, log);
    v->setTarget(target, 1);
    UDriverSwitchEntry entry;
    entry.value = v;
    entry.target = target;
    state.controls[name] = entry;
    return v;
}

} // namespace

bool UDriverSwitches::isCommand(const std::string& command)
{
    return command == "control" || command == "controlset" || command == "controlstate"
           || command == "controlfocus" || command == "controlenable";
}

bool UDriverSwitches::runCommand(const std::string& command, const std::vector<std::string>& args, UWindow* window,
                                 UDriverLog& log, std::string& error)
{
    UDriverSwitchState& state = driverSwitchState();
    // Done on each command, so events go to the log of the script now running, and the services
    // are in place before the first switch exists.
    state.services.log = &log;
    ISwitchServices::set(&state.services);
    if (command == "control") {
        if (!window) {
            error = "no window " + args[0];
            return false;
        }
        // Arguments 0 to 6 are read without counting them, so the caller must supply at least
        // WINDOW to B; MODE and MAX are tested for below.
        const std::string& kind = args[1];
        const std::string& name = args[2];
        int32_t r[4] = {};
        for (int32_t i = 0; i < 4; ++i)
            if (!driverReadInt(args[size_t(3 + i)], r[i])) {
                error = "bad number " + args[size_t(3 + i)];
                return false;
            }
        if (state.controls.count(name)) {
            error = "control " + name + " exists already";
            return false;
        }
        std::string words = args.size() > 7 ? args[7] : "";
        // Script arguments join the words with "+", modeFromWords is given them apart:
        // "onoff+rollover" becomes "onoff rollover".
        for (char& c : words)
            if (c == '+')
                c = ' ';
        int32_t maximum = 1;
        // The comparison with `maximum` follows the parse in the same condition, so a text that is
        // no number is refused before its value counts.
        if (args.size() > 8 && (!driverReadInt(args[8], maximum) || maximum < 1 || maximum > 1000)) {
            error = "bad maximum " + args[8];
            return false;
        }
        const FTypes::Rect frame(r[0], r[1], r[2], r[3]);
        const int32_t mode = USwitchBase::modeFromWords(words.c_str());
        // Holed, unlike the strip of the scene, and built once for the script.
        if (!state.strip)
            state.strip = driverSwitchStrip(true);
        // From here on the entry is in the map, so a later failure has to take it out again, as
        // the unknown kind below does.
        UValue* v = driverSwitchWatched(state, name, maximum, log);
        UControl* control = nullptr;
        if (kind == "switch") {
            auto* s = new USwitch(frame, v, state.strip, mode);
            if (mode & USwitchBase::kAction)
                s->setCommand("Driver", name.c_str());
            control = s;
        } else if (kind == "blink") {
            // The second value gets an entry of its own, NAME-blink, so controlset can reach it by
            // name. That entry has no control.
            UValue* blink = driverSwitchWatched(state, name + "-blink", 1, log);
            auto* s = new UBlinkSwitch(frame, state.strip, v, blink);
            control = s;
        } else if (kind == "checkbox" || kind == "pushbox") {
            auto* box = new UCheckBox(frame, v, name.c_str());
            // Adds the push bit to the flags the box already has instead of replacing them.
            if (kind == "pushbox")
                box->setBoxFlags(int16_t(box->getBoxFlags() | UCheckBoxBase::kPush));
            control = box;
        } else if (kind == "radio") {
            control = new URadioButton(frame, v, name.c_str());
        } else if (kind == "button") {
            control = new UTextButton(frame, 0, v, name.c_str());
        } else {
            // Undoes driverSwitchWatched: the value is detached first so it cannot call the
            // released target, and the target is released while the entry still holds its pointer.
            // Afterwards the name is free again.
            v->setTarget(nullptr, 0);
            state.controls[name].target->release();
            state.controls.erase(name);
            v->release();
            error = "unknown control kind " + kind;
            return false;
        }
        control->setName(name.c_str());
        // The window takes over the first reference on addView; this one is the entry's and is
        // released in end().
        control->incRef();
        state.controls[name].control = control;
        window->addView(control);
        log.line("control " + name + " at " + std::to_string(control->getFrame().left) + ","
                 + std::to_string(control->getFrame().top) + "," + std::to_string(control->getFrame().right) + ","
                 + std::to_string(control->getFrame().bottom));
        return true;
    }
    // The remaining commands name a control, not a window, in their first argument.
    auto found = state.controls.find(args[0]);
    if (found == state.controls.end()) {
        error = "no control " + args[0];
        return false;
    }
    UDriverSwitchEntry& entry = found->second;
    if (command == "controlset" || command == "controlenable") {
        int32_t n = 0;
        if (args.size() < 2 || !driverReadInt(args[1], n)) {
            error = "bad number";
            return false;
        }
        // Both work on the value alone, so they come before the test for a control and also accept
        // a NAME-blink entry. For controlenable any number but 0 enables.
        if (command == "controlset")
            entry.value->setValue(n);
        else
            entry.value->setEnabled(n != 0);
        return true;
    }
    // Reached with a NAME-blink entry, which has a value to set but nothing to focus or to show
    // the state of.
    if (!entry.control) {
        error = args[0] + " is no control";
        return false;
    }
    if (command == "controlfocus") {
        // Switches take the focus when their creator lets them.
        entry.control->setFocusable(true);
        UWindowServices::get().setFocus(entry.control);
        return true;
    }
    // Stays -1 for controls that are not a USwitch, such as check boxes, since they have no frame
    // of the strip to report.
    int32_t frameIndex = -1;
    if (auto* s = cmCast<USwitch>(entry.control))
        frameIndex = s->getFrameIndex();
    log.line("state " + args[0] + " value " + std::to_string(entry.value->getValue()) + " pressed "
             + (entry.control->isHilited() ? "1" : "0") + " frame " + std::to_string(frameIndex));
    return true;
}

// The controls go in a first pass of their own because a blink switch uses the values of two
// entries; values and targets follow in a second one, which includes the entries without a
// control.
void UDriverSwitches::end()
{
    UDriverSwitchState& state = driverSwitchState();
    for (auto& [name, entry] : state.controls) {
        if (!entry.control)
            continue;
        // The window's reference goes with the removal; ours after it.
        if (UView* parent = entry.control->getParent()) {
            // Removing the view hands the window's reference to this code, hence a release here
            // and another for the entry's own below.
            parent->removeView(entry.control);
            entry.control->release();
        }
        entry.control->release();
    }
    for (auto& [name, entry] : state.controls) {
        entry.value->setTarget(nullptr, 0);
        entry.value->release();
        entry.target->release();
    }
    state.controls.clear();
    // The strip goes after the switches that draw from it. The null makes the next script build a
    // fresh one.
    if (state.strip) {
        state.strip->release();
        state.strip = nullptr;
    }
    // The log belongs to the script that is ending, so neither the services nor their pointer to
    // it may stay behind.
    ISwitchServices::set(nullptr);
    state.services.log = nullptr;
}
