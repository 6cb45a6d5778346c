/*
 * Checks how commands are registered and looked up, and how a container's command value is bound
 * to its command. The first test works on the global manager under a category of its own, and its
 * commands stay registered there afterwards. The second uses a local manager, so its counts and
 * indices start from nothing.
 */
#include "values_test_support.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandValues, ACommandValueTargetsTheRegisteredCommand)
{
    ASSERT_NE(gCommandManager, nullptr) << "the module's manager";
    GCommand* save = gCommandManager->findOrCreateCommand("ValuesTestFile", "Save");
    ASSERT_NE(save, nullptr);
    // A second command with the same category and name is accepted, but lookups go on returning
    // the first.
    GCommand* second = gCommandManager->addCommand(new GCommand("ValuesTestFile", "Save", "Save Again"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(gCommandManager->findCommand("ValuesTestFile", "Save"), save) << "the first of that name";
    EXPECT_STREQ(save->getTitle(), "Save") << "no title gives the translated name";

    UValueContainer container;
    UValue* value = container.addCommandValue("ValuesTestFile", "Save", "save");
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->isTypeOf("UValue")) << "a two-state value";
    EXPECT_EQ(value->getMode(), int32_t(UValue::kModeTwoState));
    EXPECT_EQ(value->getTarget(), save);
    EXPECT_EQ(value->getTag(), 0);
    EXPECT_EQ(container.findValue("save"), value);

    struct Case
    {
        const char* category;
        const char* command;
    };
    // An unknown command, an unknown category and a category that differs only in letter case all
    // miss. The value is still created, with a null target.
    const Case missing[] = { { "ValuesTestFile", "Print" }, { "ValuesTestNone", "Save" }, { "valuestestfile", "Save" } };
    for (const Case& c : missing) {
        UValue* v = container.addCommandValue(c.category, c.command, "missing");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->getTarget(), nullptr) << c.category << " " << c.command;
        EXPECT_EQ(v->getTag(), 0);
    }
}

TEST(CommandValues, CategoriesKeepRegistrationOrder)
{
    GCommandManager manager;
    EXPECT_NE(gCommandManager, &manager) << "only the first manager is the global one";
    manager.addCommand(new GCommand("B", "one"));
    manager.addCommand(new GCommand("A", "two"));
    // This joins the existing category B at index 1 instead of opening a third, so the order stays
    // B, A.
    manager.addCommand(new GCommand("B", "three"));
    ASSERT_EQ(manager.getCategoryCount(), 2);
    EXPECT_STREQ(manager.getCategoryAt(0)->getName(), "B");
    EXPECT_EQ(manager.getCategoryAt(0)->getCount(), 2);
    EXPECT_STREQ(manager.getCategoryAt(0)->at(1)->getName(), "three");
    EXPECT_EQ(manager.getCategoryAt(2), nullptr);
    // The name "one" exists only under B; a lookup does not cross categories.
    EXPECT_EQ(manager.findCommand("A", "one"), nullptr);
    EXPECT_EQ(manager.addCommand(nullptr), nullptr);
}

} // namespace
