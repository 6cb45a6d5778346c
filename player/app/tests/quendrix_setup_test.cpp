/*
 * Tests the preferences at three depths: the routing definition on its own, the setup object with
 * its named values, and the dialog built from the template. The fixture supplies a nine-output
 * plug-in and an audio side that writes its calls into a log, so that tests can check their order
 * as well as the result. Several tests withdraw that audio side and expect the routing parts to
 * vanish. The audio side must be registered before a setup or dialog is constructed. Settings,
 * tempo and dialog answers are shared by the whole process, so tests and fixture put them back.
 */
#include "midi_test_support.h"

#include "framework/gui/app/tests/app_test_support.h"

#include "framework/core/fdefaults.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/views/uwindow.h"
#include "platform/fonts/tests/testfonts.h"
#include "platform/image/tests/goldenpicture.h"
#include "platform/ui/headless.h"
#include "platform/dialogs/dialogs.h"
#include "platform/vst2/vst2.h"
#include "player/app/quendrixmidi.h"
#include "player/app/quendrixsetup.h"
#include "player/app/vstplughost.h"
#include "player/devices/pportregistry.h"
#include "player/devices/pportvalue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// An instrument with a 5.1 group, a stereo pair and a plain output.
intptr_t surroundDispatcher(AEffect*, int32_t opcode, int32_t index, intptr_t, void* ptr, float)
{
    if (opcode != effGetOutputProperties || !ptr)
        return 0;
    auto* pin = static_cast<VstPinProperties*>(ptr);
    snprintf(pin->label, sizeof pin->label, "Out %d", index + 1);
    // Three kinds of pin: 0 to 5 form the speaker group, 6 and 7 the pair, and 8 gets no flags at
    // all, which makes it the plain output with the label "M".
    if (index < 6) {
        pin->flags = kVstPinUseSpeaker;
        pin->arrangementType = 15;
    } else if (index < 8) {
        pin->flags = kVstPinIsStereo;
    }
    return 1;
}

AEffect* surroundMain(audioMasterCallback)
{
    // Static, so the effect stays valid after the fixture's host is gone; each test loads the same
    // object.
    static AEffect effect;
    effect.dispatcher = surroundDispatcher;
    effect.numOutputs = 9;
    effect.flags = effFlagsIsSynth;
    return &effect;
}

// The audio side as a script: two drivers, the second cannot be opened.
class ScriptedAudio : public IQuendrixSetupAudio
{
public:
    int32_t getDriverCount() override { return 2; }
    void getDriverName(int32_t index, FString& name) override { name = index == 0 ? "Null Audio Device" : "Broken"; }
    int32_t getCurrentDriverIndex() override { return current; }
    bool selectDriver(int32_t index) override
    {
        // Logged before the check, so that a refused choice appears in the order of calls too.
        log += "select " + std::to_string(index) + ";";
        if (index != 0)
            return false;
        current = index;
        return true;
    }
    void stop() override { log += "stop;"; }
    void start() override { log += "start;"; }
    void showControlPanel() override { log += "panel;"; }
    double getSampleRate() override { return 44100.0; }
    // Fewer than the plug-in's nine outputs on purpose, which makes it possible to have a route
    // that points past the driver.
    int32_t getOutputCount() override { return 4; }
    void getOutputName(int32_t channel, FString& name) override { name.printf("Ch %d", channel); }
    // Channels 2 and 3 exist but are idle; choosing one of them is what triggers applyRouting in
    // the tests.
    bool isOutputActive(int32_t channel) override { return channel < 2; }
    void saveRouting() override { log += "save;"; }
    void loadRouting() override { log += "load;"; }
    void applyRouting() override { log += "apply;"; }
    int32_t getRoute(int32_t output) override { return output < 9 ? routes[output] : -1; }
    void setRoute(int32_t output, int32_t driverOutput) override { routes[output] = driverOutput; }
    CmObject* getRoutingTable() override { return &table; }

    int32_t current = 0;
    // Indexed by plug-in output, -1 for none. The last entry, 7, is out of range for a driver with
    // four channels and tests how such a route is shown.
    int32_t routes[9] = { 0, 1, -1, -1, -1, -1, 0, 1, 7 };
    std::string log;
    CmObject table;
};

// Registers the scripted audio side for each test and takes it back afterwards. A test may
// withdraw it earlier by registering null; doing so again in TearDown is harmless.
class PlayerPreferences : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears answers and recorded alerts, so that a test counting alerts sees its own.
        platform::dialogs::script::reset();
        plug = host.loadPluginEntry("Surround", &surroundMain);
        ASSERT_NE(plug, nullptr);
        setQuendrixSetupAudio(&audio);
    }
    void TearDown() override
    {
        // Comes before the members are destroyed, so the global registration does not outlive the
        // audio object it points to.
        setQuendrixSetupAudio(nullptr);
        midi->decRef();
        platform::dialogs::script::reset();
        // The setup writes tempo and hybrid mode into the shared defaults; left there, they would
        // become the start values of the next test.
        gDefaultPool->removeDefaults(QuendrixSetup::kSettingsGroup, 0);
        runMainLoopStep();
    }
    // A name that is missing or is not a UValue gives null, and the tests use the result
    // unchecked, so pass names the setup really has.
    UValue* value(QuendrixSetup& setup, const char* name) { return cmCast<UValue>(setup.findValue(name)); }
    // An application that builds the Preferences dialog from its template,
    // which the first dialog hands to the builder; none in a program without
    // a template builder.
    static UApplication* dialogApp()
    {
        auto* app = new UApplication(1, "PreferencesTest");
        app->prepareSchemes();
        // Without a builder the application is released right here, so a null result leaves the
        // caller nothing to release. Otherwise the caller owns it.
        if (!UTemplateBuilder::get()) {
            app->release();
            return nullptr;
        }
        return app;
    }

    PlayerHome home;
    VstPlugHost host;
    VstPlug* plug = nullptr;
    ScriptedAudio audio;
    QuendrixMidi* midi = new QuendrixMidi;
};

} // namespace

TEST_F(PlayerPreferences, RoutingRowsFollowTheSpeakerGroups)
{
    VstPlugRoutingDef def(plug, &audio);
    // Six speakers, two stereo channels and one plain output.
    ASSERT_EQ(def.countRows(), 9);
    const char* labels[] = { "L", "R", "C", "Lfe", "Ls", "Rs", "L", "R", "M" };
    // Grey, light grey, light blue, light red, and white for a plain output.
    const int32_t palette[] = { 4, 2, 19, 13, 4, 2, 4, 2, 1 };
    for (int32_t row = 0; row < 9; ++row) {
        EXPECT_STREQ(def.getChannelLabel(row), labels[row]) << row;
        EXPECT_EQ(VstPlugRoutingDef::paletteIndexOf(def.getChannelLabel(row)), palette[row]) << row;
    }
    EXPECT_STREQ(def.getOutputName(3), "Out 4");
    // The text joins a number counted from one with the driver's own name: row 1 is routed to
    // channel 1, hence "02" next to "Ch 1". Row 2 has the route -1 and stays empty.
    EXPECT_STREQ(def.getRouteText(1), "02: Ch 1");
    EXPECT_STREQ(def.getRouteText(2), "");
    // A route past the driver's outputs shows nothing.
    EXPECT_STREQ(def.getRouteText(8), "");
}

TEST_F(PlayerPreferences, ChoosingADriverOutput)
{
    VstPlugRoutingDef def(plug, &audio);
    // Row 0 is on channel 0 already, so there is nothing to change: the answer is false and the
    // audio side is not called.
    EXPECT_FALSE(def.chooseDriverOutput(0, 0));
    EXPECT_EQ(audio.log, "");
    // Channel 1 is active in the driver, so the route is stored without applying the routing.
    EXPECT_TRUE(def.chooseDriverOutput(0, 1));
    EXPECT_EQ(audio.routes[0], 1);
    EXPECT_EQ(audio.log, "");
    // An output the driver does not use yet gets the routing applied.
    EXPECT_TRUE(def.chooseDriverOutput(2, 3));
    EXPECT_EQ(audio.log, "apply;");
    // The driver has channels 0 to 3; 4 is the first one past them and is refused.
    EXPECT_FALSE(def.chooseDriverOutput(2, 4));
}

TEST_F(PlayerPreferences, ValuesStartFromTheSettingsAndTempoStaysInRange)
{
    // Stored before the setup is constructed, since its values take their start from the settings
    // then.
    gDefaultPool->setInt(QuendrixSetup::kSettingsGroup, "Tempo", 90);
    auto* setup = new QuendrixSetup(&host, plug, midi);
    EXPECT_TRUE(setup->checkCondition("asioMode"));
    EXPECT_FALSE(setup->checkCondition("NOT asioMode"));
    auto* drivers = cmCast<UStringListValue>(setup->findValue("asioDevice"));
    ASSERT_NE(drivers, nullptr);
    EXPECT_EQ(drivers->getCount(), 2);
    EXPECT_STREQ(drivers->getString(1), "Broken");
    EXPECT_EQ(value(*setup, "tempo")->getValue(), 90);
    EXPECT_EQ(value(*setup, "sigNumerator")->getValue(), 4);
    EXPECT_NE(cmCast<PPortValue>(setup->findValue("midiInput")), nullptr);

    UValue* tempo = value(*setup, "tempo");
    // The range 20 to 240 is enforced by the value itself, so it holds for plain assignments as
    // well as for input from the dialog.
    tempo->setValue(300);
    EXPECT_EQ(tempo->getValue(), 240);
    tempo->setValue(10);
    EXPECT_EQ(tempo->getValue(), 20);
    // The notifying form is what a control would use; through it the new tempo reaches the shared
    // playing tempo.
    tempo->setValueNotify(133);
    EXPECT_EQ(currentQuendrixTempo().tempo, 133);

    // The hybrid mode is stored at once.
    value(*setup, "hybridMode")->setValueNotify(1);
    int32_t hybrid = 0;
    EXPECT_TRUE(gDefaultPool->getInt(QuendrixSetup::kSettingsGroup, "HybridRewireMode", hybrid));
    EXPECT_EQ(hybrid, 1);

    // Drops the test's reference before the tempo is read back from the defaults, unlike the
    // hybrid mode, which is checked while the setup is still alive.
    setup->decRef();
    int32_t stored = 0;
    EXPECT_TRUE(gDefaultPool->getInt(QuendrixSetup::kSettingsGroup, "Tempo", stored));
    EXPECT_EQ(stored, 133);
    currentQuendrixTempo() = QuendrixTempo();
}

TEST_F(PlayerPreferences, ADriverThatFailsKeepsThePreviousOneRunning)
{
    auto* setup = new QuendrixSetup(&host, plug, midi);
    UValue* driver = value(*setup, "asioDevice");
    driver->setValueNotify(1);
    // The whole recovery in order: audio stops and the routing is saved while the old driver is
    // still current, driver 1 refuses, driver 0 is selected again, its routing is loaded and audio
    // starts. Saving after the selection would file the routes under the wrong driver.
    EXPECT_EQ(audio.log, "stop;save;select 1;select 0;load;start;");
    EXPECT_EQ(audio.current, 0);
    // The value went to 1 with the notification and has to come back, or the dialog would show a
    // driver that is not running.
    EXPECT_EQ(driver->getValue(), 0);
    auto asked = platform::dialogs::script::asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, "Failed to open ASIO Device \"Broken\"!");
    setup->decRef();
}

TEST_F(PlayerPreferences, MidiResetAndInputChoice)
{
    auto* setup = new QuendrixSetup(&host, plug, midi);
    value(*setup, "midiReset")->setValueNotify(1);
    EXPECT_EQ(midi->countWaiting(), 112);

    auto* device = new PDevice("Box");
    auto* socket = new PMidiOutput(device, "Keys", "system");
    device->addOutput(socket, true);
    UValue* input = value(*setup, "midiInput");
    // The value of a port choice is the socket's runtime ID, not its position in a list.
    input->setValueNotify(socket->getRuntimeID());
    EXPECT_TRUE(midi->getInput()->isConnectedTo(socket));
    setup->decRef();
    // The MIDI object lives until TearDown, so its input is taken off the socket before the device
    // that holds the socket is released.
    midi->getInput()->disconnectAll();
    device->decRef();
}

TEST_F(PlayerPreferences, WithoutTheAudioSideOnlyMidiRemains)
{
    setQuendrixSetupAudio(nullptr);
    auto* setup = new QuendrixSetup(&host, plug, nullptr);
    EXPECT_FALSE(setup->checkCondition("asioMode"));
    // The values still exist without audio and MIDI and are merely disabled, so a template can
    // refer to them by name in both cases.
    for (const char* name : { "asioDevice", "asioControlPanel", "tempo", "sigNumerator", "sigDenominator",
                              "midiInput", "midiReset" })
        EXPECT_FALSE(value(*setup, name)->isEnabled()) << name;
    EXPECT_TRUE(value(*setup, "close")->isEnabled());
    EXPECT_TRUE(value(*setup, "hybridMode")->isEnabled());
    setup->decRef();
}

namespace {

// Counts the views of a class in a tree.
int32_t countViews(UView* view, const char* className)
{
    if (!view)
        return 0;
    int32_t n = view->isKindOf(className) ? 1 : 0;
    if (const auto* list = view->getSubviews())
        for (UView* v : *list)
            n += countViews(v, className);
    return n;
}

// The first view of a class in a tree, depth first.
UView* firstView(UView* view, const char* className)
{
    // One test covers two cases: a null view returns null, and a match returns itself before its
    // children are looked at.
    if (!view || view->isKindOf(className))
        return view;
    if (const auto* list = view->getSubviews())
        for (UView* v : *list)
            if (UView* found = firstView(v, className))
                return found;
    return nullptr;
}

} // namespace

TEST_F(PlayerPreferences, TheTemplateBuildsTheRoutingMatrixOnlyWithAudio)
{
    std::string stored = QuendrixSetup::kTemplateText;
    // Equal length and no apostrophe left: whatever stands in for the single quotes takes exactly
    // one character each.
    EXPECT_EQ(std::string(QuendrixSetup::templateText().text()).size(), stored.size());
    EXPECT_EQ(strchr(QuendrixSetup::templateText().text(), '\''), nullptr);
    UTemplateBuilder* builder = UTemplateBuilder::get();
    if (!builder)
        GTEST_SKIP() << "no template builder in this program";
    // The text has to be loaded before the template can be looked up or built by name.
    builder->loadDescriptionText(QuendrixSetup::templateText().text());
    UTemplateInfo info;
    ASSERT_TRUE(builder->getTemplateInfo(QuendrixSetup::kTemplateName, info));

    auto* setup = new QuendrixSetup(&host, plug, midi);
    UView* view = builder->buildTemplate(QuendrixSetup::kTemplateName, setup);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(setup->getRoutingDef(), nullptr);
    EXPECT_EQ(setup->getRoutingDef()->countRows(), 9);
    // The matrix shows fewer rows than the outputs: a vertical bar, and
    // each scroll step moves by one whole row.
    ASSERT_EQ(countViews(view, "UMatrixView"), 1);
    // The static cast relies on the class name that firstView matched and on the count of one just
    // asserted.
    auto* matrix = static_cast<UMatrixView*>(firstView(view, "UMatrixView"));
    EXPECT_NE(matrix->getVBar(), nullptr);
    const int32_t row = matrix->getRowHeight();
    // Guards the loop below: with a row height of 0 the positions would match even if nothing
    // moved.
    ASSERT_GT(row, 1);
    EXPECT_EQ(matrix->getVStepSize(), row);
    ASSERT_NE(matrix->getClientView(), nullptr);
    for (int32_t steps = 1; steps <= 3; ++steps) {
        matrix->scrollByLine(2);
        // Scrolling down moves the client view up, so its top goes negative: with a row height of
        // 16, say, three steps end at -48.
        EXPECT_EQ(matrix->getClientView()->getFrame().top, -steps * row) << steps << " steps down";
    }
    // The view was built over the setup's values, so it goes before the setup does.
    view->release();
    setup->decRef();

    setQuendrixSetupAudio(nullptr);
    auto* rewire = new QuendrixSetup(&host, plug, midi);
    view = builder->buildTemplate(QuendrixSetup::kTemplateName, rewire);
    ASSERT_NE(view, nullptr);
    // The definition is missing because the template's audio part was not built, and not because
    // the plug lacks outputs: it is the same plug as above.
    EXPECT_EQ(rewire->getRoutingDef(), nullptr);
    view->release();
    rewire->decRef();
}


TEST_F(PlayerPreferences, TheDialogWindowHoldsTheMatrixOnlyWithAudio)
{
    AppTestEnvironment environment;
    UApplication* app = dialogApp();
    if (!app)
        GTEST_SKIP() << "no template builder in this program";
    auto* dialog = new QuendrixSetupDialog(&host, plug, midi);
    EXPECT_STREQ(dialog->getName(), "Preferences");
    EXPECT_EQ(countViews(dialog, "UMatrixView"), 1);
    // The AUDIO, MIDI and TEMPO groups.
    EXPECT_EQ(countViews(dialog, "UFrame"), 3);
    EXPECT_GT(dialog->getWidth(), 0);
    dialog->close();

    // A second dialog in the same application shows that the choice is made per dialog, when it is
    // constructed, and not when the template is first loaded.
    setQuendrixSetupAudio(nullptr);
    auto* rewire = new QuendrixSetupDialog(&host, plug, midi);
    EXPECT_EQ(countViews(rewire, "UMatrixView"), 0);
    EXPECT_EQ(countViews(rewire, "UFrame"), 1);
    rewire->close();
    app->release();
}

// The dialog as it shows: the output table, with more outputs than rows,
// draws its scroll bar; a step of the bar moves the rows by one whole row.
TEST_F(PlayerPreferences, TheOutputTableShowsItsScrollBarAndScrollsByWholeRows)
{
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    AppTestEnvironment environment;
    auto* headless = dynamic_cast<platform::ui::HeadlessBackend*>(&platform::ui::backend());
    ASSERT_NE(headless, nullptr);
    UApplication* app = dialogApp();
    if (!app)
        GTEST_SKIP() << "no template builder in this program";
    auto* dialog = new QuendrixSetupDialog(&host, plug, midi);
    // At the size the template gives it, not the one an earlier dialog of the process left.
    gDefaultPool->removeDefaults(dialog->getDefaultsName(), 0);
    dialog->show();
    auto* matrix = static_cast<UMatrixView*>(firstView(dialog, "UMatrixView"));
    ASSERT_NE(matrix, nullptr);
    ASSERT_NE(matrix->getVBar(), nullptr);
    // Returns the table's pixels as a row-by-row crop of the window. Pending events are handled
    // first, then the window is redrawn and presented, since pixels read earlier could show an
    // older state.
    auto tablePicture = [&] {
        // The shown dialog's events (its draw events), as the main loop hands them on.
        platform::ui::Event event;
        while (headless->nextEvent(event, 0))
            if (gEventHandler)
                gEventHandler->handleEvent(event);
        dialog->redrawWindow(true);
        UWindow::presentAllImmediateDrawing();
        std::vector<uint32_t> all;
        int32_t width = 0, height = 0;
        EXPECT_TRUE(headless->readWindowPixels(dialog->getPlatformWindow(), all, width, height));
        FTypes::Point corner(0, 0);
        matrix->localToWindow(corner);
        const FTypes::Rect r(corner.x, corner.y, corner.x + matrix->getWidth(), corner.y + matrix->getHeight());
        std::vector<uint32_t> part;
        // The crop is limited to the window. If the table reached beyond it, the result would hold
        // fewer pixels than width times height, which the comparison below counts on.
        for (int32_t y = std::max(0, r.top); y < std::min(height, r.bottom); ++y)
            for (int32_t x = std::max(0, r.left); x < std::min(width, r.right); ++x)
                part.push_back(all[size_t(y) * size_t(width) + size_t(x)]);
        return part;
    };
    const std::vector<uint32_t> top = tablePicture();
    // One step down the bar, as its arrow gives it.
    matrix->scrollByLine(2);
    const std::vector<uint32_t> stepped = tablePicture();
    EXPECT_EQ(matrix->getClientView()->getFrame().top, -matrix->getRowHeight());
    // The position check above concerns the view's frame; this one shows that the drawn pixels
    // followed it.
    EXPECT_NE(top, stepped);
    const std::string golden = std::string(BRISEL_SOURCE_DIR) + "/player/app/tests/golden/prefs_outputs.png";
    const std::string written = std::string(brisel_binary_dir()) + "/prefs_outputs.png";
    const platform::image::Pixels image = opaquePixels(stepped, matrix->getWidth(), matrix->getHeight());
    std::string error;
    // Written before the comparison, so the actual picture is there to look at when the comparison
    // fails.
    EXPECT_TRUE(platform::image::writePngFile(written, image.bytes.data(), image.width, image.height, image.stride,
                                              error))
        << error;
    const int32_t off = countPixelsOffGolden(stepped, matrix->getWidth(), matrix->getHeight(), golden, 24, error);
    // A negative result means that no comparison took place, with the reason in error. It is kept
    // apart from a count of differing pixels, of which up to 200 are tolerated.
    ASSERT_GE(off, 0) << error << "; the table is " << matrix->getWidth() << " x " << matrix->getHeight();
    EXPECT_LE(off, 200) << off << " pixels of the table differ from the golden picture";
    dialog->close();
    app->release();
}
