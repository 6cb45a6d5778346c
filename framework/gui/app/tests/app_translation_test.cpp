/*
 * Runs an application once on a bundle folder written by the test and checks that its menus come
 * out in the chosen language. The string table, the language choice and the global translator must
 * all be in place before run(), which loads the dictionary and then makes the menus. Their titles
 * are looked up by the English keys, so "File" becomes "Ablage".
 */
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/ulanguage.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "platform/bundle/image.h"
#include "platform/fs/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class AppQuittingApplication : public UApplication
{
public:
    using UApplication::UApplication;
    bool canQuit() override { return true; }
};

class AppTranslation : public AppFixture
{
protected:
    void TearDown() override
    {
        // The global points at a member of this fixture, so it is put back before that member
        // goes. The contents folder is global as well and would otherwise reach the next test.
        gTranslator = savedTranslator;
        platform::bundle::setContentsFolderOverride("");
        LanguageSupport::reset();
        AppFixture::TearDown();
    }

    UTranslator translator;
    UTranslator* savedTranslator = gTranslator;
};

TEST_F(AppTranslation, TheRunLoadsTheDictionaryBeforeTheMenusAreMade)
{
    startApp(1);
    const std::string contents = home + "/App.bundle/Contents";
    std::filesystem::create_directories(contents);
    std::ofstream(contents + "/translation.xml", std::ios::binary)
        << "<LanguageTable><language key=\"de\">Deutsch</language></LanguageTable>\n"
           "<StringTable>\n"
           "  <String Key=\"File\"><de>Ablage</de></String>\n"
           "  <String Key=\"Quit\"><de>Beenden</de></String>\n"
           "</StringTable>\n";
    platform::bundle::setContentsFolderOverride(contents);
    gTranslator = &translator;

    app->release();
    app = new AppQuittingApplication(1, "Translated");
    // The choice lies in the preferences folder of the application's name.
    std::ofstream(platform::fs::preferencesFolder(true) + "/lang.cfg", std::ios::binary) << "de";
    // Posted before the run, so the loop finds its own end in the queue. Tag 7 is the item checked
    // below as "Beenden", and canQuit() agrees to it.
    FMessage* quit = new FMessage("MenuSelect");
    quit->setInt("Tag", 7);
    gMessenger->post(app, quit);
    app->run();

    EXPECT_STREQ(translator.getLanguageCode(), "de");
    ASSERT_NE(gController->getMenuBar(), nullptr);
    auto* file = gController->getMenuBar()->getMenu(1);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->getTitle(), "Ablage");
    ASSERT_NE(app->findMenuItem(7), nullptr);
    EXPECT_STREQ(app->findMenuItem(7)->getTitle(), "Beenden");
}

} // namespace
