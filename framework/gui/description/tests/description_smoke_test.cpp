/*
 * Checks that a new description already has a root node.
 */
#include "framework/gui/description/uidescription.h"

#include <gtest/gtest.h>

TEST(DescriptionSmoke, Builds)
{
    auto* d = new UIDescription;
    EXPECT_NE(d->getRoot(), nullptr);
    d->release();
}
