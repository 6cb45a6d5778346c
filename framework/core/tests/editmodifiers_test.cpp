/*
 * Checks named sets of actions with their modifier keys, the pool that holds such sets, and the
 * storing of both as attributes. A key combination is a sum of bits: Shift 1, Option 2, Command 4,
 * Control 8. A set writes each action as a readable text such as "Shift+Command", and a pool
 * writes one nested list per set under the set's name. Loading changes what already exists and
 * adds nothing. The last test turns to the attribute sets themselves and how they are copied.
 */
#include "framework/core/geditmodifiers.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

namespace {

TEST(EditModifiers, ActionsHoldTheirKeysAndMissingOnesReadZero)
{
    GEditModifiers set("Drag & Drop");
    EXPECT_STREQ(set.getName(), "Drag & Drop");
    EXPECT_EQ(set.getModifiers("Copy"), 0);
    EXPECT_EQ(set.getActionCount(), 0);
    EXPECT_TRUE(set.setModifiers("Shared Copy", 3));
    EXPECT_TRUE(set.setModifiers("Copy", 2));
    // Setting an action again replaces its keys, 2 by 6, and does not add a second entry.
    EXPECT_TRUE(set.setModifiers("Copy", 6));
    EXPECT_EQ(set.getActionCount(), 2);
    EXPECT_EQ(set.getModifiers("Copy"), 6);
    EXPECT_STREQ(set.getActionName(0), "Copy") << "kept in the order of the names";
    // Index 1 is "Shared Copy", although it was set first: indexes follow the sorted names and can
    // shift when an action is added.
    EXPECT_EQ(set.getModifiersAt(1), 3);
    EXPECT_EQ(set.getActionName(2), nullptr);
    EXPECT_EQ(set.getModifiersAt(-1), 0);
    EXPECT_TRUE(set.setModifiersAt(1, 8));
    EXPECT_EQ(set.getModifiers("Shared Copy"), 8);
    // Two actions are held, so index 2 is out of range and nothing is added.
    EXPECT_FALSE(set.setModifiersAt(2, 1));
}

TEST(EditModifiers, PoolFindsTheFirstSetOfANameAndCopiesHoldClones)
{
    GEditModifierPool pool;
    auto* first = new GEditModifiers("Controls");
    first->setModifiers("Reset to Default Value", 4);
    auto* second = new GEditModifiers("Controls");
    pool.addModifiers(first);
    pool.addModifiers(second);
    // A null set is ignored, which the count of 2 below confirms.
    pool.addModifiers(nullptr);
    EXPECT_EQ(pool.getCount(), 2);
    // Both sets bear the same name; the second can be reached by index but not by name.
    EXPECT_EQ(pool.findModifiers("Controls"), first);
    EXPECT_EQ(pool.findModifiers("Select Tool"), nullptr);
    EXPECT_EQ(pool.at(1), second);
    EXPECT_EQ(pool.at(2), nullptr);

    GEditModifierPool copy(pool);
    GEditModifiers* copied = copy.findModifiers("Controls");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, first);
    EXPECT_EQ(copied->getModifiers("Reset to Default Value"), 4);
    // Changing the clone must leave the original at 4, or the two pools would share their sets.
    copied->setModifiers("Reset to Default Value", 1);
    EXPECT_EQ(first->getModifiers("Reset to Default Value"), 4);
}

TEST(EditModifiers, ActionsAreStoredAsModifierTextsAndReadBack)
{
    GEditModifiers set("Controls");
    set.setModifiers("Reset to Default Value", 4);
    // No keys is stored as "none", while modifierText gives an empty text for 0.
    set.setModifiers("Fine", 0);
    set.setModifiers("Both", 5);
    FAttributes list;
    ASSERT_TRUE(set.storeAttributes(list));
    EXPECT_STREQ(list.getString("Reset to Default Value"), "Command");
    EXPECT_STREQ(list.getString("Fine"), "none");
    EXPECT_STREQ(list.getString("Both"), "Shift+Command");

    struct Case
    {
        const char* text;
        // "Alt" reads as Option, 2, and "Ctrl+Meta" gives 4 + 8 = 12; the order of the words in a
        // text does not matter.
        int64_t bits;
    } cases[] = { { "Shift+Option", 3 }, { "Alt", 2 }, { "Ctrl+Meta", 12 }, { "none", 0 }, { "Command", 4 },
                  { "Shift+Command+Option+Control", 15 } };
    // The same set is loaded again for each case, so "Both" also has to lose the bits of the case
    // before.
    for (const Case& c : cases) {
        FAttributes in;
        in.setString("Both", c.text, true);
        in.setString("Unknown", "Shift", true);
        ASSERT_TRUE(set.loadAttributes(in));
        EXPECT_EQ(set.getModifiers("Both"), c.bits) << c.text;
        EXPECT_EQ(set.getModifiers("Reset to Default Value"), 4) << "not named, kept";
        EXPECT_EQ(set.getActionCount(), 3) << "an unknown action is not added";
    }
    EXPECT_STREQ(modifierText(0), "");
    EXPECT_EQ(parseModifierText(nullptr), 0);
}

TEST(EditModifiers, ThePoolStoresOneNestedListPerSetAndIgnoresUnknownOnes)
{
    GEditModifierPool pool;
    auto* controls = new GEditModifiers("Controls");
    controls->setModifiers("Reset to Default Value", 4);
    auto* drag = new GEditModifiers("Drag & Drop");
    drag->setModifiers("Copy", 2);
    pool.addModifiers(controls);
    pool.addModifiers(drag);
    FAttributes list;
    ASSERT_TRUE(pool.storeAttributes(list));
    FAttributes* nested = list.getAttributes("Controls");
    ASSERT_NE(nested, nullptr);
    EXPECT_STREQ(nested->getString("Reset to Default Value"), "Command");

    GEditModifierPool other(pool);
    other.findModifiers("Controls")->setModifiers("Reset to Default Value", 1);
    FAttributes changed;
    other.storeAttributes(changed);
    // Empties the stored list, so that the load below sees just the two nested lists built by
    // hand.
    changed.removeAll();
    auto* only = new FAttributes;
    only->setString("Reset to Default Value", "Shift", true);
    // With kOwned the outer list takes over the nested one, which the test therefore does not
    // free.
    changed.setObject("Controls", only, FAttributes::kOwned);
    auto* stray = new FAttributes;
    stray->setString("Copy", "Shift", true);
    changed.setObject("Nobody", stray, FAttributes::kOwned);
    ASSERT_TRUE(pool.loadAttributes(changed));
    EXPECT_EQ(controls->getModifiers("Reset to Default Value"), 1);
    EXPECT_EQ(drag->getModifiers("Copy"), 2) << "no list for it: unchanged";
}

TEST(EditModifiers, OnlyTheFirstSetOfTheMainPoolWithTheSwitchOnRegistersThePage)
{
    // Static, so that the lambda can count without a capture and still convert to a plain function
    // pointer.
    static int made = 0;
    made = 0;
    GEditModifierPool::setPreferenceMaker([] { ++made; });
    GEditModifierPool local;
    GEditModifierPool::enablePreference(true);
    local.addModifiers(new GEditModifiers("Local"));
    EXPECT_EQ(made, 0) << "not the main pool";
    // The main pool is global and may already hold sets from elsewhere; the page is expected just
    // when this set is its first.
    bool empty = gEditModifierPool.getCount() == 0;
    gEditModifierPool.addModifiers(new GEditModifiers("Test Set"));
    EXPECT_EQ(made, empty ? 1 : 0);
    gEditModifierPool.addModifiers(new GEditModifiers("Test Set 2"));
    EXPECT_EQ(made, empty ? 1 : 0) << "only the first";
    // Switch and maker are shared by all pools, so both are put back for later tests.
    GEditModifierPool::enablePreference(false);
    GEditModifierPool::setPreferenceMaker(nullptr);
}

TEST(EditModifiers, ACopyLeavesOutTheAttributesThatAreNotCopied)
{
    FAttributeSet source;
    source.setInt("kept", 1);
    source.setInt("left", 2, FAttributeSet::kNotCopied);
    FAttributeSet copy;
    copy.setInt("old", 3);
    // The copy replaces the target's contents: "old" goes, "left" is skipped by its flag, and one
    // attribute remains.
    cloneOrderedArray(copy, source);
    EXPECT_EQ(copy.getCount(), 1);
    EXPECT_EQ(copy.getInt("kept"), 1);
    EXPECT_EQ(copy.find("left"), nullptr);
}

} // namespace
