// The player's about dialog: its start-up screen, up until the plug-in has
// loaded, and the modal box of the About command with the plug-in's name at
// its foot, unless the plug-in shows an about box of its own.
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/uaboutdialog.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/views/uimage.h"
#include "player/app/quendrixapplication.h"
#include "player/app/vstplughost.h"
#include "platform/audio/audiodevice.h"
#include "platform/audio/nulldevice.h"
#include "platform/bundle/image.h"
#include "platform/vst2/testplugin/vst2sine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class QuendrixAbout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment = std::make_unique<AppTestEnvironment>();
        platform::audio::System::instance().setDevices({ std::make_shared<platform::audio::NullDevice>() });
        contents = environment->home + "/Player.app/Contents";
        std::filesystem::create_directories(contents + "/Resources");
        // The bundle's picture, as the build puts it there.
        std::filesystem::copy_file(std::string(brisel_source_dir()) + "/deliverables/player/program/about.png",
                                   contents + "/Resources/bmp01000.png");
        platform::bundle::setContentsFolderOverride(contents);
        if (!gCommandManager)
            new GCommandManager;
        // Not a first start: no preferences dialog in the way.
        if (gDefaultPool)
            gDefaultPool->setInt(QuendrixApplication::kGroup, QuendrixApplication::kFirstStartKey, 1);
        const std::string linux = contents + "/plugin.vst/Contents/Linux";
        std::filesystem::create_directories(linux);
        std::filesystem::copy_file(std::string(brisel_binary_dir()) + "/deliverables/player/modules/quendrix_sine_module.so",
                                   linux + "/plugin.so");
    }

    void TearDown() override
    {
        UController::setModalLoopRunner(nullptr);
        if (app)
            app->release();
        app = nullptr;
        unsetenv(kVst2SineOwnAboutVariable);
        platform::bundle::setContentsFolderOverride("");
        platform::audio::System::instance().setDevices({});
        environment.reset();
    }

    void make()
    {
        app = new QuendrixApplication("Test Standalone");
        gController->setMenuBar(app->createMenuBar());
    }

    // The labels of the box, besides its picture.
    static std::vector<ULabel*> labelsOf(UWindow* box)
    {
        std::vector<ULabel*> labels;
        if (const std::vector<UView*>* views = box->getSubviews())
            for (UView* v : *views)
                if (auto* label = cmCast<ULabel>(v))
                    labels.push_back(label);
        return labels;
    }

    // Chooses the About command as the menu does.
    int32_t chooseAbout()
    {
        FMessage select("MenuSelect");
        select.setInt("Tag", QuendrixApplication::kTagAbout);
        return app->receiveMessage(&select);
    }

    std::unique_ptr<AppTestEnvironment> environment;
    std::string contents;
    QuendrixApplication* app = nullptr;
};

} // namespace

// The start-up screen is the bundle's picture, shown without a modal loop
// and without a name (no plug-in yet); it stays while there is no host and
// goes once the plug-in has loaded.
TEST_F(QuendrixAbout, TheStartUpScreenShowsThePictureUntilThePlugInHasLoaded)
{
    make();
    int32_t modalRuns = 0;
    UController::setModalLoopRunner([&](UWindow*) { ++modalRuns; });
    app->showAbout(true);
    auto* screen = cmCast<UAboutDialog>(app->getAboutWindow());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isSplash());
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(modalRuns, 0);
    EXPECT_STREQ(screen->getWindowTitle(), "Test Standalone");
    FTypes::Point size;
    screen->getSize(size);
    EXPECT_EQ(size, FTypes::Point(400, 240)) << "the picture's size";
    ASSERT_NE(cmCast<UImage>(screen->getFirstSubview()), nullptr);
    EXPECT_TRUE(labelsOf(screen).empty());

    app->showAbout(true);
    EXPECT_EQ(app->getAboutWindow(), screen) << "one start-up screen";
    app->closeAbout();
    EXPECT_EQ(app->getAboutWindow(), screen) << "no host yet";
    EXPECT_TRUE(screen->isVisible());

    screen->incRef();
    app->startup();
    ASSERT_NE(app->getPlug(), nullptr);
    EXPECT_EQ(app->getAboutWindow(), nullptr);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(screen->getRefCount(), 1) << "the application let it go";
    screen->release();
    EXPECT_EQ(modalRuns, 0);
}

// The About command runs the box modally with the plug-in's name over its
// bottom 25 pixels, white, bold, 12 points of the standard kind 4; the box
// is no start-up screen and goes when its run ends.
TEST_F(QuendrixAbout, TheAboutCommandShowsTheBoxWithThePlugInsNameModally)
{
    make();
    app->startup();
    ASSERT_NE(app->getPlug(), nullptr);
    int32_t modalRuns = 0;
    UController::setModalLoopRunner([&](UWindow* w) {
        ++modalRuns;
        auto* box = cmCast<UAboutDialog>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isSplash());
        EXPECT_EQ(app->getAboutWindow(), nullptr) << "not remembered";
        FTypes::Point size;
        box->getSize(size);
        EXPECT_EQ(size, FTypes::Point(400, 240));
        const std::vector<ULabel*> labels = labelsOf(box);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_STREQ(labels[0]->getName(), "plugin");
        EXPECT_EQ(labels[0]->getFrame(), FTypes::Rect(0, 215, 400, 240));
        const UFont& font = labels[0]->getFont();
        EXPECT_EQ(font.getSize(), 12);
        EXPECT_EQ(font.getStyle(), UFont::kBold);
        EXPECT_EQ(font.getColor().getRGB() & 0xFFFFFFu, 0xFFFFFFu);
        EXPECT_TRUE(font.isSameFont(UFont(4, 12, UFont::kBold, 0)));
        // A click closes it.
        box->onMouseDown(FTypes::Point(200, 100));
        EXPECT_TRUE(gController->isModalLoopEnded(w));
    });
    EXPECT_EQ(chooseAbout(), 1);
    EXPECT_EQ(modalRuns, 1);
}

// A plug-in that shows its own about box gets the item "About plugin" in
// the Help menu, and the command goes to it instead of the player's box.
TEST_F(QuendrixAbout, APlugInWithItsOwnAboutBoxShowsItInsteadOfThePlayers)
{
    setenv(kVst2SineOwnAboutVariable, "1", 1);
    make();
    app->startup();
    ASSERT_NE(app->getPlug(), nullptr);
    UMenu* help = gController->getMenuBar()->getHelpMenu();
    ASSERT_NE(help, nullptr);
    UMenuItem* item = help->findItemByTag(QuendrixApplication::kTagAbout);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->getTitle(), "About plugin");
    EXPECT_STREQ(item->getName(), "about item");
    int32_t modalRuns = 0;
    UController::setModalLoopRunner([&](UWindow*) { ++modalRuns; });
    EXPECT_EQ(chooseAbout(), 1);
    Vst2SineState* sine = vst2SineState(app->getPlug()->getEffect());
    ASSERT_NE(sine, nullptr);
    EXPECT_EQ(sine->aboutShown, 1);
    EXPECT_EQ(sine->aboutOption, 1.0f);
    EXPECT_EQ(modalRuns, 0);
}

// A render opens no window: no start-up screen either.
TEST_F(QuendrixAbout, ARenderShowsNoStartUpScreen)
{
    make();
    app->setRenderMode(true);
    int32_t modalRuns = 0;
    UController::setModalLoopRunner([&](UWindow*) { ++modalRuns; });
    app->showAbout(true);
    EXPECT_EQ(app->getAboutWindow(), nullptr);
    EXPECT_EQ(modalRuns, 0);
}
