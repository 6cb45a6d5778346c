// Event-script commands over the real preset browser pop-up, for the player's
// own tests (only its test program links them). A device node owns the bank
// "Top" with the preset "Init" and the sub-banks "Pads" (Warm, Glass) and
// "Leads" (Soft Pad, Saw); its preset box opens the browser from the player's
// "PopupPresetBrowser" layout. Keys and clicks go to the pop-up's window as
// events, so the pauses of the browser run on the script's virtual clock.
//
//   presetbrowser            opens the browser; logs "presets open"
//   presetkey NAME           a key into the pop-up ("Down", "Up")
//   presetclick ROW [CLICKS] clicks the tree's visible row (from 0); CLICKS 2 is
//                            the second click of a double click
//   presetstate              logs "presets selected NAME current NAME open ROWS|closed focus yes|no"

#include "framework/editor/gtree.h"
#include "framework/editor/gtreeselection.h"
#include "framework/editor/gtreeviewerbase.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/headless.h"
#include "player/app/presetbrowsertemplate.h"
#include "player/devices/pdevicenode.h"
#include "player/devices/ppresetbank.h"
#include "player/devicesui/ppresetchoice.h"
#include "player/devicesui/ppresetinformer.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Named presets in memory.
class PresetScriptBank : public PPresetBank
{
public:
    // The list is taken by value and moved into `names`, which is the bank's whole content: the
    // count and the names below are read from it.
    PresetScriptBank(const char* name, std::vector<std::string> presets)
        : PPresetBank(name)
        , names(std::move(presets))
    {
    }
    int32_t getStorageKind() const override { return 0; }
    int32_t countPresets() override { return int32_t(names.size()); }
    // Answers null outside the list: in "Pads", index 1 is "Glass" and index 2 is null. The
    // pointer leads into `names`, so it holds only as long as that list isn't changed.
    const char* getPresetName(int32_t index) override
    {
        return index >= 0 && index < countPresets() ? names[size_t(index)].c_str() : nullptr;
    }
    int32_t getInitialPreset(PDeviceNode*) override { return 0; }
    std::vector<std::string> names;
};

// A device node with exactly one bank. It keeps a plain pointer and takes no reference in its
// constructor, so the bank has to outlive it; presetScriptEnd therefore releases the owner before
// the bank.
class PresetScriptOwner : public PDeviceNode
{
public:
    explicit PresetScriptOwner(PPresetBank* b)
        : PDeviceNode("Synth", "Synth")
        , bank(b)
    {
    }
    int32_t countPresetBanks() override { return 1; }
    PPresetBank* getPresetBank(int32_t index) override { return index == 0 ? bank : nullptr; }
    PPresetBank* bank;
};

// What the commands share between script lines. presetScriptOpen fills it, the key, click and
// state commands read it, and presetScriptEnd empties it for the next script.
struct PresetScriptState
{
    PresetScriptBank* top = nullptr;
    PresetScriptOwner* owner = nullptr;
    PPresetChoice* choice = nullptr;
    // Not owned here: the browser may close its window by itself, as after a double click on a
    // preset, so go through presetScriptPopup instead of using this pointer directly.
    UWindow* popup = nullptr;
};

PresetScriptState presetScript;

// Hands out the pop-up only while the desktop still has a plane for it. Otherwise it sets the
// error and answers null, which makes a key or click on a closed browser fail with a message.
UWindow* presetScriptPopup(std::string& error)
{
    if (!presetScript.popup || !gDesktop || gDesktop->findPlaneOf(presetScript.popup) < 0) {
        error = "no preset browser";
        return nullptr;
    }
    return presetScript.popup;
}

// Fetched anew from the choice at each call instead of being kept in the state. Null before the
// browser was opened, or if the tree client is of another type.
GTreeViewerBase* presetScriptViewer()
{
    return presetScript.choice ? dynamic_cast<GTreeViewerBase*>(presetScript.choice->getTreeClient()) : nullptr;
}

// Events can be injected into the headless backend only; with another backend the event is dropped
// without an error.
void presetScriptInject(platform::ui::Event event)
{
    if (auto* ui = dynamic_cast<platform::ui::HeadlessBackend*>(&platform::ui::backend()))
        ui->inject(event);
}

// Builds banks, owner and choice, opens the pop-up and remembers its window. The state is filled
// step by step, so after a failure part of the way presetScriptEnd still finds what was made and
// releases it.
bool presetScriptOpen(const UDriverScriptLine&, UDriverEvents::ScriptContext& context, std::string& error)
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    // The choice is the sign of an earlier opening. It stays set when the pop-up closes by itself,
    // so a script can open the browser once, until presetScriptEnd clears it.
    if (presetScript.choice || !builder) {
        error = presetScript.choice ? "the preset browser is open already" : "no template builder";
        return false;
    }
    // Loaded before openChoice, because the pop-up is built from this layout.
    builder->loadDescriptionText(kPresetBrowserTemplateText);
    presetScript.top = new PresetScriptBank("Top", { "Init" });
    auto* pads = new PresetScriptBank("Pads", { "Warm", "Glass" });
    auto* leads = new PresetScriptBank("Leads", { "Soft Pad", "Saw" });
    presetScript.top->addChild(pads);
    presetScript.top->addChild(leads);
    presetScript.owner = new PresetScriptOwner(presetScript.top);
    // The factory is static, shared by all device nodes. It's set before makePresetChoice is
    // called and taken away again in presetScriptEnd.
    PDeviceNode::setPresetChoiceFactory(&PPresetChoiceValue::make);
    presetScript.owner->makePresetChoice(presetScript.top, 0);
    presetScript.choice = new PPresetChoice(FTypes::Rect(0, 0, 120, 18), 0, presetScript.owner);
    // The sub-banks make it the browser rather than a plain menu.
    if (!presetScript.choice->openChoice() || !presetScriptViewer()) {
        error = "the browser did not open";
        return false;
    }
    presetScript.popup = presetScriptViewer()->getWindow();
    UController::setEventReceiver(nullptr);
    // Lets the events of the opening run before the line is logged, so the next command meets a
    // finished pop-up.
    context.pump();
    context.log.line("presets open");
    return true;
}

// Sends key down and key up as two events, with a pump after each, so the press is handled before
// the release arrives. The same event is used twice and only its type changes.
bool presetScriptKey(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UWindow* popup = presetScriptPopup(error);
    if (!popup)
        return false;
    platform::ui::Event event;
    event.window = popup->getPlatformWindow();
    event.keysym = platform::ui::keysymFromName(line.arguments[0]);
    event.type = platform::ui::EventType::keyDown;
    presetScriptInject(event);
    context.pump();
    event.type = platform::ui::EventType::keyUp;
    presetScriptInject(event);
    context.pump();
    return true;
}

// Clicks once per call; a double click takes two commands, "presetclick 0 1" and then "presetclick
// 0 2", the way a platform counts the clicks.
bool presetScriptClick(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    UWindow* popup = presetScriptPopup(error);
    GTreeViewerBase* viewer = popup ? presetScriptViewer() : nullptr;
    int32_t row = 0, clicks = 1;
    // The order matters: without a viewer no argument is read, and the second argument is touched
    // only if it was given, which leaves `clicks` at 1 otherwise.
    if (!viewer || !UDriverEvents::readNumber(line.arguments[0], 0, 999, row)
        || (line.arguments.size() > 1 && !UDriverEvents::readNumber(line.arguments[1], 1, 2, clicks))) {
        // Keeps the message of presetScriptPopup, if there is one, and blames the arguments only
        // when nothing was reported before.
        error = error.empty() ? "bad row or click count" : error;
        return false;
    }
    // A point inside the row, 40 to the right and 8 below its top. It's in the tree's coordinates,
    // while the event counts from the window, hence the conversion.
    FTypes::Point p(40, viewer->getRowTop(row) + 8);
    viewer->localToWindow(p);
    platform::ui::Event event;
    event.window = popup->getPlatformWindow();
    event.x = p.x;
    event.y = p.y;
    event.button = 1;
    event.clickCount = clicks;
    event.type = platform::ui::EventType::mouseDown;
    presetScriptInject(event);
    event.type = platform::ui::EventType::mouseUp;
    presetScriptInject(event);
    context.pump();
    return true;
}

bool presetScriptState(const UDriverScriptLine&, UDriverEvents::ScriptContext& context, std::string&)
{
    // These defaults are what a closed browser logs; they are replaced only while the pop-up is
    // there.
    std::string selected = "-";
    std::string rows = "closed";
    std::string focus = "no";
    // A closed pop-up is a valid answer here and no failure, so the message is thrown away.
    std::string dummy;
    if (presetScriptPopup(dummy)) {
        GTreeViewerBase* viewer = presetScriptViewer();
        // Counts the rows shown at the moment: 3 with both folders closed, 5 once "Pads" shows its
        // two presets.
        rows = std::to_string(viewer->getRowCount());
        // Only the first selected entry is named; with an empty selection the "-" stays.
        if (auto* selection = cmCast<GTreeSelection>(viewer->getSelection()); selection && !selection->getEntries().isEmpty())
            if (auto* entry = cmCast<GTreeEntry>(selection->getEntries().at(0))) {
                FString name;
                viewer->getInformer()->getObjectName(entry->getObject(), name);
                selected = name.text();
            }
        focus = gController && gController->getFocusView() == viewer ? "yes" : "no";
    }
    std::string current = "-";
    // Read from the owner, not from the pop-up, so the current preset can still be logged after
    // the browser has closed.
    if (auto* value = cmCast<UValue>(presetScript.owner->getPresetChoiceValue())) {
        FString text;
        value->toString(text);
        current = text.text();
    }
    context.log.line("presets selected " + selected + " current " + current + " open " + rows + " focus " + focus);
    return true;
}

// Closes the window first, if it's still on the desktop, then releases in the reverse order of
// creation: the choice was made for the owner, and the owner points to the bank. Each pointer is
// cleared, so a second call finds nothing to release.
void presetScriptEnd()
{
    if (presetScript.popup && gDesktop && gDesktop->findPlaneOf(presetScript.popup) >= 0)
        presetScript.popup->close();
    presetScript.popup = nullptr;
    if (presetScript.choice)
        presetScript.choice->release();
    presetScript.choice = nullptr;
    if (presetScript.owner)
        presetScript.owner->release();
    presetScript.owner = nullptr;
    if (presetScript.top)
        presetScript.top->release();
    presetScript.top = nullptr;
    PDeviceNode::setPresetChoiceFactory(nullptr);
}

// The numbers are the least and the most arguments. The clean-up is attached to this command
// alone, since it's the one that creates anything.
const UDriverScriptCommandRegistration presetScriptOpenCommand("presetbrowser", 0, 0, &presetScriptOpen,
                                                               &presetScriptEnd);
// The minimum of 1 lets presetScriptKey read its first argument without a check; the same goes for
// the click command below.
const UDriverScriptCommandRegistration presetScriptKeyCommand("presetkey", 1, 1, &presetScriptKey);
const UDriverScriptCommandRegistration presetScriptClickCommand("presetclick", 1, 2, &presetScriptClick);
const UDriverScriptCommandRegistration presetScriptStateCommand("presetstate", 0, 0, &presetScriptState);

} // namespace

#include "framework/gui/driver/tests/driver_script_lines.h"

#include <gtest/gtest.h>

namespace {

// Each line these commands log begins with "presets", so this filter leaves just them to compare.
std::vector<std::string> presetScriptRun(const std::string& script, std::string& error)
{
    return runScriptKeepingLines(script, { "presets" }, error);
}

} // namespace

// Opening selects the current preset and gives the tree the keyboard focus;
// arrow keys load the selected preset once 100 ms pass without a key, and
// open a selected folder only after about 600 ms.
TEST(PresetBrowserScript, ArrowKeysLoadAfterAPauseAndOpenFoldersLater)
{
    std::string error;
    // The rows are Pads, Leads, Init, so the first Up lands on Leads and the second on Pads. The
    // second key starts the pause again, and the three states are taken 80, 110 and 610 ms after
    // it.
    auto lines = presetScriptRun("app 1\n"
                                 "presetbrowser\n"
                                 "presetstate\n"
                                 "presetkey Up\n"
                                 "advance 80\nidle\n"
                                 "presetkey Up\n"
                                 "advance 80\nidle\n"
                                 "presetstate\n"
                                 "advance 30\nidle\n"
                                 "presetstate\n"
                                 "advance 500\nidle\n"
                                 "presetstate\n",
                                 error);
    // Checked first, as a script that stopped with an error would only show up as missing lines
    // below.
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(lines, (std::vector<std::string> {
                         "presets open",
                         "presets selected Init current Init open 3 focus yes",
                         // Up twice from Init reaches Pads; 80 ms after the last key nothing happens,
                         "presets selected Pads current Init open 3 focus yes",
                         // after 110 ms a folder still waits,
                         "presets selected Pads current Init open 3 focus yes",
                         // and after 610 ms it opens.
                         "presets selected Pads current Init open 5 focus yes",
                     }));
}

TEST(PresetBrowserScript, PresetsLoadAfterThePauseAndADoubleClickLoadsAndCloses)
{
    std::string error;
    // With Pads open the rows are Pads, Warm, Glass, Leads, Init. Down goes from Pads to Warm,
    // which is not loaded after 50 ms but is after 110. Row 2 is Glass; its double click loads it
    // within 10 ms, without the pause, and closes the pop-up.
    auto lines = presetScriptRun("app 1\n"
                                 "presetbrowser\n"
                                 "presetclick 0 1\npresetclick 0 2\n" // double click opens Pads
                                 "advance 700\nidle\n"
                                 "presetstate\n"
                                 "presetkey Down\n"
                                 "advance 50\nidle\n"
                                 "presetstate\n"
                                 "advance 60\nidle\n"
                                 "presetstate\n"
                                 "presetclick 2 1\npresetclick 2 2\n"
                                 "advance 10\n"
                                 "presetstate\n",
                                 error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(lines, (std::vector<std::string> {
                         "presets open",
                         "presets selected Pads current Init open 5 focus yes",
                         "presets selected Warm current Init open 5 focus yes",
                         "presets selected Warm current Warm open 5 focus yes",
                         "presets selected - current Glass open closed focus no",
                     }));
}
