/*
 * Exercises the counting of executed commands, its storage in a settings file and its sending by
 * mail, together with the browser and link view that carry addresses to the system's opener. The
 * fixture starts an application and installs a global browser for each test and takes the browser
 * down first. Tests that launch something put a shell script in the opener's place and read back
 * the argument it was given. Because that script runs in a child process, a launch is seen by
 * waiting for a file, while a click on a link has to be delivered by the messenger before there is
 * a launch at all.
 */
#include "framework/editor/gusageprofile.h"
#include "framework/editor/tests/editor_application_support.h"

#include "framework/core/fmessenger.h"
#include "framework/gui/app/ghtmlbrowser.h"
#include "framework/gui/app/ulinkview.h"
#include "framework/xml/fsettings.h"
#include "platform/dialogs/dialogs.h"
#include "platform/launch/launch.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace script = platform::dialogs::script;

// Installs a recording opener that writes its arguments to a file.
class LaunchRecorder
{
public:
    // The script writes its first argument to a temporary file and then renames it. The rename
    // makes the record appear in one step, so a reader that finds the file finds the whole text.
    explicit LaunchRecorder(const std::string& folder)
        : record(folder + "/opened")
        , recorder(folder + "/recorder")
    {
        std::ofstream s(recorder);
        s << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << ".tmp'\nmv '" << record << ".tmp' '" << record
          << "'\n";
        // The stream has to be closed before the script is run: closing flushes the text, and a
        // file still open for writing cannot be executed on Linux.
        s.close();
        chmod(recorder.c_str(), 0755);
        // The opener is set for the whole process, so the recorder must be created before the
        // action under test and live until its launch has been read.
        platform::launch::setOpener(recorder);
    }
    ~LaunchRecorder() { platform::launch::setOpener(""); }
    // What the opener got, once it ran (bounded wait: the opener is a child process).
    std::string opened()
    {
        // At most 1000 rounds of 10 ms, about ten seconds. A launch that never comes ends in an
        // empty text, so the comparison in the test fails instead of hanging.
        for (int i = 0; i < 1000; ++i) {
            std::ifstream f(record);
            if (f) {
                std::stringstream s;
                s << f.rdbuf();
                return s.str();
            }
            usleep(10000);
        }
        return "";
    }
    // Looks once and does not wait, unlike opened(), so it tells only whether the record is there
    // at this moment.
    bool hasOpened() const { return fs::exists(record); }

private:
    std::string record;
    std::string recorder;
};

class UsageProfileTest : public EditorAppFixture
{
protected:
    void SetUp() override
    {
        startApp(1, "Test App");
        gHTMLBrowser = new GHTMLBrowser(1);
    }
    void TearDown() override
    {
        if (gHTMLBrowser)
            gHTMLBrowser->release();
        // Cleared before the base class tears down, so nothing that runs there can reach the
        // released browser through the global.
        gHTMLBrowser = nullptr;
        EditorAppFixture::TearDown();
    }
    std::string settingsText(const char* name)
    {
        // The path object belongs to the caller and can go once the stream has been opened by
        // name. A file that cannot be opened gives an empty text.
        FNPath* path = newSettingsPath(name, FNPath::kPreferencesFolder, false);
        std::ifstream f(path->getNativePath().text());
        path->release();
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    bool settingsExist(const char* name) { return settingsFileExists(name); }
    void addProfiles(int32_t count, int32_t each)
    {
        // The running number makes the names distinct, so count is the number of profiles and
        // count times each the sum: addProfiles(5, 4) gives "Command 0" to "Command 4" and 20
        // actions.
        for (int32_t i = 0; i < count; ++i)
            app->recordUsage("GCommandFire-Edit", ("Command " + std::to_string(i)).c_str(), each);
    }
    std::vector<std::string> alerts()
    {
        // Collects the alerts from the whole record of dialogs asked so far, so a second alert in
        // one test gives a size of 2, not 1.
        std::vector<std::string> texts;
        for (const auto& asked : script::asked())
            if (asked.what == script::Asked::What::Alert)
                texts.push_back(asked.alert.message);
        return texts;
    }
};

TEST_F(UsageProfileTest, RunningSaveThreeTimesStoresOneProfileInTheSettingsFile)
{
    gCommandManager->findOrCreateCommand("File", "Save");
    // These two runs come before profiling is switched on. Were they counted, the total checked
    // below would be 5 instead of 3.
    for (int i = 0; i < 2; ++i)
        gCommandManager->executeCommand("File", "Save");
    EXPECT_EQ(app->getUsageProfiles().getCount(), 0) << "nothing counted while off";

    app->setUsageProfiling(true);
    for (int i = 0; i < 3; ++i)
        gCommandManager->executeCommand("File", "Save");
    ASSERT_EQ(app->getUsageProfiles().getCount(), 1);
    auto* profile = static_cast<UsageProfile*>(app->getUsageProfiles().at(0));
    EXPECT_STREQ(profile->source.text(), "GCommandFire-File");
    EXPECT_STREQ(profile->name.text(), "Save");
    EXPECT_EQ(profile->total, 3);

    app->saveUsageProfile();
    std::string text = settingsText("Usage Profile");
    // A stored text is the source, "-//A//-", the name, "-//B//-" and the total, joined without
    // spaces.
    EXPECT_NE(text.find("GCommandFire-File-//A//-Save-//B//-3"), std::string::npos) << text;
    EXPECT_NE(text.find("UsageProfile"), std::string::npos);
    EXPECT_NE(text.find("Test App"), std::string::npos);

    // Read back at the next start.
    app->getUsageProfiles().removeAll();
    // The list was emptied just before, so the one profile with total 3 can only come from the
    // file.
    app->loadUsageProfile();
    ASSERT_EQ(app->getUsageProfiles().getCount(), 1);
    EXPECT_EQ(static_cast<UsageProfile*>(app->getUsageProfiles().at(0))->total, 3);
}

TEST_F(UsageProfileTest, StoredTextsAreReadWithEitherSeparatorAndBadOnesAreSkipped)
{
    // A missing number reads as 0 and is still accepted, while an empty source, an empty name or a
    // text without separators is refused.
    struct Case
    {
        const char* text;
        bool read;
        const char* source;
        const char* name;
        int32_t total;
    } cases[] = {
        { "GCommandFire-File-//A//-Save-//B//-3", true, "GCommandFire-File", "Save", 3 },
        { "GCommandFire-Edit///Undo///12", true, "GCommandFire-Edit", "Undo", 12 },
        { "src-//A//-name-//B//-", true, "src", "name", 0 },
        { "-//A//-Save-//B//-3", false, "", "", 0 },
        { "src-//A//--//B//-3", false, "", "", 0 },
        { "no separators", false, "", "", 0 },
    };
    for (const Case& c : cases) {
        FString source, name;
        // Starts at -1 so that the expected 0 of the case without a number must have been written
        // by the parser.
        int32_t total = -1;
        EXPECT_EQ(UsageProfiler::parseProfileText(c.text, source, name, total), c.read) << c.text;
        if (c.read) {
            EXPECT_STREQ(source.text(), c.source) << c.text;
            EXPECT_STREQ(name.text(), c.name) << c.text;
            EXPECT_EQ(total, c.total) << c.text;
        }
    }
}

TEST_F(UsageProfileTest, ACountThatWouldOverflowLeavesTheTotal)
{
    app->setUsageProfiling(true);
    // INT32_MAX - 1 plus 2 would be one more than an int32_t can hold, so the second call must
    // leave the total as it is. The calls with a count of 0 and with a null source must neither
    // change it nor add a profile.
    app->recordUsage("GCommandFire-File", "Save", INT32_MAX - 1);
    app->recordUsage("GCommandFire-File", "Save", 2);
    app->recordUsage("GCommandFire-File", "Save", 0);
    app->recordUsage(nullptr, "Save", 1);
    ASSERT_EQ(app->getUsageProfiles().getCount(), 1);
    EXPECT_EQ(static_cast<UsageProfile*>(app->getUsageProfiles().at(0))->total, INT32_MAX - 1);
}

TEST_F(UsageProfileTest, TooFewActionsAreNotSent)
{
    app->setUsageProfiling(true);
    // Four profiles of 25 make 100 actions, far above 20, so the refusal here comes from the
    // number of profiles and not from the sum. The refused list stays whole.
    addProfiles(4, 25);
    app->sendUsageProfile();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].rfind("Too few actions, yet (less than 20).", 0), 0u) << alerts()[0];
    EXPECT_EQ(app->getUsageProfiles().getCount(), 4);

    app->getUsageProfiles().removeAll();
    addProfiles(5, 3);
    // Raises an existing profile instead of adding a sixth: 5 times 3 plus 4 is 19, one short of
    // the limit.
    app->recordUsage("GCommandFire-Edit", "Command 0", 4);
    app->sendUsageProfile();
    EXPECT_EQ(alerts().size(), 2u) << "five profiles summing 19";
}

TEST_F(UsageProfileTest, ASendLeavesSentUsageProfileEmptiesTheListAndOpensAMail)
{
    LaunchRecorder launcher(home);
    app->setUsageProfiling(true);
    // Five profiles of 4 sum to exactly 20, the smallest sum that is sent.
    addProfiles(5, 4);
    app->sendUsageProfile();
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(app->getUsageProfiles().getCount(), 0);
    EXPECT_FALSE(settingsExist("Usage Profile"));
    EXPECT_TRUE(settingsExist("Sent Usage Profile"));
    EXPECT_NE(settingsText("Sent Usage Profile").find("Command 4-//B//-4"), std::string::npos);
    // Waits for the child process; the checks above concern work that sendUsageProfile has
    // finished by the time it returns.
    std::string opened = launcher.opened();
    EXPECT_EQ(opened.rfind(std::string("mailto:") + GApplication::getUsageProfileAddress(), 0), 0u) << opened;
    EXPECT_NE(opened.find("?subject=Test%20App&body="), std::string::npos) << opened;
}

TEST(HTMLBrowser, MailAddressesGetSubjectAndBodyAndOneScheme)
{
    // Null and empty differ: a null subject or body leaves its parameter out, an empty one keeps
    // it without a value. An address that already has the scheme does not get it twice.
    struct Case
    {
        const char* address;
        const char* subject;
        const char* body;
        const char* expected;
    } cases[] = {
        { "a@b.c", "Hi there", "", "mailto:a@b.c?subject=Hi%20there&body=" },
        { "a@b.c", nullptr, nullptr, "mailto:a@b.c" },
        { "a@b.c", nullptr, "x&y", "mailto:a@b.c?body=x%26y" },
        { "mailto:a@b.c", "", nullptr, "mailto:a@b.c?subject=" },
    };
    for (const Case& c : cases) {
        std::string text;
        GHTMLBrowser::makeMailAddress(c.address, c.subject, c.body, text);
        EXPECT_EQ(text, c.expected) << c.address;
    }
}

TEST(HTMLBrowser, WebAndMailAddressesAreToldApart)
{
    // A host ending in a dot or missing altogether is no URL, and an address needs text on both
    // sides of the "@" and no dot at its end.
    struct Case
    {
        const char* text;
        bool url;
        bool mail;
    } cases[] = {
        { "http://localhost", true, false },   { "https://www.example.com/x", true, false },
        { "mailto:a@b.c", false, true },      { "http://host.", false, false },
        { "http://", false, false },          { "a@b", false, true },
        { "@b.c", false, false },             { "a@", false, false },
        { "a@b.", false, false },             { "", false, false },
        { "no scheme/here", false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GHTMLBrowser::isURL(c.text), c.url) << c.text;
        EXPECT_EQ(GHTMLBrowser::isEmailAddress(c.text), c.mail) << c.text;
    }
    EXPECT_FALSE(GHTMLBrowser::isURL(nullptr));
    EXPECT_FALSE(GHTMLBrowser::isEmailAddress(nullptr));
}

class LinkViewTest : public UsageProfileTest
{
};

TEST_F(LinkViewTest, AMailtoLinkReachesTheLauncherAsMailtoAndTheAddress)
{
    LaunchRecorder launcher(home);
    // The given frame is 390 wide (10 to 400); the link must shrink from it to the width of its
    // label.
    ULinkView* link = ULinkView::createTextLink(FTypes::Rect(10, 10, 400, 300), "Write to us", "mailto:help@example.com");
    ASSERT_NE(link->getContentView(), nullptr);
    EXPECT_EQ(link->getFrame().getWidth(), link->getContentView()->getFrame().getWidth()) << "as large as its label";
    EXPECT_LT(link->getFrame().getWidth(), 390);
    EXPECT_EQ(link->getContentView()->getAttachment(), int32_t(UView::kAttachMask));
    EXPECT_TRUE(link->onMouseDown(FTypes::Point(1, 1)));
    EXPECT_FALSE(launcher.hasOpened()) << "opened when the messenger delivers";
    gMessenger->deliverPosted();
    EXPECT_EQ(launcher.opened(), "mailto:help@example.com");
    link->release();
}

TEST_F(LinkViewTest, WithoutABrowserOrAddressAClickIsAPlainViewsAndAddressesThatAreNoURLOpenNothing)
{
    auto* empty = new ULinkView(FTypes::Rect(0, 0, 10, 10), "");
    EXPECT_FALSE(empty->onMouseDown(FTypes::Point(1, 1)));
    empty->release();
    // The global is only set aside, not released, and must be put back, since the rest of the test
    // and TearDown use it.
    GHTMLBrowser* browser = gHTMLBrowser;
    gHTMLBrowser = nullptr;
    auto* link = new ULinkView(FTypes::Rect(0, 0, 10, 10), "http://example.com");
    EXPECT_FALSE(link->onMouseDown(FTypes::Point(1, 1)));
    link->release();
    gHTMLBrowser = browser;

    // Notes each address as a copy and answers false. Both addresses must reach it, and although
    // it declines them the browser reports true and starts no opener.
    struct Handler : IURLHandler
    {
        bool open(const char* address) override
        {
            seen.push_back(address);
            return false;
        }
        std::vector<std::string> seen;
    } handler;
    LaunchRecorder launcher(home);
    gHTMLBrowser->setURLHandler(&handler);
    EXPECT_TRUE(gHTMLBrowser->openURL("-not a url"));
    EXPECT_TRUE(gHTMLBrowser->openURL("no scheme"));
    EXPECT_EQ(handler.seen.size(), 2u);
    EXPECT_FALSE(launcher.hasOpened());
    // The handler is a local object, while the browser lives on until TearDown, so it has to be
    // detached before the function ends.
    gHTMLBrowser->setURLHandler(nullptr);
}

} // namespace
