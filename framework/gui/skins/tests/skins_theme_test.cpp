/*
 * Drives the global theme manager from outside and checks what reaches the scheme, the bitmaps,
 * the settings pool and the preset files. A typical test selects a theme, writes channel values
 * directly into its items and calls applyTheme. That call is what carries an edit on to the scheme
 * and the dependents. The manager and the default pool are shared by the whole process, so the
 * fixture empties them before and after each test. Colours are compared as 8-bit channels, where
 * an item value of 0.5 comes out as 0x7F.
 */
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/fpresetpool.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/skins/ucolortheme.h"
#include "framework/gui/skins/ucolorthemebitmap.h"
#include "framework/gui/views/uscheme.h"
#include "framework/xml/fattributes.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Every test starts with no themes, no current theme and its own scheme.
class ThemeTest : public AppFixture
{
protected:
    void SetUp() override
    {
        // The application must be running first. The manager is emptied before the new scheme
        // becomes the application scheme, so nothing left from an earlier test can colour it.
        startApp(1, "ThemeTest");
        clearManager();
        scheme = new UScheme;
        UScheme::setApplicationScheme(scheme);
    }
    void TearDown() override
    {
        // The themes go while the scheme still exists. Both global scheme pointers are then set to
        // null before the release, as they would otherwise point at an object this test no longer
        // holds.
        clearManager();
        UScheme::setCurrent(nullptr);
        UScheme::setApplicationScheme(nullptr);
        scheme->release();
        UIWizard::destroyInstance();
        resetPresetPool();
        AppFixture::TearDown();
    }
    static void clearManager()
    {
        // Takes index 0 on each pass because the rest move up after a removal. The loop ends only
        // if removeTheme accepts the name that getTheme(0) reports.
        while (gColorThemeManager.countThemes() > 0)
            gColorThemeManager.removeTheme(gColorThemeManager.getTheme(0)->getName());
        // Dropping the stored groups as well keeps a later selectTheme from finding the state of
        // an earlier test. The two names are those used by the tests here, so a test with another
        // theme name has to add its group.
        if (gDefaultPool) {
            gDefaultPool->removeDefaults("UColorTheme\\Night", 0);
            gDefaultPool->removeDefaults("UColorTheme\\UColorTheme", 0);
        }
    }
    // Gives the item name under which a scheme colour is looked up in a theme: the prefix
    // "scheme." and the colour's own name.
    static std::string key(int32_t index)
    {
        return std::string("scheme.") + UScheme::getColorName(index);
    }
    // Builds a state with one "Items" entry per pair, holding just the id and the red channel.
    // Leaving out green and blue lets a test see that missing channels keep their value. The
    // caller owns the returned list, while the entries are handed to it.
    static FAttributes* itemsList(std::initializer_list<std::pair<const char*, double>> redValues)
    {
        auto* list = new FAttributes;
        for (const auto& [id, red] : redValues) {
            auto* entry = new FAttributes;
            entry->setString("id", id, true);
            entry->setFloat("red", red);
            list->appendSubAttributes("Items", entry);
        }
        return list;
    }

    UScheme* scheme = nullptr;
};

// Records what the manager tells it.
class ThemeListener : public IColorThemeDependent
{
public:
    ThemeListener(std::vector<std::string>* log, const char* name)
        : log(log)
        , name(name)
    {
    }
    void colorThemeChanged(CmObject*, CmObject* item) override
    {
        // A null item stands for a change of the whole theme and logs the bare name, such as
        // "early". A change of one item logs "early:x".
        log->push_back(name + (item ? std::string(":") + static_cast<UColorThemeItem*>(item)->getName() : ""));
    }
    std::vector<std::string>* log;
    std::string name;
};

TEST_F(ThemeTest, ItemChannelsConvertToHighBytes)
{
    struct Case
    {
        float channel;
        uint16_t expected;
    };
    // Values outside 0 to 1 are clamped, so 1.5 gives the same 0xFF00 as 1.0 and -0.2 gives 0. The
    // value 0.5 is 127.5 of 255, loses its fraction and becomes 0x7F in the high byte.
    for (const Case& c : { Case { 1.5f, 0xFF00 }, Case { -0.2f, 0 }, Case { 0.5f, 0x7F00 }, Case { 1.0f, 0xFF00 } }) {
        UColorThemeItem item("x");
        item.red = item.green = item.blue = c.channel;
        UColor color;
        item.toColor(color);
        EXPECT_EQ(color.red, c.expected) << c.channel;
        // The index -1 marks a colour given by its channels and not by a palette position.
        EXPECT_EQ(color.index, -1);
    }
}

TEST_F(ThemeTest, LoadingMergesByIdAndKeepsWhatIsNotStored)
{
    UColorTheme theme("T");
    UColorThemeItem* a = theme.findItem("a", true);
    a->green = 0.25f;
    // Three entries lead to two items: "a" exists and is updated in place, the empty id is
    // skipped, and "new" is appended behind "a".
    FAttributes* list = itemsList({ { "a", 0.75 }, { "", 1.0 }, { "new", 0.5 } });
    EXPECT_TRUE(theme.loadAttributes(*list));
    list->release();
    ASSERT_EQ(theme.countItems(), 2);
    // The pointer taken before loading is still used here, so merging has to update the existing
    // item and not replace it.
    EXPECT_FLOAT_EQ(a->red, 0.75f);
    EXPECT_FLOAT_EQ(a->green, 0.25f);
    EXPECT_STREQ(theme.getItem(1)->getName(), "new");
    EXPECT_EQ(theme.findItem("missing", false), nullptr);
}

TEST_F(ThemeTest, CurrentThemeDefaultsAndRemoval)
{
    // Asking for the current theme is enough to create one. With nothing selected, or after
    // selecting an empty name, it is the theme called "UColorTheme".
    EXPECT_STREQ(gColorThemeManager.getCurrentTheme()->getName(), "UColorTheme");
    gColorThemeManager.selectTheme("Night");
    EXPECT_STREQ(gColorThemeManager.getCurrentTheme()->getName(), "Night");
    gColorThemeManager.selectTheme("");
    EXPECT_STREQ(gColorThemeManager.getCurrentTheme()->getName(), "UColorTheme");
    EXPECT_TRUE(gColorThemeManager.removeTheme("UColorTheme"));
    EXPECT_FALSE(gColorThemeManager.removeTheme("Nothing"));
    // Removing the current theme leaves none. This has to be checked before the next
    // getCurrentTheme, which makes the default theme again.
    EXPECT_FALSE(gColorThemeManager.hasCurrentTheme());
    EXPECT_STREQ(gColorThemeManager.getCurrentTheme()->getName(), "UColorTheme");
}

TEST_F(ThemeTest, DependentsAreToldByPriorityThenRegistrationOrder)
{
    std::vector<std::string> log;
    ThemeListener first(&log, "first"), second(&log, "second"), early(&log, "early");
    // Lower priorities are told first and equal ones in order of registration, so "early" with -1
    // comes before the other two although it was added last.
    gColorThemeManager.addThemeDependent(&first, 0);
    gColorThemeManager.addThemeDependent(&second, 0);
    gColorThemeManager.addThemeDependent(&early, -1);
    UColorThemeItem* item = gColorThemeManager.getCurrentTheme()->findItem("x", true);
    gColorThemeManager.applyTheme(nullptr, item);
    gColorThemeManager.removeThemeDependent(&first);
    gColorThemeManager.applyTheme(nullptr, nullptr);
    // The listeners live on the stack, so they must be out of the manager before the test returns.
    gColorThemeManager.removeThemeDependent(&second);
    gColorThemeManager.removeThemeDependent(&early);
    EXPECT_EQ(log, (std::vector<std::string> { "early:x", "first:x", "second:x", "early", "second" }));
}

TEST_F(ThemeTest, LoadingASkinSelectsItsThemeAndAnEditRecoloursTheSchemeAtOnce)
{
    std::filesystem::create_directories(home + "/night");
    std::ofstream(home + "/night/skin.xml")
        << "<header><info name=\"Skin-Name\" value=\"Night\"/></header><template name=\"t\"/>";
    // The value of Skin-Name in the header becomes the name of the theme that loadSkin selects.
    FNPath skin((home + "/night/skin.xml").c_str(), FPath::kFile);
    ASSERT_TRUE(UIWizard::getInstance()->loadSkin(&skin)) << UIWizard::getInstance()->getErrorText();
    UColorTheme* night = gColorThemeManager.getCurrentTheme();
    EXPECT_STREQ(night->getName(), "Night");

    const int32_t index = 3;
    UColor before = scheme->getColor(index);
    UColorThemeItem* item = night->findItem(key(index).c_str(), true);
    item->red = 1.0f;
    item->green = 0.5f;
    item->blue = 0.0f;
    // Selecting alone applies nothing.
    EXPECT_TRUE(scheme->getColor(index).isEqual(before));
    gColorThemeManager.applyTheme(night, item);
    // Red 1.0 gives FF, green 0.5 gives 7F and blue 0.0 gives 00.
    EXPECT_EQ(scheme->getColor(index).getRGB(), 0xFF7F00u);
}

TEST_F(ThemeTest, TheEditedColourComesBackFromTheSettingsAfterARestart)
{
    gColorThemeManager.selectTheme("Night");
    UColorThemeItem* item = gColorThemeManager.getCurrentTheme()->findItem(key(5).c_str(), true);
    item->blue = 0.5f;
    ASSERT_NE(gDefaultPool, nullptr);
    // The edit was made directly on the item, so the auto savers have to run before save, which
    // writes the pool to disk.
    ASSERT_TRUE(gDefaultPool->restoreAutoSavers());
    ASSERT_TRUE(gDefaultPool->save(true));

    // A restart: the themes and the in-memory settings are gone.
    clearManager();
    ASSERT_TRUE(gDefaultPool->load());
    // Checked before the theme is selected again, so that the state is known to come from the
    // loaded file and not from a new theme.
    auto* state = cmCast<FAttributes>(gDefaultPool->getObject("UColorTheme\\Night", "State", nullptr, 0));
    ASSERT_NE(state, nullptr);
    UColor before = scheme->getColor(5);
    gColorThemeManager.selectTheme("Night");
    // Looked up without creating, since a freshly made item would hide a failed load.
    UColorThemeItem* back = gColorThemeManager.getCurrentTheme()->findItem(key(5).c_str(), false);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->blue, 0.5f);
    EXPECT_TRUE(scheme->getColor(5).isEqual(before));
    // With neither theme nor item given, the whole current theme is applied. Red and green were
    // never set, so only the 7F of blue appears.
    gColorThemeManager.applyTheme(nullptr, nullptr);
    EXPECT_EQ(scheme->getColor(5).getRGB(), 0x00007Fu);
}

TEST_F(ThemeTest, ADamagedStateIsIgnoredWhole)
{
    gColorThemeManager.selectTheme("Night");
    UColorTheme* night = gColorThemeManager.getCurrentTheme();
    night->findItem("keep", true)->red = 0.25f;
    // The sound entry stands before the broken one. If loading applied entries as it read them,
    // "keep" would already be 1.0 when the bad number turned up.
    FAttributes* state = itemsList({ { "keep", 1.0 } });
    auto* broken = new FAttributes;
    broken->setString("id", "other", true);
    broken->setString("red", "not a number", true);
    state->appendSubAttributes("Items", broken);
    gDefaultPool->setObject("UColorTheme\\Night", "State", state, 0);
    gDefaultPool->setInt("Unrelated", "Key", 7);
    night->loadState();
    EXPECT_FLOAT_EQ(night->findItem("keep", false)->red, 0.25f);
    EXPECT_EQ(night->countItems(), 1);
    // Refusing the state must leave other groups of the pool as they were.
    int32_t unrelated = 0;
    EXPECT_TRUE(gDefaultPool->getInt("Unrelated", "Key", unrelated));
    EXPECT_EQ(unrelated, 7);
}

TEST_F(ThemeTest, AStoredPresetLandsInTheThemesOwnListFileAndRecallRecolours)
{
    gColorThemeManager.selectTheme("Night");
    UColorTheme* night = gColorThemeManager.getCurrentTheme();
    UColorThemeItem* item = night->findItem(key(2).c_str(), true);
    item->red = 1.0f;
    FPresetList* list = night->getPresetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getListKind(), 1);
    FAttributes* preset = gColorThemeManager.storePreset(night);
    ASSERT_NE(preset, nullptr);
    // Only a theme can be stored as a preset, so an item yields null.
    EXPECT_EQ(gColorThemeManager.storePreset(item), nullptr);
    list->addPreset(preset, "Red", true, -1);
    ASSERT_TRUE(getPresetPool()->save());
    FNPath* folder = FPresetPool::newPoolFolder(false);
    ASSERT_NE(folder, nullptr);
    std::string native = folder->getNativePath().text();
    folder->release();
    EXPECT_TRUE(std::filesystem::exists(native + "/NightColorTheme.pxml")) << native;

    // The menu: the editor entry, a separator, then the preset.
    UMenu* menu = gColorThemeManager.buildMenu();
    ASSERT_EQ(menu->countItems(), 3);
    EXPECT_EQ(menu->getItem(0)->getTag(), UColorThemeManager::kEditTag);
    // The tag of a preset entry is its position in the preset list, which is the number the
    // message below sends back.
    EXPECT_EQ(menu->getItem(2)->getTag(), 0);
    menu->release();

    // Changes the item behind the preset's back, so that the value 1.0 can come only from the
    // recall. The recall also applies the theme, as the scheme check shows.
    item->red = 0.0f;
    FMessage select("MenuSelect");
    select.setInt("Tag", 0);
    EXPECT_EQ(gColorThemeManager.receiveMessage(&select), 1);
    EXPECT_FLOAT_EQ(item->red, 1.0f);
    EXPECT_EQ(scheme->getColor(2).getRGB() & 0xFF0000u, 0xFF0000u);
}

TEST_F(ThemeTest, ThemeBitmapTintsTheGreysWithItsItemAndFollowsOnlyThatItem)
{
    auto* source = new UDIBitmap(UPoint(3, 1), 32);
    source->setPixel(0, 0, 0xFFFFFFFFu); // white, opaque
    source->setPixel(1, 0, 0x80808080u); // half-transparent grey
    source->setPixel(2, 0, 0x00000000u);
    UColorThemeItem* item = gColorThemeManager.getCurrentTheme()->findItem("accent", true);
    item->red = 1.0f;
    item->green = 0.5f;
    item->blue = 0.0f;
    auto* bitmap = new UColorThemeBitmap(source, "accent");
    UDIBitmap* tinted = bitmap->getTinted();
    // White takes the item's colour in full: FF, 7F and 00 behind an alpha of FF. The other two
    // pixels show that alpha is kept, even when it is zero.
    EXPECT_EQ(tinted->getPixel(0, 0), 0xFFFF7F00u);
    EXPECT_EQ(tinted->getPixel(1, 0) >> 24, 0x80u);
    EXPECT_EQ(tinted->getPixel(2, 0), 0u);

    UColorThemeItem* other = gColorThemeManager.getCurrentTheme()->findItem("other", true);
    other->blue = 1.0f;
    // A notice for another item leaves the pixels alone, while the null item further down
    // refreshes them. The same tinted pointer is read throughout, so the bitmap must be redone in
    // place.
    gColorThemeManager.applyTheme(nullptr, other);
    EXPECT_EQ(tinted->getPixel(0, 0), 0xFFFF7F00u);
    item->green = 1.0f;
    gColorThemeManager.applyTheme(nullptr, nullptr);
    EXPECT_EQ(tinted->getPixel(0, 0), 0xFFFFFF00u);

    // An unknown item name tints black and appears in the theme.
    auto* unknown = new UColorThemeBitmap(source, "fresh");
    EXPECT_EQ(unknown->getTinted()->getPixel(0, 0), 0xFF000000u);
    EXPECT_NE(gColorThemeManager.getCurrentTheme()->findItem("fresh", false), nullptr);
    // Each of the two bitmaps registers itself with the manager, and releasing the last reference
    // has to take it out again.
    EXPECT_EQ(gColorThemeManager.countThemeDependents(), 2);
    unknown->release();
    bitmap->release();
    source->release();
    EXPECT_EQ(gColorThemeManager.countThemeDependents(), 0);
}

} // namespace
