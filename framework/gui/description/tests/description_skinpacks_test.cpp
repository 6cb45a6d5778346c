// Skin packs and the skin manager over a fixture "Skins" folder: the folder
// scan, titles, the "Application" header check, reports, the current pack
// and the menu's loading message.
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/files/fnpath.h"
#include "framework/files/fresourcearchive.h"
#include "framework/files/pzlibengine.h"
#include "framework/gui/app/fskinmanager.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/values/ustringvalue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

// Every test runs in an application named "studio" with its own Bundle/Contents/Skins tree under
// the fixture's home. The contents folder is set as a well-known path, which is how a manager
// finds the Skins folder without being given it.
class SkinPacks : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1, "studio");
        contents = home + "/Bundle/Contents";
        // Parents come before children, because mkdir makes one level only.
        for (const char* folder : { "/Bundle", "/Bundle/Contents", "/Bundle/Contents/Skins" })
            mkdir((home + folder).c_str(), 0700);
        FNPath folder(contents.c_str(), FPath::kFolder);
        FNPath::setWellKnownPath(FNPath::kContentsFolder, &folder);
        FResourceArchive::registerResourceFileType();
    }

    void TearDown() override
    {
        // A test that leaves gSkinManager null needs no check here, since delete does nothing on
        // null.
        delete gSkinManager;
        // The well-known path is shared by the whole process, so left in place it would point
        // later tests at this test's home.
        FNPath::setWellKnownPath(FNPath::kContentsFolder, nullptr);
        AppFixture::TearDown();
        UIWizard::destroyInstance();
    }

    // A description whose header names the skin and, unless null, the
    // application it is for.
    static std::string skinText(const char* name, const char* application)
    {
        // The strings go into the attributes unescaped, so neither may hold a quote, "<" or "&". A
        // null application leaves the entry out, while "" writes an empty one; the manager treats
        // the two differently.
        std::string text = "<skin><header><info name=\"Skin-Name\" value=\"" + std::string(name) + "\"/>";
        if (application)
            text += "<info name=\"Application\" value=\"" + std::string(application) + "\"/>";
        text += "<info name=\"Author\" value=\"A. Author\"/></header><template name=\"t\"/></skin>";
        return text;
    }

    // Only joins the path. A subfolder has to be made with mkdir before a file is written into it.
    std::string skins(const std::string& relative) const { return contents + "/Skins/" + relative; }

    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // next line of a test reads it.
    void write(const std::string& path, const std::string& text) const { std::ofstream(path) << text; }

    // skin.krf packed from a folder holding the description.
    void writeArchive(const std::string& path, const std::string& text)
    {
        // The source folder lies outside Skins. Inside it, the loose skin.xml could be found by
        // the scan as one more pack beside the archive.
        std::string source = home + "/krfsource";
        mkdir(source.c_str(), 0700);
        write(source + "/skin.xml", text);
        FNPath archivePath(path.c_str(), FPath::kFile);
        auto* archive = new FResourceArchive(&archivePath);
        FNPath folder(source.c_str(), FPath::kFolder);
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper
        // only; the calling test goes on.
        ASSERT_TRUE(archive->buildFromFolder(&folder, FResourceArchive::kIncludeSubFolders, nullptr,
                                             &PZlibEngine::kClassId));
        archive->release();
    }

    FNPath file(const std::string& path) const { return FNPath(path.c_str(), FPath::kFile); }

    std::string contents;
};

} // namespace

TEST_F(SkinPacks, TheScanListsArchiveAndFolderSkinsThatAreForThisApplication)
{
    // Five entries make two packs. The archive's entry contains "studio" and Day has no entry, so
    // both fit. Other.xml names another application, notes.txt holds no skin and the last folder
    // is empty.
    writeArchive(skins("skin.krf"), skinText("Night", "Sampler Studio Edition"));
    mkdir(skins("Day").c_str(), 0700);
    write(skins("Day/skin.xml"), skinText("Day", nullptr));
    write(skins("Other.xml"), skinText("Other", "Quendrix Player"));
    write(skins("notes.txt"), "not a skin");
    mkdir(skins("empty").c_str(), 0700);

    gSkinManager = new FSkinManager;
    // The argument is the name of the default skin. The scan matches it with the name in a pack's
    // header, and getDefaultSkinPath then gives that pack's file.
    EXPECT_EQ(gSkinManager->scanSkinFolders("Day"), 2);
    std::vector<std::string> titles;
    for (int32_t i = 0; i < gSkinManager->getSkinCount(); ++i)
        titles.push_back(gSkinManager->getSkinPack(i)->getTitle());
    // Sorted because the order in which a folder is listed is not fixed.
    std::sort(titles.begin(), titles.end());
    // A title is the skin's name and its file's name, so a skin in a folder shows "skin.xml" and
    // not the folder.
    EXPECT_EQ(titles, (std::vector<std::string> { "Day - skin.xml", "Night - skin.krf" }));
    EXPECT_EQ(gSkinManager->getDefaultSkinPath(), skins("Day/skin.xml"));
    // Valid indices are 0 and 1. The count itself and a negative index both give null.
    EXPECT_EQ(gSkinManager->getSkinPack(2), nullptr);
    EXPECT_EQ(gSkinManager->getSkinPack(-1), nullptr);

    // The application refuses a skin that is no pack, and remembers the one it loaded.
    EXPECT_FALSE(app->loadSkin(skins("Other.xml"), false));
    ASSERT_TRUE(app->loadSkin(skins("Day/skin.xml"), false));
    ASSERT_NE(gSkinManager->getCurrentSkin(), nullptr);
    EXPECT_EQ(gSkinManager->getCurrentSkin()->getName(), "Day");
    UStringListValue* list = gSkinManager->getSkinTitles();
    // The value of the list is the index of the current pack. As the scan order is unknown, the
    // expected index is worked out from pack 0; with two packs, not 0 means 1.
    EXPECT_EQ(list->getValue(), gSkinManager->getCurrentSkin() == gSkinManager->getSkinPack(0) ? 0 : 1);
    // The caller holds a reference to the list and has to release it.
    list->release();
}

TEST_F(SkinPacks, TheApplicationEntryMustNameThisApplication)
{
    // The application's name has to occur within the entry, whatever the case of its letters:
    // "STUDIO" is found in "Sampler Studio Edition", "player" is not. An empty entry fits no
    // application here, but a missing one fits both names tried.
    struct Case
    {
        const char* entry;
        const char* application;
        bool valid;
    } cases[] = {
        { "Sampler Studio Edition", "studio", true },
        { "Sampler Studio Edition", "STUDIO", true },
        { "Sampler Studio Edition", "player", false },
        { "", "studio", false },
        { nullptr, "studio", true },
        { nullptr, "anything", true },
    };
    FSkinManager manager;
    for (const Case& c : cases) {
        // The manager exists before the name changes, so it has to take the application's name at
        // each check and not once when it is made.
        app->setName(c.application);
        // The same file is overwritten for each case, so a result kept per path would fail the
        // test.
        write(skins("case.xml"), skinText("Case", c.entry));
        FNPath path = file(skins("case.xml"));
        EXPECT_EQ(manager.checkSkinFile(&path, false), c.valid)
            << (c.entry ? c.entry : "(none)") << " / " << c.application;
    }
    EXPECT_EQ(manager.getSkinCount(), 0) << "checking adds nothing";
}

TEST_F(SkinPacks, ReportsOnlyWhenAskedAndAddsAPathOnce)
{
    FSkinManager manager;
    write(skins("Other.xml"), skinText("Other", "Quendrix Player"));
    FNPath other = file(skins("Other.xml"));
    EXPECT_FALSE(manager.checkSkinFile(&other, false));
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_FALSE(manager.checkSkinFile(&other, true));
    // This one is an ASSERT because back() on an empty list would be undefined.
    ASSERT_FALSE(alertTexts().empty());
    EXPECT_EQ(alertTexts().back(), "'Other.xml' is no valid skin file for this application!");

    // The header is never closed, so this text fails in the parser, before any question of the
    // application. That gives the other message, with the line of the error in it.
    write(skins("broken.xml"), "<skin>\n<header>\n</skin>");
    FNPath broken = file(skins("broken.xml"));
    EXPECT_FALSE(manager.checkSkinFile(&broken, true));
    // rfind with position 0 can match at the start only, so this is a "starts with" test. The
    // parser's own wording after the prefix is left open.
    EXPECT_EQ(alertTexts().back().rfind("Skin validation failed: ", 0), 0u) << alertTexts().back();
    EXPECT_NE(alertTexts().back().find("\nLine "), std::string::npos);

    // A path that is not native is no pack, silently.
    size_t alerts = alertTexts().size();
    FPath virtualPath("/skin.xml", FPath::kFile);
    auto* pack = new FSkinPack(&virtualPath);
    // Reporting is asked for here, so the unchanged count of alerts below shows that the silence
    // is the manager's choice.
    EXPECT_FALSE(manager.validateSkinPack(pack, true));
    pack->release();
    EXPECT_EQ(alertTexts().size(), alerts);

    write(skins("Mine.xml"), skinText("Mine", nullptr));
    FNPath mine = file(skins("Mine.xml"));
    EXPECT_TRUE(manager.addSkinPack(&mine));
    // True means that the pack is in the list, not that it was added now: the second call also
    // answers true and the count stays 1.
    EXPECT_TRUE(manager.addSkinPack(&mine));
    EXPECT_FALSE(manager.addSkinPack(&other));
    EXPECT_EQ(manager.getSkinCount(), 1);
    EXPECT_TRUE(manager.containsSkin(&mine));
    EXPECT_EQ(manager.getSkinPack(0)->getAuthor(), "A. Author");

    // A known pack becomes current without new texts; a new one is added.
    FSkinHeader header;
    header.name.set("Renamed");
    manager.setCurrentSkin(&mine, &header);
    EXPECT_EQ(manager.getCurrentSkin(), manager.getSkinPack(0));
    EXPECT_EQ(manager.getCurrentSkin()->getName(), "Mine");
    // addSkinPack refused this file above because of its application, but setCurrentSkin adds it
    // all the same. The name comes from the header passed in, so it is "Renamed" and not "Other".
    manager.setCurrentSkin(&other, &header);
    EXPECT_EQ(manager.getSkinCount(), 2);
    EXPECT_EQ(manager.getCurrentSkin()->getName(), "Renamed");
}

TEST_F(SkinPacks, TheMenuLoadsTheChosenPackAfterItCloses)
{
    write(skins("A.xml"), skinText("A", nullptr));
    write(skins("B.xml"), skinText("B", nullptr));
    gSkinManager = new FSkinManager;
    // Neither pack is called "none", so the scan finds both but sets no default path.
    ASSERT_EQ(gSkinManager->scanSkinFolders("none"), 2);
    EXPECT_EQ(gSkinManager->getDefaultSkinPath(), "");
    // The menu's "Tag" is an index into the packs, and B can be at 0 or 1 depending on the scan
    // order.
    int32_t b = gSkinManager->getSkinPack(0)->getName() == "B" ? 0 : 1;

    FMessage select("MenuSelect");
    // Index 7 is past the two packs. The message is still answered with 1, and it does not get in
    // the way of the valid choice that follows.
    select.setInt("Tag", 7);
    EXPECT_EQ(gSkinManager->receiveMessage(&select), 1);
    select.setInt("Tag", b);
    EXPECT_EQ(gSkinManager->receiveMessage(&select), 1);
    EXPECT_EQ(gSkinManager->getCurrentSkin(), nullptr) << "nothing loads before the menu closed";
    // Choosing only posts the loading message. Delivering it here plays the part of the event loop
    // that runs once the menu is gone.
    gMessenger->deliverPosted();
    ASSERT_NE(gSkinManager->getCurrentSkin(), nullptr);
    EXPECT_EQ(gSkinManager->getCurrentSkin()->getName(), "B");
}

TEST_F(SkinPacks, WithoutASkinsFolderTheResourcesSkinIsTheOnlyPack)
{
    // rmdir removes only an empty folder, which holds here because this test has written nothing
    // into Skins.
    rmdir((contents + "/Skins").c_str());
    mkdir((contents + "/Resources").c_str(), 0700);
    write(contents + "/Resources/skin.xml", skinText("Built-in", nullptr));
    FSkinManager manager;
    EXPECT_EQ(manager.scanSkinFolders("Built-in"), 1);
    EXPECT_EQ(manager.getSkinPack(0)->getTitle(), "Built-in - skin.xml");
}
