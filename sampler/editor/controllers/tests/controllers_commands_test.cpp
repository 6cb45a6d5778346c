/*
 * Runs editor commands by category and name and checks what they do to programs, folders and
 * zones, and what they open or ask. The return value tells whether the pair was known, so each
 * group also tries a wrong name or category. Commands on folders and zones work on a small program
 * built over the shared editor fixture. Web addresses, dialogs and the outside opener are replaced
 * by recorders and scripts, so a test can read what a user would have seen. These replacements
 * outlast a single call, so they are reset or put back around their use.
 */
#include "controllers_full_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/views/uview.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include "framework/gui/app/ucontroller.h"
#include "platform/dialogs/dialogs.h"
#include "platform/launch/launch.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace controllerstest {

namespace {

// The recorder takes no context argument, so what it sees has to go into a global. Tests clear it
// before they start.
std::vector<std::string> gCommandsOpened;

bool commandsRecordUrl(const char* url)
{
    gCommandsOpened.push_back(url ? url : "");
    return true;
}

// A program with two folders of two zones each and one zone of its own.
class ProgramCommands : public FullEditorFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, as the sampler used below belongs to it.
        FullEditorFixture::SetUp();
        bind(0, 0);
        p = sampler->getProgramSlot(0);
        f1 = p->newFolder();
        f2 = p->newFolder();
        f1->setName("A");
        f2->setName("B");
        a1 = addZone(100, 10, 20, f1);
        a2 = addZone(100, 21, 30, f1);
        b1 = addZone(100, 31, 40, f2);
        b2 = addZone(100, 41, 50, f2);
        // Given no folder, this zone belongs to the program itself. It shows whether a command on
        // a folder also reaches zones outside all folders.
        own = addZone(100, 51, 60);
    }
    bool run(VstSamplerPatch* patch, const char* name) { return full()->programCommand(patch, "Program", name); }

    VstSamplerPatch* p = nullptr;
    VstSamplerPatch* f1 = nullptr;
    VstSamplerPatch* f2 = nullptr;
    VstSample* a1 = nullptr;
    VstSample* a2 = nullptr;
    VstSample* b1 = nullptr;
    VstSample* b2 = nullptr;
    VstSample* own = nullptr;
};

} // namespace

TEST_F(ProgramCommands, SoloMutesAndHidesTheOtherFoldersAndUnmuteAllBringsThemBack)
{
    // Solo on one folder mutes the zones of the other and the program's own zone, but hides only
    // folders. "Unmute All" has to undo both the muting and the hiding.
    EXPECT_TRUE(run(f1, "Solo"));
    EXPECT_TRUE(f2->isHidden());
    EXPECT_TRUE(b1->isMuted());
    EXPECT_TRUE(own->isMuted());
    EXPECT_FALSE(a1->isMuted());
    EXPECT_FALSE(f1->isHidden());
    EXPECT_TRUE(run(f1, "Unmute All"));
    EXPECT_FALSE(f2->isHidden());
    EXPECT_FALSE(b1->isMuted());
    EXPECT_FALSE(own->isMuted());
    // The mark ends up on the folder the commands were run on.
    EXPECT_TRUE(f1->isMarked());
    EXPECT_FALSE(f2->isMarked());
}

TEST_F(ProgramCommands, HideShowAndTheOthers)
{
    // Each command starts from the state the one before it left, so the order of these steps is
    // part of the test.
    EXPECT_TRUE(run(f1, "Hide Others"));
    EXPECT_TRUE(f2->isHidden());
    EXPECT_FALSE(f1->isHidden());
    EXPECT_TRUE(run(f1, "Show Others"));
    EXPECT_FALSE(f2->isHidden());
    EXPECT_TRUE(run(f1, "Hide"));
    EXPECT_TRUE(f1->isHidden());
    EXPECT_TRUE(run(f1, "Show"));
    EXPECT_FALSE(f1->isHidden());
}

TEST_F(ProgramCommands, NewFolderMuteAndUnknownNames)
{
    // Compared with a count taken beforehand, so the test does not depend on how many folders the
    // fixture makes.
    const int32_t folders = p->getChildCount();
    EXPECT_TRUE(run(p, "New Folder"));
    EXPECT_EQ(p->getChildCount(), folders + 1);
    EXPECT_TRUE(run(f2, "Mute"));
    EXPECT_TRUE(b1->isMuted() && b2->isMuted());
    EXPECT_FALSE(a1->isMuted());
    EXPECT_TRUE(run(f2, "Unmute"));
    EXPECT_FALSE(b1->isMuted());
    EXPECT_FALSE(run(p, "No Such Command"));
    // "Mute" is a known name, but not under this category, so the pair is refused.
    EXPECT_FALSE(full()->programCommand(p, "Sample", "Mute"));
    // The file commands are dispatched and answered until their work lands.
    EXPECT_TRUE(run(p, "Load Program"));
}

TEST_F(ProgramCommands, SampleCommandsMuteReorderAndFlag)
{
    // The command is handed a1 alone and still has to mute a2: it works on the selection, while
    // b1, which is not selected, stays as it was.
    a1->setSelected(true);
    a2->setSelected(true);
    EXPECT_TRUE(full()->sampleCommand(a1, "Sample", "Mute"));
    EXPECT_TRUE(a1->isMuted() && a2->isMuted());
    EXPECT_FALSE(b1->isMuted());
    EXPECT_TRUE(full()->sampleCommand(a1, "Sample", "Solo/Unmute All"));
    EXPECT_FALSE(a1->isMuted() || a2->isMuted());
    // The front is index 0 and the back the last index. a2 was added second, so the first command
    // moves it from 1 to 0 and the next one back to 1.
    EXPECT_TRUE(full()->sampleCommand(a2, "Sample", "Bring to Front"));
    EXPECT_EQ(f1->getSample(0), a2);
    EXPECT_TRUE(full()->sampleCommand(a2, "Sample", "Send to Back"));
    EXPECT_EQ(f1->getSample(1), a2);
    EXPECT_TRUE(full()->sampleCommand(a1, "Sample", "Exclude from Automation"));
    // Masked so that other bits in muteWord do not matter.
    EXPECT_NE(a1->muteWord & VstSample::kMuteExcludeFromAutomation, 0u);
    EXPECT_FALSE(full()->sampleCommand(a1, "Sample", "No Such Command"));
    // A null zone has to be answered with false, even for a known command.
    EXPECT_FALSE(full()->sampleCommand(nullptr, "Sample", "Mute"));
}

TEST_F(ProgramCommands, TheSampleMenuChosenItemWorksOnItsZone)
{
    openEditor();
    // The current zone differs from the one the menu is opened for, which proves that the chosen
    // item follows the click and not the current zone.
    makeCurrent(own);
    // Stands for the user's pick, so it must be set before the menu is shown.
    full()->choose = "Mute";
    EXPECT_TRUE(full()->showSampleMenu(b2));
    EXPECT_TRUE(b2->isMuted());
    EXPECT_FALSE(own->isMuted());
    // The zone is remembered only while the menu is up, so a later command cannot act on it by
    // accident.
    EXPECT_EQ(full()->getContextZone(), nullptr);
    ASSERT_GE(full()->menuLines.size(), 2u);
    EXPECT_NE(full()->menuLines[0].find("***"), std::string::npos);
}

TEST_F(FullEditorFixture, GlobalCommandsOpenTheirAddressesAndAsk)
{
    openEditor();
    gCommandsOpened.clear();
    UrlOpener before = setUrlOpener(&commandsRecordUrl);
    for (const char* name : { "HomePage Korvelund", "HomePage Product", "Product Update", "Users Forum",
                              "HomePage IMSTA" })
        EXPECT_TRUE(full()->globalCommand("Global", name)) << name;
    // Put back before the first ASSERT, which would leave the function on failure with the
    // recorder still installed.
    setUrlOpener(before);
    ASSERT_EQ(gCommandsOpened.size(), 5u);
    for (const std::string& url : gCommandsOpened)
        EXPECT_EQ(url.compare(0, 8, "https://"), 0) << url;
    // The answer has to be ready beforehand, as the question is asked while the command runs.
    platform::dialogs::script::answerButton(1);
    EXPECT_TRUE(full()->globalCommand("Global", "Clear All"));
    const auto asked = platform::dialogs::script::asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().alert.message, "Are you sure you want to clear all programs?");
    EXPECT_FALSE(full()->globalCommand("Program", "Clear All"));
    EXPECT_FALSE(full()->globalCommand("Global", "No Such Command"));
    // The menu carries the commands.
    auto* menu = new UMenu;
    // Built directly to get the lines that the right click further down must show as well.
    full()->buildGlobalMenu(menu);
    std::vector<std::string> lines;
    flattenMenu(menu, lines);
    menu->release();
    EXPECT_EQ(lines.front(), "Clear All...");
    EXPECT_EQ(lines.back(), "About Brisel 3...");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "> User Forum"), lines.end());
    // A right click on the window's background shows it.
    auto* background = new UView(URect(0, 0, 10, 10), "back");
    FMessage click("RightMouseClick");
    click.setObject("MouseView", background, 0);
    // Emptied first, so that the comparison sees only the lines of the menu this click opens.
    full()->menuLines.clear();
    EXPECT_EQ(full()->notify(&click), 1);
    EXPECT_EQ(full()->menuLines, lines);
    background->release();
}

// With nothing on the desktop to show them, Help..., Version History... and
// the web items say so in one line: an alert, and the same on stderr.
TEST_F(FullEditorFixture, HelpAndWebItemsSayWhenNothingCanOpenThem)
{
    openEditor();
    // xdg-open's answer when no browser or viewer is set up.
    const std::string failing = folder.file("failing-opener");
    std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
    // A file written through a stream is not executable, so the script could not be started
    // without this.
    chmod(failing.c_str(), 0755);
    platform::launch::setOpener(failing);
    // Drops failures left from earlier, which would otherwise raise an alert in the first case.
    platform::launch::takeFailedOpenings();
    // said is the start of the expected message; for the web items the address follows it.
    struct Case
    {
        const char* command;
        const char* said;
    } const cases[] = {
        { "Help", "The document Brisel_3_Manual.pdf could not be found." },
        { "History", "The document What_is_new.pdf could not be found." },
        { "Users Forum", "No browser or viewer could open https://" },
        { "HomePage Product", "No browser or viewer could open https://" },
    };
    for (const Case& c : cases) {
        // Clears the alerts of the previous case, so that exactly one alert can be demanded and
        // asked[0] belongs to this command.
        platform::dialogs::script::reset();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(full()->globalCommand("Global", c.command)) << c.command;
        // The opener's status comes in later; the editor goes on meanwhile.
        std::vector<platform::dialogs::script::Asked> asked;
        // onIdle() has to be called for the late status to turn into an alert. The loop ends at
        // the first alert and gives up after 500 rounds of 10 ms, about five seconds.
        for (int i = 0; i < 500 && asked.empty(); ++i) {
            gController->onIdle();
            asked = platform::dialogs::script::asked();
            if (asked.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Ends the capture before any ASSERT can leave the function; a capture left open would
        // break the next one.
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(asked.size(), 1u) << c.command;
        const std::string& message = asked[0].alert.message;
        EXPECT_EQ(message.compare(0, strlen(c.said), c.said), 0) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        // The search includes the line break, so the text on stderr must end where the alert's
        // text ends.
        EXPECT_NE(err.find(message + "\n"), std::string::npos) << err;
    }
    platform::launch::setOpener("");
}

} // namespace controllerstest

namespace controllerstest {

TEST_F(FullEditorFixture, KeyZoneCommandsMoveAndSizeTheSelectedZones)
{
    bind(0, 0);
    VstSample* zone = addZone(100, 40, 50);
    VstSample* other = addZone(100, 60, 70);
    zone->velocityLow = 10;
    zone->velocityHigh = 100;
    zone->setSelected(true);
    // The second zone is there to stay put: its low key must still be 60 after all the steps.
    other->setSelected(false);
    // Chosen first, as the commands below are meant for the key-zone page.
    full()->selectPage(BriselEditor::kPageKeyZones);
    struct Case
    {
        const char* name;
        int32_t keyLow, keyHigh, velocityLow, velocityHigh;
    };
    // The rows run in order on one zone, and each gives the state after its step. A move shifts
    // both ends, so "Move Up" takes velocities 10 to 100 up to 11 to 101. A size command shifts
    // one end: "Size HiKey Left" takes the high key from 50 to 49 and leaves the low key at 40.
    for (const Case& c : { Case { "Move Right", 41, 51, 10, 100 }, Case { "Move Left", 40, 50, 10, 100 },
                           Case { "Move Up", 40, 50, 11, 101 }, Case { "Move Down", 40, 50, 10, 100 },
                           Case { "Size HiKey Left", 40, 49, 10, 100 }, Case { "Size LoKey Right", 41, 49, 10, 100 },
                           Case { "Size HiVel Up", 41, 49, 10, 101 }, Case { "Size LoVel Down", 41, 49, 9, 101 } }) {
        EXPECT_TRUE(full()->interpretCommand("Navigate", c.name)) << c.name;
        EXPECT_EQ(zone->keyLow, c.keyLow) << c.name;
        EXPECT_EQ(zone->keyHigh, c.keyHigh) << c.name;
        EXPECT_EQ(zone->velocityLow, c.velocityLow) << c.name;
        EXPECT_EQ(zone->velocityHigh, c.velocityHigh) << c.name;
    }
    EXPECT_EQ(other->keyLow, 60);
    // A move that would leave the keyboard keeps the zone where it is.
    zone->keyLow = 120;
    // Key 127 is the top, so a step right would need 121 to 128. Both ends stay, which keeps the
    // zone's width instead of squeezing it against the edge, and the command still counts as
    // handled.
    zone->keyHigh = 127;
    EXPECT_TRUE(full()->interpretCommand("Navigate", "Move Right"));
    EXPECT_EQ(zone->keyLow, 120);
    EXPECT_EQ(zone->keyHigh, 127);
    // Select None on the key-zone page.
    EXPECT_TRUE(full()->interpretCommand("Edit", "Select None"));
    EXPECT_FALSE(zone->isSelected());
}

} // namespace controllerstest
