/*
 * Runs the online help against a made-up bundle in a temporary home: a test writes a help map,
 * loads it, shows a topic and looks at what would have been opened. The opener is replaced by a
 * shell script that writes its arguments to a file, which opened() waits for, and alerts are read
 * back from the dialog script. The help object, key modifiers, language, opener and bundle folder
 * are global state, so the fixture resets them around the tests.
 */
#include "framework/core/ulanguage.h"
#include "framework/gui/app/uonlinehelp.h"
#include "framework/gui/controls/uhelpbutton.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/bundle/image.h"
#include "platform/launch/launch.h"

#include "app_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

// A bundle's Contents folder with a help map and an opener that records
// its arguments.
class OnlineHelpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        contents = env.home + "/Test.bundle/Contents";
        std::filesystem::create_directories(contents + "/Help");
        std::filesystem::create_directories(contents + "/documentation");
        write(contents + "/Info", "CFBundleHelpBookName = Test Help\n");
        platform::bundle::setContentsFolderOverride(contents);
        record = env.home + "/opened";
        std::string recorder = env.home + "/recorder";
        // The script writes to a temporary name and renames it at the end, so opened() cannot read
        // a half-written record.
        write(recorder, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + ".tmp'\nmv '" +
                            record + ".tmp' '" + record + "'\n");
        chmod(recorder.c_str(), 0755);
        platform::launch::setOpener(recorder);
        // Starts without a help object, so that a test sees just the map it loads itself.
        UOnlineHelp::releaseGlobal();
    }
    void TearDown() override
    {
        UOnlineHelp::releaseGlobal();
        UInputState::setKeyModifiers(0);
        LanguageSupport::reset();
        platform::launch::setOpener("");
        platform::bundle::setContentsFolderOverride("");
    }
    static void write(const std::string& path, const std::string& text)
    {
        std::ofstream f(path, std::ios::binary);
        f << text;
    }
    bool loadMap(const std::string& text)
    {
        write(contents + "/Help/help map.txt", text);
        return UOnlineHelp::loadHelpMap();
    }
    // What the opener was given, once it has run; waits a few seconds at most.
    std::string opened()
    {
        // 500 rounds of 10 ms make about five seconds. The opener is a separate process, so its
        // record may appear some time after showTopic has returned.
        for (int i = 0; i < 500; ++i) {
            std::ifstream f(record);
            if (f) {
                std::stringstream s;
                s << f.rdbuf();
                // Removing the record makes the next call wait for the next opening instead of
                // reading this one again.
                std::filesystem::remove(record);
                return s.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(opener never ran)";
    }
    static std::vector<std::string> alerts()
    {
        std::vector<std::string> out;
        for (const auto& a : platform::dialogs::script::asked())
            if (a.what == platform::dialogs::script::Asked::What::Alert)
                out.push_back(a.alert.message);
        return out;
    }

    AppTestEnvironment env;
    std::string contents;
    std::string record;
};

TEST_F(OnlineHelpTest, ShowingALocatorOpensItsPageOfTheHelpBook)
{
    ASSERT_TRUE(loadMap("<Main>\n// the mixer\nmixer : mix.html\n"));
    UOnlineHelp* help = UOnlineHelp::get();
    ASSERT_NE(help, nullptr);
    // The number in brackets is the index of the book the line stood under: <Main> is the first,
    // so 0. The page itself is looked up in the pgs folder of the help book.
    EXPECT_EQ(help->getPage("mixer"), "[0]mix.html");
    EXPECT_TRUE(help->showTopic("mixer"));
    EXPECT_EQ(opened(), contents + "/Help/Test Help/pgs/mix.html\n");
    EXPECT_TRUE(help->showTopic("toc")) << "the book's start page";
    EXPECT_EQ(opened(), contents + "/Help/Test Help/index.html\n");
    EXPECT_FALSE(help->showTopic("unknown"));
}

TEST_F(OnlineHelpTest, MapLinesAreReadByTheirRules)
{
    // The map mixes the line ends \r\n, \r and \n, and all three must split lines. Spaces around
    // locator and page are cut off, those inside are kept. Lines with no colon, no locator or no
    // page are dropped without failing the load, and a single slash does not start a comment. That
    // leaves a, b, "in   side" and "/x": four topics.
    ASSERT_TRUE(loadMap("<Main>\r\na : p1.html\r\n<Second>\rb   :   p2.html   \n"
                        "in   side   :  the   page  \n/x: slash.html\nno colon\n: no locator\nlocator :\n"
                        "a : second.html\n"));
    const auto& topics = UOnlineHelp::get()->getTopics();
    EXPECT_EQ(UOnlineHelp::get()->getBooks(), std::vector<std::string>({ "Main", "Second" }));
    EXPECT_EQ(topics.at("a"), "[0]p1.html") << "the first entry of a locator wins";
    EXPECT_EQ(topics.at("b"), "[1]p2.html");
    EXPECT_EQ(topics.at("in   side"), "[1]the   page");
    EXPECT_EQ(topics.at("/x"), "[1]slash.html");
    EXPECT_EQ(topics.size(), 4u);
    EXPECT_TRUE(UOnlineHelp::get()->showTopic("b"));
    EXPECT_EQ(opened(), contents + "/Help/Test Help/pgs/p2.html\n");
}

TEST_F(OnlineHelpTest, DamagedMapStopsTheLoadAndLeavesHelpAsItWas)
{
    ASSERT_TRUE(loadMap("<Main>\nmixer : mix.html\n"));
    // Two kinds of damage: a second colon within a line, and a locator of 300 letters.
    for (const std::string& damaged :
         { std::string("a : one.html\nbroken : x:y\nafter : z.html\n"), std::string(300, 'l') + " : p\n" }) {
        EXPECT_FALSE(loadMap(damaged));
        EXPECT_EQ(UOnlineHelp::get()->getPage("mixer"), "[0]mix.html");
        // Locator a stands before the broken line and was readable, yet it is missing: a failed
        // load adds none of its entries and keeps the old ones.
        EXPECT_EQ(UOnlineHelp::get()->getPage("a"), "");
    }
    UOnlineHelp::HelpMap map;
    size_t offset = 0;
    const char text[] = "a : one.html\nbroken : x:y\n";
    // The first line takes 13 characters, offsets 0 to 12. In the second, "broken : x" covers 13
    // to 22, so the second colon is at 23. The length leaves out the closing zero of the array.
    EXPECT_FALSE(UOnlineHelp::parseHelpMap(text, sizeof text - 1, 0, map, &offset));
    EXPECT_EQ(offset, 23u) << "where the colon stopped the reading";
}

TEST_F(OnlineHelpTest, MissingMapOrBooksReportTheMissingManual)
{
    EXPECT_FALSE(UOnlineHelp::loadHelpMap());
    ASSERT_NE(UOnlineHelp::get(), nullptr) << "the first load makes the help object anyway";
    // A map without a book line still loads; the lack of a book shows when a topic is asked for.
    // The one alert expected below also means that the failed load before it was silent.
    ASSERT_TRUE(loadMap("mixer : mix.html\n"));
    EXPECT_FALSE(UOnlineHelp::get()->showTopic("mixer"));
    EXPECT_EQ(alerts(), std::vector<std::string>({ "Could not find the manual !\n" }));
}

TEST_F(OnlineHelpTest, ShiftOptionCommandShowsTheLocatorInstead)
{
    ASSERT_TRUE(loadMap("<Main>\nmixer : mix.html\n"));
    UInputState::setKeyModifiers(UInputState::kShift | UInputState::kOption | UInputState::kCommand);
    // Showing the locator counts as success, so the result is true although no page is opened.
    EXPECT_TRUE(UOnlineHelp::get()->showTopic("mixer"));
    EXPECT_EQ(alerts(), std::vector<std::string>({ "mixer" }));
}

TEST_F(OnlineHelpTest, PagesThatLeaveTheHelpFolderAreRefused)
{
    // Loading accepts both lines as they are; the refusal comes when the topic is shown.
    ASSERT_TRUE(loadMap("<Main>\nup : ../../Info\nabs : /etc/passwd\n"));
    EXPECT_FALSE(UOnlineHelp::get()->showTopic("up"));
    EXPECT_FALSE(UOnlineHelp::get()->showTopic("abs"));
}

TEST_F(OnlineHelpTest, ManualInTheUserLanguageComesFirst)
{
    LanguageSupport::setLanguage(LanguageSupport::findLanguageByCode("de"));
    write(contents + "/documentation/Guide.pdf", "%PDF");
    // With German set but no German file present, the plain name is used. Once Guide_de.pdf
    // exists, the same call picks it.
    EXPECT_TRUE(UOnlineHelp::openManual("Guide"));
    EXPECT_EQ(opened(), contents + "/documentation/Guide.pdf\n");
    write(contents + "/documentation/Guide_de.pdf", "%PDF");
    EXPECT_TRUE(UOnlineHelp::openManual("Guide"));
    EXPECT_EQ(opened(), contents + "/documentation/Guide_de.pdf\n");
    EXPECT_FALSE(UOnlineHelp::openManual("Missing"));
    // The alert names the plain file, without the language suffix, even though German is still
    // set.
    EXPECT_EQ(alerts(), std::vector<std::string>({ "Could not find the manual !\n" + contents +
                                                   "/documentation/Missing.pdf" }));
}

// Sends the help key to the window through the services the shell installs.
class OnlineHelpServices : public UWindowServices
{
public:
    bool showHelpTopic(const char* topic) override
    {
        UOnlineHelp* help = UOnlineHelp::get();
        // Without a help object the topic counts as not shown, which the help button test relies
        // on before it loads a map.
        return help && help->showTopic(topic);
    }
};

TEST_F(OnlineHelpTest, HelpKeyOfAWindowShowsItsTopic)
{
    ASSERT_TRUE(loadMap("<Main>\nmixer : mix.html\n"));
    OnlineHelpServices services;
    // The services object lives on the stack, so the pointer is set back to null before the test
    // returns.
    UWindowServices::set(&services);
    auto* w = new UWindow(FTypes::Rect(0, 0, 100, 100), "w", 0);
    w->setHelpTopic("mixer");
    UKeyCode f1;
    f1.virtualKey = 40;
    f1.modifiers = UInputState::kShift | UInputState::kOption | UInputState::kCommand;
    // The modifiers go into the key and into the input state: the window gets the key, while
    // showTopic looks at the input state to choose between page and locator.
    UInputState::setKeyModifiers(f1.modifiers);
    EXPECT_TRUE(w->onKeyDown(f1));
    EXPECT_EQ(alerts(), std::vector<std::string>({ "mixer" }));
    f1.modifiers = UInputState::kShift;
    UInputState::setKeyModifiers(f1.modifiers);
    EXPECT_FALSE(w->onKeyDown(f1)) << "Shift-F1 goes to the views, which take nothing here";
    f1.modifiers = 0;
    UInputState::setKeyModifiers(0);
    EXPECT_TRUE(w->onKeyDown(f1));
    EXPECT_EQ(opened(), contents + "/Help/Test Help/pgs/mix.html\n");
    w->release();
    UWindowServices::set(nullptr);
}

TEST_F(OnlineHelpTest, HelpButtonOpensItsPageAndShowsItsLocatorWithAllThreeModifiers)
{
    OnlineHelpServices services;
    UWindowServices::set(&services);
    auto* w = new UWindow(FTypes::Rect(0, 0, 200, 100), "w", 0);
    auto* button = new UHelpButton(FTypes::Rect(10, 10, 80, 30), 0, nullptr, "mixer");
    w->addView(button);
    // The click comes before any load, so there is no help object and the services answer false.
    button->onMouseDown(FTypes::Point(5, 5));
    EXPECT_TRUE(alerts().empty()) << "no help map loaded: nothing happens";
    ASSERT_TRUE(loadMap("<Main>\nmixer : mix.html\n"));
    button->onMouseDown(FTypes::Point(5, 5));
    // The button was made before the map was loaded, so its locator must be looked up at the
    // click.
    EXPECT_EQ(opened(), contents + "/Help/Test Help/pgs/mix.html\n");
    UInputState::setKeyModifiers(UInputState::kShift | UInputState::kOption | UInputState::kCommand);
    button->onMouseDown(FTypes::Point(5, 5));
    EXPECT_EQ(alerts(), std::vector<std::string>({ "mixer" }));
    w->release();
    UWindowServices::set(nullptr);
}

} // namespace
