#include "framework/core/geditmodifiers.h"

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
    EXPECT_TRUE(set.setModifiers("Copy", 6));
    EXPECT_EQ(set.getActionCount(), 2);
    EXPECT_EQ(set.getModifiers("Copy"), 6);
    EXPECT_STREQ(set.getActionName(0), "Copy") << "kept in the order of the names";
    EXPECT_EQ(set.getModifiersAt(1), 3);
    EXPECT_EQ(set.getActionName(2), nullptr);
    EXPECT_EQ(set.getModifiersAt(-1), 0);
    EXPECT_TRUE(set.setModifiersAt(1, 8));
    EXPECT_EQ(set.getModifiers("Shared Copy"), 8);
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
    pool.addModifiers(nullptr);
    EXPECT_EQ(pool.getCount(), 2);
    EXPECT_EQ(pool.findModifiers("Controls"), first);
    EXPECT_EQ(pool.findModifiers("Select Tool"), nullptr);
    EXPECT_EQ(pool.at(1), second);
    EXPECT_EQ(pool.at(2), nullptr);

    GEditModifierPool copy(pool);
    GEditModifiers* copied = copy.findModifiers("Controls");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, first);
    EXPECT_EQ(copied->getModifiers("Reset to Default Value"), 4);
    copied->setModifiers("Reset to Default Value", 1);
    EXPECT_EQ(first->getModifiers("Reset to Default Value"), 4);
}

} // namespace
