/*
 * Fills a module manager and a component registry with known entries and has the builders turn
 * them into menus and string lists. Entries keep the order of their source, and a menu item's tag
 * is its position there, so a choice leads back to its module or class. What a builder returns
 * belongs to the test, which releases it. Empty sources differ: the module builders return an
 * empty object, the category builders null.
 */
#include "framework/core/ftypesstring.h"
#include "framework/core/tests/modules_test_support.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubuilders.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A manager of plain modules whose descriptions need no storing.
class ToolManager : public FModuleManager
{
public:
    ToolManager()
        : FModuleManager("Tools")
    {
    }
    FModuleBase* createModule(const FPath* path) override { return new FModuleBase(path); }
};

// Copies the texts, so a whole list can be compared in one step and a failure shows all of it.
std::vector<std::string> textsOf(const UStringListValue& list)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list.getCount(); ++i)
        texts.push_back(list.getString(i));
    return texts;
}

using ModuleMenus = ModulesTest;

TEST_F(ModuleMenus, ModuleMenuAndNameListFollowTheModuleList)
{
    ToolManager manager;
    // The names are not in alphabetical order, so a builder that sorted them would fail below. The
    // titles are expected without the ".bundle" ending.
    for (const char* name : { "Gate.bundle", "Compressor.bundle", "Limiter.bundle" }) {
        FNPath module((root + "/" + name).c_str(), FPath::kFile);
        ASSERT_TRUE(manager.addModule(&module)) << name;
    }
    ASSERT_EQ(manager.getModuleCount(), 3);

    CmObject target;
    UMenu* menu = buildModuleMenu(manager, &target);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->countItems(), 3);
    const char* names[] = { "Gate", "Compressor", "Limiter" };
    for (int32_t i = 0; i < 3; ++i) {
        UMenuItem* item = menu->getItem(i);
        EXPECT_STREQ(item->getTitle(), names[i]);
        EXPECT_EQ(item->getTag(), i) << "the module's position";
        EXPECT_EQ(item->getTarget(), &target);
    }
    // A count of 1 means the builder kept no reference, and the release below frees the menu.
    EXPECT_EQ(menu->getRefCount(), 1) << "the caller's menu";
    menu->release();

    UStringListValue* list = buildNameList(manager, "None");
    ASSERT_NE(list, nullptr);
    // The first text brings a "~-~" entry with it, so the modules start at index 2. Five entries
    // make the maximum 4, and the value 0 points at "None".
    EXPECT_EQ(textsOf(*list), (std::vector<std::string> { "None", "~-~", "Gate", "Compressor", "Limiter" }));
    EXPECT_EQ(list->getValue(), 0);
    EXPECT_EQ(list->getMax(), 4);
    list->release();

    // Without a first text the "~-~" entry goes too, and the modules start at index 0.
    list = buildNameList(manager, nullptr);
    EXPECT_EQ(textsOf(*list), (std::vector<std::string> { "Gate", "Compressor", "Limiter" }));
    list->release();

    ToolManager empty;
    menu = buildModuleMenu(empty, nullptr);
    EXPECT_EQ(menu->countItems(), 0) << "no modules, an empty menu";
    menu->release();
    list = buildNameList(empty, nullptr);
    EXPECT_EQ(list->getCount(), 0);
    // An empty list has no valid index, so its value is -1 instead of 0.
    EXPECT_EQ(list->getValue(), -1);
    list->release();
}

TEST_F(ModuleMenus, CategoryMenuCarriesTheClassIds)
{
    FComponentRegistry registry;
    const FUID reverbId { 0x01234567, 0x89ABCDEF, 0x00000000, 0xFEDCBA98 };
    registry.registerComponent("Effect", "Reverb", 1, makeNothing, &reverbId);
    registry.registerComponent("Effect", "Delay", 1, makeNothing);
    // A class with an empty name still counts as an entry, which gives the category three items.
    registry.registerComponent("Effect", "", 1, makeNothing);
    registry.registerComponent("Compression Engine", "Zlib Compressor", 1, makeNothing);

    CmObject target;
    UMenu* menu = newCategoryMenu(registry, "Effect", &target);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->countItems(), 3);
    // In the registry's order: by name within the category.
    for (int32_t i = 0; i < 3; ++i) {
        UMenuItem* item = menu->getItem(i);
        FComponentDescription* d = registry.findDescription("Effect", i);
        EXPECT_STREQ(item->getTitle(), d->getName());
        EXPECT_EQ(item->getTag(), i) << "the index within the category";
        EXPECT_EQ(item->getTarget(), &target);
        // An id is four 32-bit words of 8 hex digits each: 32 characters and the terminating zero.
        // Leading zeros must be kept, or the reverb's zero word would shorten the text.
        char id[33];
        d->getClassId().toString(id);
        EXPECT_STREQ(item->getName(), id);
        EXPECT_EQ(strlen(item->getName()), 32u);
    }
    // Searches by title, since the classes are sorted by name and not by registration. The bound
    // keeps the index at 2 or below, so getItem() gets a valid one even when no title matches; the
    // id comparison would then fail.
    int32_t reverb = 0;
    while (reverb < 2 && strcmp(menu->getItem(reverb)->getTitle(), "Reverb") != 0)
        ++reverb;
    FUID parsed;
    EXPECT_TRUE(parsed.fromString(menu->getItem(reverb)->getName()));
    EXPECT_TRUE(parsed == reverbId) << "the class id comes back from the item's text";
    menu->release();

    EXPECT_EQ(newCategoryMenu(registry, "Nothing", &target), nullptr) << "an empty category makes no menu";

    UStringListValue* list = newCategoryList(registry, "Effect");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> expected;
    for (int32_t i = 0; i < 3; ++i)
        expected.push_back(registry.findDescription("Effect", i)->getName());
    EXPECT_EQ(textsOf(*list), expected);
    list->release();
    // Null here as for the menu, so there is nothing to release.
    EXPECT_EQ(newCategoryList(registry, "Nothing"), nullptr);

    // Only the class of this category may appear, none of the three effects.
    list = newCategoryList(registry, "Compression Engine");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(textsOf(*list), (std::vector<std::string> { "Zlib Compressor" }));
    list->release();
}

} // namespace
