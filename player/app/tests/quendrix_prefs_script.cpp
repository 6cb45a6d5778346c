// Event-script commands over the player's real preferences dialog, for the
// player's own tests (only its test program links them). The dialog is made
// for an instrument with a 5.1 group and a stereo pair, over an audio side of
// two drivers, "Null Audio Device" and "Broken", the second of which cannot
// be opened. Clicks and keys go to the dialog's window as events.
//
//   quendrixprefs            opens the dialog; logs "prefs open" and its control count
//   prefsrows                logs "rows LABEL..." as the routing matrix shows them
//   prefsclick TAG [X [BUTTON]]   clicks the dialog's control of that tag, in its middle or
//                            X pixels from its left edge (tags as in QuendrixSetup; button 3
//                            starts a value box's text input)
//   prefstype TEXT           types the text into the dialog and presses Return
//   prefsstate               logs "prefs driver SHOWN tempo N running NAME"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/values/uvalue.h"
#include "platform/ui/headless.h"
#include "platform/vst2/vst2.h"
#include "player/app/quendrixmidi.h"
#include "player/app/quendrixsetup.h"
#include "player/app/vstplughost.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Plays the plug-in side for the routing matrix: it answers effGetOutputProperties and returns 0
// for other opcodes. Pins 0 to 5 are flagged as members of one speaker arrangement, pins 6 and 7
// as a stereo pair, so the eight pins come out as the rows "L R C Lfe Ls Rs L R" that the first
// test below expects.
intptr_t prefsScriptDispatcher(AEffect*, int32_t opcode, int32_t index, intptr_t, void* ptr, float)
{
    if (opcode != effGetOutputProperties || !ptr)
        return 0;
    auto* pin = static_cast<VstPinProperties*>(ptr);
    // Labels count from one although pins count from zero, so index 0 gives "Out 1". The size
    // argument keeps the text inside the label array.
    snprintf(pin->label, sizeof pin->label, "Out %d", index + 1);
    if (index < 6) {
        pin->flags = kVstPinUseSpeaker;
        pin->arrangementType = 15;
    } else {
        pin->flags = kVstPinIsStereo;
    }
    return 1;
}

AEffect* prefsScriptMain(audioMasterCallback)
{
    // One static effect serves each load, so it outlives the host that loaded it and must not be
    // freed. Being static it starts zeroed, which leaves the members not set here null or 0.
    static AEffect effect;
    effect.dispatcher = prefsScriptDispatcher;
    // Must agree with the dispatcher's layout of six speaker pins and two stereo pins, and with
    // the eight entries of PrefsScriptAudio::routes.
    effect.numOutputs = 8;
    effect.flags = effFlagsIsSynth;
    return &effect;
}

// Stands in for the audio side with plain members and no device. The dialog changes current,
// running and routes through the interface, and prefsScriptState reads the first two directly to
// tell what really happened.
class PrefsScriptAudio final : public IQuendrixSetupAudio
{
public:
    int32_t getDriverCount() override { return 2; }
    void getDriverName(int32_t index, FString& name) override
    {
        name = index == 0 ? "Null Audio Device" : "Broken";
    }
    int32_t getCurrentDriverIndex() override { return current; }
    bool selectDriver(int32_t index) override
    {
        // A refused driver leaves current as it was, so prefsstate can show that index 0 is still
        // the running one after "Broken" was picked.
        if (index != 0)
            return false;
        current = index;
        return true;
    }
    void stop() override { running = false; }
    void start() override { running = true; }
    void showControlPanel() override {}
    double getSampleRate() override { return 44100.0; }
    int32_t getOutputCount() override { return 8; }
    // Names count from zero here, unlike the pin labels: channel 0 is "Ch 0".
    void getOutputName(int32_t channel, FString& name) override { name.printf("Ch %d", channel); }
    // Channels 0 and 1 count as in use by the driver, the other six as idle.
    bool isOutputActive(int32_t channel) override { return channel < 2; }
    void saveRouting() override {}
    void loadRouting() override {}
    void applyRouting() override {}
    // An output past the table reads as -1, the same value the table uses for an output without a
    // route.
    int32_t getRoute(int32_t output) override { return output < 8 ? routes[output] : -1; }
    void setRoute(int32_t output, int32_t driverOutput) override
    {
        if (output < 8)
            routes[output] = driverOutput;
    }
    CmObject* getRoutingTable() override { return nullptr; }

    int32_t current = 0;
    // Starts as running, so " (stopped)" appears in the state line only if the dialog called
    // stop() without a later start().
    bool running = true;
    // One driver channel per plug-in output, -1 for none. The first two speakers and the stereo
    // pair share channels 0 and 1; the middle four outputs go nowhere.
    int32_t routes[8] = { 0, 1, -1, -1, -1, -1, 0, 1 };
};

// Holds everything one opened dialog needs. prefsScriptOpen fills it as a whole and prefsScriptEnd
// empties it as a whole; a non-null host marks it as filled. The host and the audio side are owned
// here, the MIDI object by one counted reference. The dialog can leave the desktop earlier, so go
// through prefsScriptDialog before using it.
struct PrefsScriptState
{
    VstPlugHost* host = nullptr;
    VstPlug* plug = nullptr;
    QuendrixMidi* midi = nullptr;
    PrefsScriptAudio* audio = nullptr;
    QuendrixSetupDialog* dialog = nullptr;
};

PrefsScriptState prefsScript;

QuendrixSetupDialog* prefsScriptDialog(std::string& error)
{
    // The pointer alone does not prove that the dialog is still there, since nothing resets it
    // when the dialog closes. A negative plane means the desktop no longer holds it.
    if (!prefsScript.dialog || !gDesktop || gDesktop->findPlaneOf(prefsScript.dialog) < 0) {
        error = "no preferences dialog";
        return nullptr;
    }
    return prefsScript.dialog;
}

// Searches depth first and stops at the first matrix, which is enough for a dialog with a single
// routing table. A null view or a tree without one gives null.
UMatrixView* prefsScriptMatrix(UView* view)
{
    if (!view)
        return nullptr;
    if (auto* matrix = dynamic_cast<UMatrixView*>(view))
        return matrix;
    if (const auto* list = view->getSubviews())
        for (UView* v : *list)
            if (UMatrixView* found = prefsScriptMatrix(v))
                return found;
    return nullptr;
}

int32_t prefsScriptControls(UView* view)
{
    if (!view)
        return 0;
    // The search goes on below a view that is itself a control, so nested parts count too. That is
    // how the matrix's scroll bar gets into the total of 10 that the test expects.
    int32_t n = dynamic_cast<UControl*>(view) ? 1 : 0;
    if (const auto* list = view->getSubviews())
        for (UView* v : *list)
            n += prefsScriptControls(v);
    return n;
}

void prefsScriptInject(platform::ui::Event event)
{
    // With a backend other than the headless one the cast gives null and the event is dropped
    // silently; a script would then notice only through an unchanged state line.
    auto* ui = dynamic_cast<platform::ui::HeadlessBackend*>(&platform::ui::backend());
    if (ui)
        ui->inject(event);
}

// Builds the fixture in dependency order: template text, host and plug, MIDI, audio side, then the
// dialog over all of them. Both checks come before the first allocation, so a failure leaves
// nothing to clean up.
bool prefsScriptOpen(const UDriverScriptLine&, UDriverEvents::ScriptContext& context, std::string& error)
{
    // The host stays set after the dialog itself has closed, so a second quendrixprefs is refused
    // until prefsScriptEnd has run.
    if (prefsScript.host) {
        error = "the preferences are open already";
        return false;
    }
    UTemplateBuilder* builder = UTemplateBuilder::get();
    if (!builder) {
        error = "no template builder";
        return false;
    }
    builder->loadDescriptionText(QuendrixSetup::templateText().text());
    prefsScript.host = new VstPlugHost;
    prefsScript.plug = prefsScript.host->loadPluginEntry("Surround", &prefsScriptMain);
    prefsScript.midi = new QuendrixMidi;
    prefsScript.audio = new PrefsScriptAudio;
    // Has to come before the dialog is constructed. A dialog made without an audio side has no
    // routing matrix, and prefsrows would find nothing.
    setQuendrixSetupAudio(prefsScript.audio);
    prefsScript.dialog = new QuendrixSetupDialog(prefsScript.host, prefsScript.plug, prefsScript.midi);
    prefsScript.dialog->show();
    // Input goes through the controller to the dialog, as a script window's does.
    UController::setEventReceiver(nullptr);
    // Lets the events of the show run before the controls are counted and the next command
    // arrives.
    context.pump();
    context.log.line("prefs open " + std::to_string(prefsScriptControls(prefsScript.dialog)) + " controls");
    return true;
}

// Reads the labels from the matrix's own definition instead of recomputing them from the pins, so
// the line shows what the dialog really uses.
bool prefsScriptRows(const UDriverScriptLine&, UDriverEvents::ScriptContext& context, std::string& error)
{
    QuendrixSetupDialog* dialog = prefsScriptDialog(error);
    UMatrixView* matrix = dialog ? prefsScriptMatrix(dialog) : nullptr;
    auto* def = matrix ? dynamic_cast<VstPlugRoutingDef*>(matrix->getDefinition()) : nullptr;
    if (!def) {
        // If the dialog was the problem, error is filled already and is kept; the matrix message
        // applies to a dialog that was found without one.
        error = error.empty() ? "no routing matrix" : error;
        return false;
    }
    std::string text = "rows";
    for (int32_t row = 0; row < def->countRows(); ++row)
        text += std::string(" ") + def->getChannelLabel(row);
    context.log.line(text);
    return true;
}

// Turns a tag and an offset into a press and a release at one point of the dialog's window.
// "prefsclick 1004 10 3" presses button 3 ten pixels from the left edge of control 1004 at half
// its height; without the optional arguments it is button 1 in the middle.
bool prefsScriptClick(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    QuendrixSetupDialog* dialog = prefsScriptDialog(error);
    if (!dialog)
        return false;
    // The registration demands at least one argument, so index 0 exists. Text that is not a number
    // becomes tag 0 through atoi.
    UControl* control = UModalDialog::findControl(dialog, std::atoi(line.arguments[0].c_str()));
    if (!control) {
        error = "no control " + line.arguments[0];
        return false;
    }
    const FTypes::Rect frame = control->getFrame();
    FTypes::Point p(line.arguments.size() > 1 ? std::atoi(line.arguments[1].c_str()) : frame.getWidth() / 2,
                    frame.getHeight() / 2);
    // p starts as an offset within the control, while the event wants window coordinates.
    control->frameToWindow(p);
    platform::ui::Event event;
    event.window = dialog->getPlatformWindow();
    event.x = p.x;
    event.y = p.y;
    event.button = line.arguments.size() > 2 ? std::atoi(line.arguments[2].c_str()) : 1;
    event.type = platform::ui::EventType::mouseDown;
    prefsScriptInject(event);
    // The press is handled completely before the release is queued. The same event object is
    // reused, so both halves share window, position and button.
    context.pump();
    event.type = platform::ui::EventType::mouseUp;
    prefsScriptInject(event);
    context.pump();
    return true;
}

// Sends a key down and a key up per character, then the same for Return, pumping after each event.
// The focus has to be in a text input already, which a click with button 3 on a value box
// provides.
bool prefsScriptType(const UDriverScriptLine& line, UDriverEvents::ScriptContext& context, std::string& error)
{
    QuendrixSetupDialog* dialog = prefsScriptDialog(error);
    if (!dialog)
        return false;
    std::string keys = line.arguments[0];
    // The bound is <= on purpose: the pass with i equal to the size sends Return. "300" therefore
    // makes four strokes, and an empty text would send Return alone.
    for (size_t i = 0; i <= keys.size(); ++i) {
        platform::ui::Event event;
        event.window = dialog->getPlatformWindow();
        event.keysym = i < keys.size() ? platform::ui::keysymFromName(std::string(1, keys[i]))
                                       : platform::ui::keysymFromName("Return");
        // Characters carry both a key symbol and their text; Return goes out with its key symbol
        // alone.
        if (i < keys.size())
            event.text = std::string(1, keys[i]);
        event.type = platform::ui::EventType::keyDown;
        prefsScriptInject(event);
        context.pump();
        event.type = platform::ui::EventType::keyUp;
        prefsScriptInject(event);
        context.pump();
    }
    return true;
}

// Takes the shown driver from the control's value and the running one from the audio side. The two
// are separate sources, so a dialog left showing a driver that did not open would stand out in the
// line.
bool prefsScriptState(const UDriverScriptLine&, UDriverEvents::ScriptContext& context, std::string& error)
{
    QuendrixSetupDialog* dialog = prefsScriptDialog(error);
    if (!dialog)
        return false;
    UControl* driver = UModalDialog::findControl(dialog, QuendrixSetup::kDriverTag);
    UControl* tempo = UModalDialog::findControl(dialog, QuendrixSetup::kTempoTag);
    if (!driver || !tempo || !driver->getValue() || !tempo->getValue()) {
        error = "no driver or tempo control";
        return false;
    }
    FString shown;
    driver->getValue()->toString(shown);
    FString running;
    // The audio side exists whenever the dialog does: open creates it first, and the end handler
    // clears both together.
    prefsScript.audio->getDriverName(prefsScript.audio->getCurrentDriverIndex(), running);
    context.log.line(std::string("prefs driver ") + shown.text() + " tempo " +
                     std::to_string(tempo->getValue()->getValue()) + " running " + running.text() +
                     (prefsScript.audio->running ? "" : " (stopped)"));
    return true;
}

// Undoes prefsScriptOpen from the outside in: the dialog goes first because it works on the host,
// the plug and the audio side. With nothing opened it does no harm, since the pointers are tested
// or are null when deleted.
void prefsScriptEnd()
{
    if (prefsScript.dialog && gDesktop && gDesktop->findPlaneOf(prefsScript.dialog) >= 0)
        prefsScript.dialog->close();
    prefsScript.dialog = nullptr;
    // Withdraws the audio side before it is deleted below, so the global registration does not
    // keep a dangling pointer.
    setQuendrixSetupAudio(nullptr);
    delete prefsScript.host;
    prefsScript.host = nullptr;
    prefsScript.plug = nullptr;
    // The MIDI object is reference counted, so this gives up the script's own reference instead of
    // deleting it. The plug came from the host and is merely forgotten.
    if (prefsScript.midi)
        prefsScript.midi->decRef();
    prefsScript.midi = nullptr;
    delete prefsScript.audio;
    prefsScript.audio = nullptr;
}

// The numbers are the least and the most arguments a command accepts; the handlers rely on them
// when they index line.arguments unchecked. The cleanup is attached to this command alone because
// it is the one that creates the objects.
const UDriverScriptCommandRegistration prefsScriptOpenCommand("quendrixprefs", 0, 0, &prefsScriptOpen, &prefsScriptEnd);
const UDriverScriptCommandRegistration prefsScriptRowsCommand("prefsrows", 0, 0, &prefsScriptRows);
const UDriverScriptCommandRegistration prefsScriptClickCommand("prefsclick", 1, 3, &prefsScriptClick);
const UDriverScriptCommandRegistration prefsScriptTypeCommand("prefstype", 1, 1, &prefsScriptType);
const UDriverScriptCommandRegistration prefsScriptStateCommand("prefsstate", 0, 0, &prefsScriptState);

} // namespace

#include "framework/gui/driver/tests/driver_script_lines.h"
#include "player/app/tests/midi_test_support.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> prefsScriptRun(const std::string& script, std::string& error)
{
    // Keeps the comparison to the lines these commands and the alerts log, so other log output
    // does not have to be listed in a test.
    return runScriptKeepingLines(script, { "prefs", "rows", "alert" }, error);
}

} // namespace

// The real dialog, driven by clicks and keys: the rows follow the speaker
// groups, typed tempos outside 20..240 end at the bounds, and a driver that
// cannot be opened is reported while the previous one keeps running.
TEST(PreferencesScript, RowsTempoBoundsAndAFailingDriver)
{
    PlayerHome home;
    std::string error;
    // Control 1004 is the tempo box: 300 ends at 240, 5 at 20, and 133 lies in range and stays.
    // The reply "answer 0" stands before the driver is picked, because picking "Broken" raises the
    // alert it is meant for.
    auto lines = prefsScriptRun("app 1\n"
                                "quendrixprefs\n"
                                "prefsrows\n"
                                "prefsstate\n"
                                "prefsclick 1004 10 3\n"
                                "prefstype 300\n"
                                "prefsstate\n"
                                "prefsclick 1004 10 3\n"
                                "prefstype 5\n"
                                "prefsstate\n"
                                "prefsclick 1004 10 3\n"
                                "prefstype 133\n"
                                "prefsstate\n"
                                "answer 0\n"
                                "prefsclick 1000 250\n"
                                "pick Broken\n"
                                "prefsstate\n",
                                error);
    EXPECT_EQ(error, "");
    // The last line carries no " (stopped)", which shows that audio was started again after the
    // failed choice, and the tempo typed before is untouched by it.
    const std::vector<std::string> expected {
        "prefs open 10 controls", // the routing matrix's scroll bar among them
        "rows L R C Lfe Ls Rs L R",
        "prefs driver Null Audio Device tempo 120 running Null Audio Device",
        "prefs driver Null Audio Device tempo 240 running Null Audio Device",
        "prefs driver Null Audio Device tempo 20 running Null Audio Device",
        "prefs driver Null Audio Device tempo 133 running Null Audio Device",
        "alert Failed to open ASIO Device \"Broken\"!",
        "prefs driver Null Audio Device tempo 133 running Null Audio Device",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(currentQuendrixTempo().tempo, 133);
    // The tempo is shared state that outlives the dialog. Without the reset a later test in the
    // same process would start at 133 instead of the 120 expected above.
    currentQuendrixTempo() = QuendrixTempo();
}

// A dialog command without the dialog fails its line instead of crashing.
TEST(PreferencesScript, CommandsWithoutTheDialogFail)
{
    PlayerHome home;
    for (const char* script : { "app 1\nprefsrows\n", "app 1\nprefsclick 1004\n", "app 1\nprefsstate\n" }) {
        std::string error;
        prefsScriptRun(script, error);
        EXPECT_EQ(error, "line 2: no preferences dialog") << script;
    }
}
