/*
 * Checks the data package as a positioned list of reference-counted objects. Adding takes a
 * reference, getItem lends the object without one, and getItemAs gives the caller one to release.
 * No test here sets up a converter, so an item can be had only as a class it already is.
 */
#include "framework/base/cmstring.h"
#include "framework/gui/app/udatapackage.h"

#include <gtest/gtest.h>

namespace {

TEST(DataPackage, NewPackageIsEmptyAndRefusesNull)
{
    UDataPackage package;
    EXPECT_EQ(package.getCount(), 0);
    // A null class name asks for the item whatever its class.
    EXPECT_EQ(package.getItem(0, nullptr), nullptr);
    EXPECT_EQ(package.getItem(0, "CmObject"), nullptr);
    EXPECT_FALSE(package.add(nullptr));
    EXPECT_EQ(package.getCount(), 0);
    EXPECT_TRUE(package.isKindOf("UDataPackage"));
    EXPECT_TRUE(package.isKindOf("CmObject"));
}

TEST(DataPackage, ItemsAreHandedOutOnlyAsAClassTheyAre)
{
    UDataPackage package;
    auto* text = new CmString("hello");
    ASSERT_TRUE(package.add(text));
    // One reference comes from new, the other from the package.
    EXPECT_EQ(text->getRefCount(), 2);
    EXPECT_EQ(package.getItem(0, nullptr), text);
    EXPECT_EQ(package.getItem(0, "CmObject"), text);
    EXPECT_EQ(package.getItem(0, "CmString"), text);
    EXPECT_EQ(package.getItem(0, "UView"), nullptr);
    EXPECT_TRUE(package.canConvert(0, "CmString"));
    EXPECT_FALSE(package.canConvert(0, "UView"));
    EXPECT_EQ(text->getRefCount(), 2) << "getItem adds no reference";

    CmObject* as = package.getItemAs(0, "CmString");
    EXPECT_EQ(as, text);
    EXPECT_EQ(text->getRefCount(), 3) << "the caller owns one";
    as->release();
    EXPECT_EQ(package.getItemAs(0, "UView"), nullptr);
    EXPECT_EQ(text->getRefCount(), 2);
    text->release();
}

TEST(DataPackage, PositionsOutsideTheItemsGiveNothing)
{
    UDataPackage package;
    auto* text = new CmString("a");
    package.add(text);
    text->release();
    // With one item, 1 is the first position past the end.
    for (int32_t position : { -1, 1, 100 }) {
        EXPECT_EQ(package.getItem(position, nullptr), nullptr) << position;
        EXPECT_FALSE(package.canConvert(position, "CmObject")) << position;
        EXPECT_EQ(package.getItemAs(position, "CmObject"), nullptr) << position;
    }
}

TEST(DataPackage, RemoveAllAndCopiesOnlyTouchThePackagesReferences)
{
    auto* one = new CmString("one");
    auto* two = new CmString("two");
    {
        UDataPackage package;
        package.add(one);
        package.add(two);
        package.add(one);
        EXPECT_EQ(package.getCount(), 3);
        // Added twice, the object is held twice: 1 + 2 = 3. The clone shares the items and takes
        // its own two references, making 5; releasing the clone and emptying the package brings it
        // back to 1.
        EXPECT_EQ(one->getRefCount(), 3);
        UDataPackage* copy = package.clone();
        EXPECT_EQ(copy->getCount(), 3);
        EXPECT_EQ(copy->getItem(1, nullptr), two);
        EXPECT_EQ(one->getRefCount(), 5);
        copy->release();
        package.removeAll();
        EXPECT_EQ(package.getCount(), 0);
        EXPECT_EQ(one->getRefCount(), 1);
        EXPECT_EQ(two->getRefCount(), 1);
        package.add(two);
        package.resolvePaths(); // nothing converts yet: the item stays
        EXPECT_EQ(package.getItem(0, nullptr), two);
    }
    // The item added after removeAll was given back when the package was destroyed at the end of
    // the block.
    EXPECT_EQ(two->getRefCount(), 1);
    one->release();
    two->release();
}

} // namespace
