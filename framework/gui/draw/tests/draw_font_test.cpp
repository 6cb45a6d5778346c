/*
 * Checks the table of installed font families, the fonts that resolve through it and the
 * descriptions that name a family. The table is a shared instance: get() after a shutdown() builds
 * it anew, so the fixture shuts it down after each test and the next one starts without leftover
 * used fonts or families. Fixture tests are skipped when the DejaVu fonts are missing, while the
 * FontDesc tests stand outside the fixture and run regardless.
 */
#include "framework/files/fnpath.h"
#include "framework/gui/draw/tests/draw_test_support.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/core/ulanguage.h"
#include "platform/fonts/fonts.h"
#include "platform/fonts/tests/testfonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class FontTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown is still called, so
        // shutdown() must also cope with a table that no test asked for.
        if (!testfonts::available())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    void TearDown() override { UFontTable::shutdown(); }
};

// Counts change notices and ignores other messages. A test that registers one has to remove it
// before it goes out of scope, because the table outlives the test body.
class FontNotice : public CmObject
{
public:
    void update(CmObject*, int32_t message) override
    {
        if (message == kChanged)
            ++count;
    }
    int32_t count = 0;
};

// Stands in for a menu and records the titles in the order the table adds them, copying each one
// so that it does not depend on the table's storage.
class FontMenu : public UFontTable::IMenuTarget
{
public:
    bool hasItems() const override { return !items.empty(); }
    void addItem(const char* title) override { items.push_back(title); }
    std::vector<std::string> items;
};

TEST_F(FontTable, ListsTheFamiliesInByteOrder)
{
    UFontTable& table = UFontTable::get();
    // With two or more families the loop below makes at least one comparison. That comparison is
    // strict, so it also rules out the same family being listed twice.
    ASSERT_GE(table.getFontCount(), 2);
    for (int32_t i = 1; i < table.getFontCount(); ++i)
        EXPECT_LT(strcmp(table.getFont(i - 1)->getName(), table.getFont(i)->getName()), 0) << i;
    EXPECT_GE(table.indexOf("DejaVu Sans"), 0);
    EXPECT_GE(table.indexOf("DejaVu Serif"), 0);
    // indexOf wants the exact spelling and gives -1 otherwise, unlike findFont, which ignores
    // case.
    EXPECT_EQ(table.indexOf("dejavu sans"), -1);
    EXPECT_EQ(table.indexOf(""), -1);
    EXPECT_EQ(table.getFont(table.getFontCount()), nullptr);
    ASSERT_NE(table.getDefaultFont(), nullptr);
    EXPECT_STREQ(table.getDefaultFont()->getName(), "DejaVu Sans"); // the UI font
    // Metrics are fetched while the table is built.
    EXPECT_NEAR(table.findFont("DejaVu Sans")->getMetrics()->ascent, 0.928f, 0.02f);
}

TEST_F(FontTable, FindsFontsIgnoringCaseThenInsideTheText)
{
    UFontTable& table = UFontTable::get();
    UFontDesc* sans = table.findFont("DEJAVU SANS");
    ASSERT_NE(sans, nullptr);
    EXPECT_STREQ(sans->getName(), "DejaVu Sans");
    // No family has this whole name, so the second step applies: a family whose name occurs inside
    // the text is taken.
    UFontDesc* inside = table.findFont("Bold DejaVu Serif Light");
    ASSERT_NE(inside, nullptr);
    EXPECT_STREQ(inside->getName(), "DejaVu Serif");
    EXPECT_EQ(table.findFont("Geneva"), nullptr);
    EXPECT_EQ(table.findFont(""), nullptr);
    EXPECT_EQ(table.findFontForAction("Text Font", "DejaVu Serif"), table.findFont("DejaVu Serif"));
    // The family exists, so the null comes from the action name: "Edit" is not an action that
    // selects a font.
    EXPECT_EQ(table.findFontForAction("Edit", "DejaVu Serif"), nullptr);
}

TEST_F(FontTable, ListsTheFontsOfTheBundleFolder)
{
    namespace fs = std::filesystem;
    // Shows that the family is absent beforehand; otherwise finding it later would prove nothing
    // about the bundle folder.
    EXPECT_EQ(UFontTable::get().indexOf("DejaVu Sans Mono"), -1); // not in the system set of the tests
    // Folders are read while the table is built, so the old table has to go before the new path
    // can have an effect.
    UFontTable::shutdown();

    // The process id keeps test runs that share the temporary folder apart.
    fs::path bundle = fs::temp_directory_path() / ("font-bundle-" + std::to_string(getpid()));
    fs::create_directories(bundle / "Contents" / "fonts");
    fs::copy_file(std::string(testfonts::kDejaVuFolder) + "/DejaVuSansMono.ttf",
                  bundle / "Contents" / "fonts" / "Mono.ttf");
    FNPath contents((bundle / "Contents").string().c_str(), FNPath::kFolder);
    FNPath::setWellKnownPath(FNPath::kContentsFolder, &contents);

    UFontTable& table = UFontTable::get();
    EXPECT_GE(table.indexOf("DejaVu Sans Mono"), 0);
    // The path is global and would otherwise keep pointing at a folder that is removed on the next
    // line.
    FNPath::setWellKnownPath(FNPath::kContentsFolder, nullptr);
    fs::remove_all(bundle);
}

TEST_F(FontTable, UsedFontsAreRegisteredOnce)
{
    UFontTable& table = UFontTable::get();
    FontNotice notice;
    table.addDependent(&notice);
    UFont serif(0, "DejaVu Serif", 12);
    int16_t first = table.addUsedFont(&serif);
    EXPECT_EQ(table.addUsedFont("DejaVu Serif"), first);
    // Two registrations of the same name, one by font and one by name, make one entry and so one
    // notice.
    EXPECT_EQ(notice.count, 1);
    int16_t unknown = table.addUsedFont("Lost Family");
    // A family that is not installed is registered too and gets the next index after 0. An empty
    // or null name gives 0.
    EXPECT_EQ(unknown, 1);
    EXPECT_TRUE(table.isUsedFontNamed(1, "Lost Family"));
    EXPECT_EQ(table.addUsedFont(""), 0);
    EXPECT_EQ(table.addUsedFont(static_cast<const char*>(nullptr)), 0);

    FontMenu menu;
    table.fillMenu(menu);
    ASSERT_GE(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[0], "DejaVu Serif"); // the lost family is not offered
    EXPECT_EQ(menu.items[1], "~-~");
    // One used font that is installed, the separator, and then every family of the table.
    EXPECT_EQ(int32_t(menu.items.size()), 2 + table.getFontCount());

    FontMenu serifOnly;
    table.fillMenu(serifOnly, [](const UFontDesc& f) { return strstr(f.getName(), "Serif") != nullptr; });
    EXPECT_EQ(serifOnly.items.back(), "DejaVu Serif");

    // Clearing reports that there was something to clear and leaves the list empty.
    EXPECT_TRUE(table.clearUsedFonts());
    EXPECT_EQ(table.getUsedFontCount(), 0);
    // The notice is a local object, so it must leave the table's dependents before it is
    // destroyed.
    table.removeDependent(&notice);
}

TEST_F(FontTable, KindsResolveThroughBestMatch)
{
    EXPECT_EQ(UFont::getKindByName("helvetica"), 2);
    // Kind names match as a whole, ignoring case: "times" is found, but a longer name that begins
    // with it is not.
    EXPECT_EQ(UFont::getKindByName("Times Roman"), -1);
    EXPECT_EQ(UFont::getKindByName("times"), 4);
    EXPECT_STREQ(UFont::getKindName(5), "Symbol");

    UFont system(0, 12, 0, 0);
    // Kind 7 is outside the known kinds and is treated like kind 0, with the same name and font
    // id.
    UFont outside(7, 12, 0, 0);
    EXPECT_STREQ(outside.getName(), "Chicago");
    EXPECT_EQ(outside.getFontId(), system.getFontId());
    FTypes::String family;
    // getName() gives the name of the kind, while getFamilyName() gives the installed family that
    // stands in for it.
    system.getFamilyName(family);
    EXPECT_STREQ(family.text(), "DejaVu Sans"); // kind 0 is the UI font
    UFont helvetica(2, 12, 0, 0);
    EXPECT_STREQ(helvetica.getName(), "Helvetica");
    EXPECT_NE(helvetica.getFontId(), 0u);

    // With this language current, kind 4 is named Osaka, while kind 5 stays Symbol.
    LanguageSupport::setLanguage(3);
    UFont japanese(4, 12, 0, 0);
    EXPECT_STREQ(japanese.getName(), "Osaka");
    UFont symbol(5, 12, 0, 0);
    EXPECT_STREQ(symbol.getName(), "Symbol");
    // The fixture's TearDown shuts down the table but does not touch the language, so it has to be
    // reset here.
    LanguageSupport::reset();
}

TEST_F(FontTable, LayoutsAreSharedBySizeStyleNameAndColour)
{
    UFont a(0, "DejaVu Sans", 13);
    const platform::fonts::FontStyle* first = a.getTextLayout();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getOptions().family, "DejaVu Sans");
    // Taken after the first layout exists, so that the count below shows what the later fonts add.
    int32_t entries = UFont::getLayoutCacheSize();

    UFont variant(a);
    // The variant is not part of what identifies a layout, so the same pointer comes back; a new
    // colour makes exactly one new entry.
    variant.setVariant(1);
    EXPECT_EQ(variant.getTextLayout(), first);
    UFont red(a);
    red.setColor(UColor(12));
    const platform::fonts::FontStyle* redStyle = red.getTextLayout();
    EXPECT_NE(redStyle, first);
    EXPECT_EQ(redStyle->getOptions().red, 0xFF00);
    EXPECT_EQ(UFont::getLayoutCacheSize(), entries + 1);

    UFont plain; // no id: the default font
    EXPECT_EQ(plain.getTextLayout()->getOptions().family, "DejaVu Sans");
    UFont bold(0, "DejaVu Serif", 10, UFont::kBold | UFont::kItalic);
    EXPECT_TRUE(bold.getTextLayout()->getOptions().bold);
    EXPECT_TRUE(bold.getTextLayout()->getOptions().italic);
}

TEST_F(FontTable, CopiesShareMetrics)
{
    UFont a(0, "DejaVu Serif", 12);
    UFontMetrics* m = a.getMetrics();
    UFont b(a, 30);
    // The copy has another size yet shares the same metrics object, so metrics belong to the
    // family and must not hold values for one size. Choosing another family ends the sharing.
    EXPECT_EQ(b.getMetrics(), m);
    EXPECT_EQ(b.getSize(), 30);
    b.setFont(0, "DejaVu Sans");
    EXPECT_NE(b.getMetrics(), m);
    EXPECT_GT(m->ascent, 0.5f);
}

TEST(FontDesc, ComparesByteWise)
{
    // The first and third differ in id but not in name, and they compare equal: the id plays no
    // part. "Abc" sorts before "abc" because A is 65 and a is 97.
    UFontDesc upper(1, "Abc"), lower(2, "abc"), same(3, "Abc");
    EXPECT_FALSE(upper.isEqual(&lower));
    EXPECT_TRUE(upper.isEqual(&same));
    UFont plainFont(0, "Abc", 12);
    // A font counts as equal to a description that carries its name, although the two are
    // different classes.
    EXPECT_TRUE(upper.isEqual(&plainFont));
    EXPECT_LT(upper.compare(&lower), 0);
    EXPECT_GT(lower.compare(&upper), 0);
    EXPECT_EQ(upper.compare(&same), 0);
    UColor notAFont;
    // An object that is no font has no name to compare, so the answer is a fixed -1 and never
    // equality.
    EXPECT_EQ(upper.compare(&notAFont), -1);
    EXPECT_FALSE(upper.isEqual(&notAFont));
}

TEST(FontDesc, StoredDescriptionsComeBackByName)
{
    UFontDesc desc(7, "DejaVu Sans");
    // This name is not installed and has 18 characters. It comes back as its first 15, "Korvelund
    // Notat", followed by " Legacy", both as the name and as the stored name.
    UFontDesc renamed(9, "Korvelund Notation");
    auto objects = drawReadObjects(drawArchiveBytes({ &desc, &renamed }), 2);
    auto* back = drawAs<UFontDesc>(objects[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getFontId(), 7u);
    EXPECT_STREQ(back->getName(), "DejaVu Sans");
    EXPECT_STREQ(back->getStoredName(), "DejaVu Sans");
    auto* legacy = drawAs<UFontDesc>(objects[1]);
    ASSERT_NE(legacy, nullptr);
    EXPECT_STREQ(legacy->getName(), "Korvelund Notat Legacy");
    EXPECT_STREQ(legacy->getStoredName(), "Korvelund Notat Legacy");
    drawRelease(objects);

    // A copy takes the stored name along.
    UFontDesc cloned(desc);
    EXPECT_STREQ(cloned.getStoredName(), "DejaVu Sans");
}

} // namespace
