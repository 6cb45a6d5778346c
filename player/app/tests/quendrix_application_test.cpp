/*
 * Runs the player's start-up in a headless environment and checks what comes of it: alerts,
 * windows, menus, stored defaults and the calls that reach the plug-in. A test first puts a
 * plug-in into the bundle folder made by the fixture, then calls start(), which creates the
 * application and lets it load what it finds there. The sine's state is read directly, while the
 * probe writes its calls to a log that the tests read back as lines. Dialogs are answered by a
 * script and recorded, so no test waits for a user. A test that releases the application itself
 * also clears `app`, because TearDown releases whatever is left.
 */
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/views/upanel.h"
#include "player/app/quendrixapplication.h"
#include "player/app/quendrixaudio.h"
#include "player/app/vstplugeditorwind.h"
#include "player/app/vstplughost.h"
#include "platform/audio/audiodevice.h"
#include "platform/audio/nulldevice.h"
#include "platform/bundle/image.h"
#include "platform/vst2/testplugin/vst2probe.h"
#include "platform/vst2/testplugin/vst2sine.h"

#include "framework/gui/app/udesktop.h"

#include "framework/gui/lists/umenubarstrip.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The application's start-up, menus and quit question over the sine test
// instrument, loaded as "plugin.vst" from a Contents folder the test lays out.

namespace {

// Counts how often the preferences were asked for. It stands outside the fixture because the
// opener set in SetUp captures nothing.
int quendrixTestSetupOpened = 0;

class QuendrixApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first: the bundle folder below lies in this environment's home.
        environment = std::make_unique<AppTestEnvironment>();
        // Earlier tests leave their own device lists behind.
        platform::audio::System::instance().setDevices({ std::make_shared<platform::audio::NullDevice>() });
        contents = environment->home + "/Player.app/Contents";
        std::filesystem::create_directories(contents);
        platform::bundle::setContentsFolderOverride(contents);
        // Made only if there is none, and TearDown doesn't delete it.
        if (!gCommandManager)
            new GCommandManager;
        quendrixTestSetupOpened = 0;
        // Every test is a first start.
        if (FDefaults* group = gDefaultPool ? gDefaultPool->getDefaults(QuendrixApplication::kGroup) : nullptr)
            group->remove(QuendrixApplication::kFirstStartKey);
        // Replaces the real dialog by a counter. A test that wants the real window sets the opener
        // back to null before start().
        QuendrixApplication::setSetupDialogOpener([](QuendrixApplication*) { ++quendrixTestSetupOpened; });
    }

    // The application goes first, while the contents folder, the audio devices and the environment
    // it ran with are still in place; only then are these global settings undone.
    void TearDown() override
    {
        if (app)
            app->release();
        app = nullptr;
        QuendrixApplication::setSetupDialogOpener(nullptr);
        platform::bundle::setContentsFolderOverride("");
        platform::audio::System::instance().setDevices({});
        environment.reset();
    }

    // Call it before start(), and once per test: copy_file throws if the target exists already.
    void installSine()
    {
        const std::string linux = contents + "/plugin.vst/Contents/Linux";
        std::filesystem::create_directories(linux);
        std::filesystem::copy_file(std::string(brisel_binary_dir()) + "/deliverables/player/modules/quendrix_sine_module.so",
                                   linux + "/plugin.so");
    }

    // The probe test plug-in as "plugin.vst"; answers the file it writes to.
    std::string installProbe()
    {
        const std::string linux = contents + "/plugin.vst/Contents/Linux";
        std::filesystem::create_directories(linux);
        std::filesystem::copy_file(brisel_test_module("vst2probe"), linux + "/plugin.so");
        const std::string log = environment->home + "/probe.log";
        // Set before start() loads the module, so that the calls of the start-up are logged too.
        // The tests that use the probe unset it when they are done.
        setenv(kVst2ProbeLogVariable, log.c_str(), 1);
        return log;
    }

    // Reads the whole file at each call, so a later call sees lines added meanwhile. A file that
    // doesn't exist yet gives an empty list.
    static std::vector<std::string> readLines(const std::string& path)
    {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The menu bar has to be in place before startup(). Anything that changes the start, such as a
    // plug-in, an icon or the opener, must be set up before this call.
    void start()
    {
        app = new QuendrixApplication("Test Standalone");
        gController->setMenuBar(app->createMenuBar());
        app->startup();
    }

    // The messages of the alerts since the last reset of the dialog script, in the order asked;
    // other kinds of dialogs are left out.
    static std::vector<std::string> alerts()
    {
        std::vector<std::string> texts;
        for (const auto& asked : platform::dialogs::script::asked())
            if (asked.what == platform::dialogs::script::Asked::What::Alert)
                texts.push_back(asked.alert.message);
        return texts;
    }

    // A null menu gives an empty list, so a missing menu shows up as a failed comparison and not
    // as a crash.
    static std::vector<std::string> titles(UMenu* menu)
    {
        std::vector<std::string> list;
        for (int32_t i = 0; menu && i < menu->countItems(); ++i)
            list.push_back(menu->getItem(i)->getTitle());
        return list;
    }

    std::unique_ptr<AppTestEnvironment> environment;
    std::string contents;
    // Holds one reference, given back by TearDown or by the test itself.
    QuendrixApplication* app = nullptr;
};

// " Standalone" is added to the bundle's name, and "Quendrix" takes the place of an empty one.
TEST_F(QuendrixApplicationTest, NameOfABundleWithoutNameIsQuendrixStandalone)
{
    EXPECT_EQ(QuendrixApplication::makeApplicationName(""), "Quendrix Standalone");
    EXPECT_EQ(QuendrixApplication::makeApplicationName("Brisel"), "Brisel Standalone");
}

// No plug-in is installed here, so start-up reports it once, asks the controller to quit and never
// gets to the audio.
TEST_F(QuendrixApplicationTest, WithoutPluginOneAlertAndQuitWithoutAudio)
{
    start();
    EXPECT_EQ(alerts(), std::vector<std::string> { "Plugin \"plugin.vst\" not found!" });
    EXPECT_TRUE(gController->isQuitting());
    EXPECT_EQ(app->getPlug(), nullptr);
    EXPECT_FALSE(app->isAudioStarted());
    EXPECT_EQ(QuendrixAudio::getInstance(), nullptr);
}

TEST_F(QuendrixApplicationTest, SineStartsWithItsEditorWindowMenusAndFirstStart)
{
    installSine();
    start();
    ASSERT_NE(app->getPlug(), nullptr);
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(gController->isQuitting());
    EXPECT_TRUE(app->isAudioStarted());

    // The editor: 600 x 400 content at left 20, top 50, below the menu
    // strip, opened in the pane under the strip.
    VstPlugEditorWind* window = app->getPlug()->getEditorWindow();
    ASSERT_NE(window, nullptr);
    const int32_t strip = window->getStripHeight();
    EXPECT_EQ(strip, UMenuBarStrip::kHeight);
    EXPECT_EQ(window->getFrame().left, 20);
    EXPECT_EQ(window->getFrame().top, 50);
    EXPECT_EQ(window->getFrame().getWidth(), 600);
    // The strip is part of the window's frame, so it adds to the height of 400 but leaves the
    // pane, checked below, at the plug-in's own size.
    EXPECT_EQ(window->getFrame().getHeight(), 400 + strip);
    Vst2SineState* sine = vst2SineState(app->getPlug()->getEffect());
    ASSERT_NE(sine, nullptr);
    EXPECT_TRUE(sine->editorOpen);
    ASSERT_NE(window->getEditorPane(), window->getPlatformWindow());
    // The plug-in must have been given the pane's native handle; with the handle of the whole
    // window its view would cover the menu strip.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sine->editorWindow),
              uintptr_t(platform::ui::backend().getNativeId(window->getEditorPane())));
    const platform::ui::Rect pane = platform::ui::backend().getWindowFrame(window->getEditorPane());
    EXPECT_EQ(pane.y, strip);
    EXPECT_EQ(pane.width, 600);
    EXPECT_EQ(pane.height, 400);
    // The plug-in's view grows and shrinks: the window and its pane follow, where they are.
    AEffect* effect = app->getPlug()->getEffect();
    // The callback carries the width as index and the height as value. With left 20 and top 50
    // unchanged, 700 x 450 gives right 720 and bottom 500, plus the strip.
    EXPECT_EQ(VstPlugHost::masterCallback(effect, audioMasterSizeWindow, 700, 450, nullptr, 0), 1);
    EXPECT_EQ(window->getFrame(), FTypes::Rect(20, 50, 720, 500 + strip));
    EXPECT_EQ(platform::ui::backend().getWindowFrame(window->getEditorPane()).height, 450);
    EXPECT_EQ(VstPlugHost::masterCallback(effect, audioMasterSizeWindow, 640, 420, nullptr, 0), 1);
    EXPECT_EQ(window->getFrame(), FTypes::Rect(20, 50, 660, 470 + strip));
    // A width of 0 is refused with the answer 0.
    EXPECT_EQ(VstPlugHost::masterCallback(effect, audioMasterSizeWindow, 0, 420, nullptr, 0), 0);

    // The sine answers no vendor request: three web pages, no default bank item.
    UMenuBar* bar = gController->getMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(titles(bar->getHelpMenu()),
              (std::vector<std::string> { "Korvelund Home Page", "Users Forum", "Product Updates" }));
    EXPECT_EQ(app->getFileMenu()->findItemByTag(QuendrixApplication::kTagSaveDefaultBank), nullptr);
    EXPECT_NE(app->getFileMenu()->findItemByTag(QuendrixApplication::kTagLoadBank), nullptr);

    // First start: the preferences opened once and the key stored.
    EXPECT_EQ(quendrixTestSetupOpened, 1);
    int32_t firstStart = 0;
    EXPECT_TRUE(gDefaultPool->getInt(QuendrixApplication::kGroup, QuendrixApplication::kFirstStartKey, firstStart));
    EXPECT_EQ(firstStart, 1);
    EXPECT_EQ(app->getHost()->getTimeInfo().tempo, 120);
}

// A plug-in that is not our instrument, from the bundle: the start-up's
// vendor questions, the editor opened in the player's window through the
// embedding calls (rectangle 13, open 14, the size the plug-in asks for, 15),
// audio resumed (12); at quit the editor closed (15), the plug-in suspended
// and closed (1). Numbers as the published interface has them.
TEST_F(QuendrixApplicationTest, AForeignPlugInIsHostedThroughThePublishedInterface)
{
    const std::string log = installProbe();
    start();
    ASSERT_NE(app->getPlug(), nullptr);
    EXPECT_TRUE(alerts().empty());
    VstPlugEditorWind* window = app->getPlug()->getEditorWindow();
    ASSERT_NE(window, nullptr);
    // The host and the plug-in's own object must name the same window.
    EXPECT_EQ(app->getHost()->getEditorWindow(app->getPlug()), window);
    // The plug-in's 320 x 200 in the pane, the menu strip above it.
    EXPECT_EQ(window->getFrame().getWidth(), 320);
    EXPECT_EQ(window->getFrame().getHeight(), 200 + window->getStripHeight());
    EXPECT_EQ(platform::ui::backend().getWindowFrame(window->getEditorPane()).height, 200);
    std::vector<std::string> lines = readLines(log);
    // Gives the place of the first equal line, or the number of lines if there is none, so "less
    // than end" means the call was logged. It captures `lines` by reference and therefore searches
    // the new log once that is read again below.
    auto at = [&](const std::string& line) {
        return int32_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
    };
    const int32_t end = int32_t(lines.size());
    // Four characters packed into one number, the first in the highest byte, as the log prints
    // them in decimal; the loop below packs its codes the same way.
    const std::string kvCA = std::to_string((0x6B << 24) | (0x76 << 16) | (0x43 << 8) | 0x41);
    for (const char* code : { "?ADB", "?Hel", "?Abo" }) {
        const int32_t value = (code[0] << 24) | (code[1] << 16) | (code[2] << 8) | code[3];
        EXPECT_LT(at("dispatch 50 " + kvCA + " " + std::to_string(value) + " 0"), end) << code;
    }
    EXPECT_LT(at("dispatch 13 0 0 0"), at("dispatch 14 0 0 0"));
    EXPECT_LT(at("host 15 1"), end) << "the window took the size the plug-in asked for";
    EXPECT_LT(at("dispatch 12 0 1 0"), end);

    // Released here and not in TearDown, because the calls made while quitting are to be read from
    // the log afterwards.
    app->release();
    app = nullptr;
    lines = readLines(log);
    // Guards the index below, which would wrap round with fewer than two lines.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "dispatch 1 0 0 0");
    // Both the closing of the editor and the suspending have to come before the plug-in itself is
    // closed.
    EXPECT_LT(at("dispatch 15 0 0 0"), at("dispatch 1 0 0 0"));
    EXPECT_LT(at("dispatch 12 0 0 0"), at("dispatch 1 0 0 0"));
    unsetenv(kVst2ProbeLogVariable);
}

// "Reset MIDI" chosen in the File menu: the plug-in gets every controller
// reset, channel by channel, each at the start of its buffer. The resets go
// into the queue one by one, so a buffer taken meanwhile may carry only the
// first of them and the next one the rest.
TEST_F(QuendrixApplicationTest, ResetMidiInTheFileMenuReachesThePlugIn)
{
    const std::string log = installProbe();
    start();
    ASSERT_NE(app->getPlug(), nullptr);
    ASSERT_TRUE(app->isAudioStarted());
    // Sends the message the menu would send, with the item's tag, straight to the application.
    FMessage select("MenuSelect");
    select.setInt("Tag", QuendrixApplication::kTagResetMidi);
    EXPECT_EQ(app->receiveMessage(&select), 1);
    // "events N", then status, data and frame of each: 112 resets, B0 01 00
    // first and EF 00 40 last, every one at frame 0.
    auto reached = [&] {
        // Joins the events of all logged buffers into one list, so resets split over two buffers
        // stand next to each other again.
        std::vector<std::array<int, 4>> events;
        for (const std::string& line : readLines(log)) {
            // True for lines that don't begin with "events "; the 7 skipped below is the length of
            // that word with its space.
            if (line.rfind("events ", 0) != 0)
                continue;
            std::istringstream in(line.substr(7));
            int count = 0;
            in >> count;
            std::array<int, 4> e {};
            // Takes an event only if all four numbers could be read, since the log may be read
            // while a line is still being written. The next try reads it whole.
            for (int i = 0; i < count && in >> e[0] >> e[1] >> e[2] >> e[3]; ++i)
                events.push_back(e);
        }
        constexpr size_t kResets = 112;
        // Written as a sum because the sizes are unsigned: with fewer than 112 events a
        // subtraction would wrap round, while this loop just doesn't run. If 3 other events come
        // first, the match is at 3 and its last event at 114.
        for (size_t i = 0; i + kResets <= events.size(); ++i) {
            // 176 is B0, a controller on the first channel, here number 1 set to 0. 239 is EF, the
            // pitch bend of the last channel, and its data 0 and 64 make 64 * 128 = 8192, the
            // centre.
            if (events[i] != std::array<int, 4> {176, 1, 0, 0} || events[i + kResets - 1] != std::array<int, 4> {239, 0, 64, 0})
                continue;
            bool atStart = true;
            for (size_t k = i; k < i + kResets; ++k)
                atStart = atStart && events[k][3] == 0;
            if (atStart)
                return true;
        }
        return false;
    };
    // The resets arrive with the audio buffers, some time after the message was answered. The loop
    // ends as soon as they are seen; the 20 seconds are only the limit for a slow machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!reached() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(reached()) << "the plug-in got no resets";
    app->release();
    app = nullptr;
    unsetenv(kVst2ProbeLogVariable);
}

// Without an opener of its own the player opens its preferences dialog: once
// at the first start, and a second request shows the same window.
TEST_F(QuendrixApplicationTest, TheFirstStartOpensThePreferencesWindowOnce)
{
    QuendrixApplication::setSetupDialogOpener(nullptr);
    installSine();
    start();
    ASSERT_NE(app->getPlug(), nullptr);
    // Counts the visible windows of that name, so a second dialog would give 2 and a hidden one
    // doesn't count.
    auto preferences = [] {
        int32_t n = 0;
        for (UWindow* w : gDesktop ? gDesktop->getAllWindows() : std::vector<UWindow*> {})
            n += std::string(w->getName()) == "Preferences" && w->isVisible();
        return n;
    };
    EXPECT_EQ(preferences(), 1);
    gCommandManager->executeCommand("File", "Preferences");
    EXPECT_EQ(preferences(), 1);
    app->release();
    app = nullptr;
    // Quitting must take the open dialog along.
    EXPECT_EQ(preferences(), 0);
}

TEST_F(QuendrixApplicationTest, QuitAsksOnceWhileTheEditorIsOpen)
{
    installSine();
    start();
    ASSERT_NE(app->getPlug(), nullptr);
    // Forgets the alerts recorded so far, so that the count at the end covers the quit question
    // alone.
    platform::dialogs::script::reset();
    platform::dialogs::script::answerButton(1); // Cancel
    EXPECT_FALSE(app->canQuit());
    platform::dialogs::script::answerButton(0); // Quit
    EXPECT_TRUE(app->canQuit());
    // The third call asks nothing, since the question was answered with Quit just before: three
    // calls, but two alerts.
    EXPECT_TRUE(app->canQuit());
    const std::vector<std::string> asked = alerts();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "Do you want to quit Test Standalone?");
}

TEST_F(QuendrixApplicationTest, RenderModeOpensNoEditorAndNoFirstStartDialog)
{
    installSine();
    // Not done through start(), because render mode has to be set before startup() runs.
    app = new QuendrixApplication("Test Standalone");
    app->setRenderMode(true);
    gController->setMenuBar(app->createMenuBar());
    app->startup();
    ASSERT_NE(app->getPlug(), nullptr);
    EXPECT_EQ(app->getHost()->getEditorWindow(app->getPlug()), nullptr);
    EXPECT_EQ(quendrixTestSetupOpened, 0);
    int32_t firstStart = 0;
    // False means the key was not stored, so the next start with windows still counts as the
    // first.
    EXPECT_FALSE(gDefaultPool->getInt(QuendrixApplication::kGroup, QuendrixApplication::kFirstStartKey, firstStart));
}

TEST_F(QuendrixApplicationTest, PreferencesOpenOneDialogThatTheApplicationForgetsWhenItCloses)
{
    installSine();
    QuendrixApplication::setSetupDialogOpener(nullptr);
    start();
    ASSERT_NE(app->getPlug(), nullptr);
    // The first start opened it already.
    UPanel* dialog = app->getSetupDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->getWindowTitle(), "Preferences");
    ASSERT_NE(gCommandManager, nullptr);
    gCommandManager->executeCommand("File", "Preferences");
    // The same pointer: the command finds the open dialog instead of making another.
    EXPECT_EQ(app->getSetupDialog(), dialog);
    dialog->close();
    EXPECT_EQ(app->getSetupDialog(), nullptr);
    gCommandManager->executeCommand("File", "Preferences");
    // Compared with null only, as a new dialog may well get the address of the closed one.
    EXPECT_NE(app->getSetupDialog(), nullptr);
    // Quitting with it open closes it before the plug-in goes.
    app->release();
    app = nullptr;
}

TEST_F(QuendrixApplicationTest, TheEditorWindowShowsTheBundlesIcon)
{
    installSine();
    std::filesystem::create_directories(contents + "/Resources");
    std::filesystem::copy_file(std::string(brisel_source_dir()) + "/deliverables/player/program/quendrix.png",
                               contents + "/Resources/quendrix.png");
    // The icon is named relative to the Resources folder. The temporary stream closes at the end
    // of the statement, so the text is on disk before start() reads it.
    std::ofstream(contents + "/Info") << "Name = Quendrix\nIcon = quendrix.png\n";
    start();
    UWindow* window = app->getHost()->getEditorWindow(app->getPlug());
    ASSERT_NE(window, nullptr);
    platform::ui::HeadlessBackend::WindowRecord record;
    ASSERT_TRUE(environment->ui->getWindowRecord(window->getPlatformWindow(), record));
    ASSERT_EQ(record.icon.width, 48);
    ASSERT_EQ(record.icon.height, 48);
    // The top byte of a pixel is its alpha: 0 at the first pixel, 255 at index 24 * 48 + 24 =
    // 1176, which is row 24, column 24, the middle of the picture.
    EXPECT_EQ(record.icon.pixels[0] >> 24, 0u) << "the rounded corner is clear";
    EXPECT_EQ(record.icon.pixels[24 * 48 + 24] >> 24, 255u);
}

// Four cases in turn: no icon named, a file that can't be decoded, a path that climbs out of
// Resources to an existing file, and a folder. loadBundleIcon is static, so neither a plug-in nor
// start() is needed.
TEST_F(QuendrixApplicationTest, AnIconOutsideResourcesOrNotAPictureIsNone)
{
    std::filesystem::create_directories(contents + "/Resources");
    std::ofstream(contents + "/Resources/junk.png") << "not a picture";
    std::ofstream(environment->home + "/Player.app/outside.png") << "x";
    platform::ui::IconImage icon;
    for (const char* info : { "Name = Quendrix\n", "Icon = junk.png\n", "Icon = ../../outside.png\n", "Icon = ..\n" }) {
        // Each round overwrites the Info file, and the stream is closed again before the icon is
        // looked for.
        std::ofstream(contents + "/Info") << info;
        EXPECT_FALSE(VstPlugEditorWind::loadBundleIcon(contents, icon)) << info;
    }
    EXPECT_FALSE(VstPlugEditorWind::loadBundleIcon("", icon));
}

// Shift and Option keep their meaning while Command and Control change places. Each key is mapped
// on its own and the bits are joined, so Command with Shift gives the plug-in's Control and Shift
// bits.
TEST(VstPlugEditorWindKeys, CommandAndControlSwapIntoThePluginsBits)
{
    EXPECT_EQ(VstPlugEditorWind::keyModifiers(UKeyCode::kShift), MODIFIER_SHIFT);
    EXPECT_EQ(VstPlugEditorWind::keyModifiers(UKeyCode::kOption), MODIFIER_ALTERNATE);
    EXPECT_EQ(VstPlugEditorWind::keyModifiers(UKeyCode::kCommand), MODIFIER_CONTROL);
    EXPECT_EQ(VstPlugEditorWind::keyModifiers(UKeyCode::kControl), MODIFIER_COMMAND);
    EXPECT_EQ(VstPlugEditorWind::keyModifiers(UKeyCode::kCommand | UKeyCode::kShift), MODIFIER_CONTROL | MODIFIER_SHIFT);
}

} // namespace
