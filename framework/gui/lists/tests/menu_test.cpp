#include "framework/gui/lists/umenu.h"

#include <gtest/gtest.h>

namespace {

// Shows whether an item is still alive through an extra reference.
UMenuItem* watched(UMenuItem* item)
{
    item->incRef();
    return item;
}

TEST(Menu, AddItemAppendsItemsWithTheirSecondText)
{
    CmObject target;
    UMenu menu;
    EXPECT_STREQ(menu.getTitle(), "");
    EXPECT_EQ(menu.getTag(), 0);
    EXPECT_EQ(menu.getTarget(), nullptr);
    EXPECT_EQ(menu.countItems(), 0);

    UMenuItem* first = menu.addItem("Reverb", 0, &target);
    UMenuItem* second = menu.addItem("Delay", 1, &target, nullptr, UMenuItem::kChecked);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    second->setName("0123456789ABCDEF0123456789ABCDEF");
    ASSERT_EQ(menu.countItems(), 2);
    EXPECT_EQ(menu.getItem(0), first);
    EXPECT_EQ(menu.getItem(1), second);
    EXPECT_EQ(menu.getItem(2), nullptr);
    EXPECT_EQ(menu.getItem(-1), nullptr);
    EXPECT_STREQ(second->getTitle(), "Delay");
    EXPECT_EQ(second->getTag(), 1);
    EXPECT_EQ(second->getTarget(), &target);
    EXPECT_STREQ(second->getName(), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_STREQ(first->getName(), "") << "the second text is empty until set";
    EXPECT_TRUE(second->isEnabled()) << "every item starts enabled";
    EXPECT_TRUE(second->getFlags() & UMenuItem::kChecked);
    EXPECT_EQ(second->getParent(), &menu);
    EXPECT_EQ(first->getSubMenu(), nullptr);
    EXPECT_EQ(target.getRefCount(), 1) << "targets are not counted";

    EXPECT_EQ(menu.addItem(nullptr, 5, nullptr), nullptr);
    EXPECT_EQ(menu.countItems(), 2);
    EXPECT_NE(menu.addItem("", 5, nullptr), nullptr) << "an empty title is a title";
}

TEST(Menu, MenuOwnsItsItemsAndSubmenus)
{
    auto* menu = new UMenu("Effects", 3, nullptr);
    EXPECT_STREQ(menu->getTitle(), "Effects");
    EXPECT_EQ(menu->getTag(), 3);
    EXPECT_EQ(menu->getSubMenu(), menu);
    UMenuItem* item = watched(menu->addItem("Chorus", 0, nullptr));
    EXPECT_EQ(item->getRefCount(), 2);

    auto* sub = static_cast<UMenu*>(watched(new UMenu("Old title")));
    sub->addItem("Inner", 9, nullptr);
    UMenuItem* entry = menu->addItem("More", 4, nullptr, sub);
    EXPECT_EQ(entry, sub) << "the submenu is the entry";
    EXPECT_STREQ(sub->getTitle(), "More");
    EXPECT_EQ(sub->getTag(), 4);
    EXPECT_EQ(sub->getParent(), menu);
    EXPECT_EQ(menu->getItem(1)->getSubMenu(), sub);
    EXPECT_EQ(menu->addItem("Self", 0, nullptr, menu), nullptr) << "a menu cannot hold itself";
    EXPECT_EQ(menu->countItems(), 2);

    UMenu* copy = menu->clone();
    ASSERT_EQ(copy->countItems(), 2);
    EXPECT_NE(copy->getItem(0), item);
    EXPECT_STREQ(copy->getItem(0)->getTitle(), "Chorus");
    UMenu* copiedSub = copy->getItem(1)->getSubMenu();
    ASSERT_NE(copiedSub, nullptr);
    EXPECT_NE(copiedSub, sub);
    EXPECT_EQ(copiedSub->countItems(), 1);
    EXPECT_EQ(copiedSub->getParent(), copy);
    copy->release();

    menu->release();
    EXPECT_EQ(item->getRefCount(), 1) << "destroying the menu released its items";
    EXPECT_EQ(item->getParent(), nullptr);
    EXPECT_EQ(sub->getRefCount(), 1);
    EXPECT_EQ(sub->countItems(), 1);
    item->release();
    sub->release();
}

TEST(Menu, AnswersItsFaces)
{
    auto* menu = new UMenu;
    for (const FUID* id : { &IMenu::iid, &IMenu2::iid }) {
        void* face = nullptr;
        ASSERT_EQ(menu->queryInterface(*id, &face), kResultOk);
        EXPECT_EQ(menu->getRefCount(), 2);
        auto* unknown = static_cast<FUnknown*>(face);
        EXPECT_EQ(cmCast<UMenu>(unknown), menu);
        unknown->release();
    }
    EXPECT_STREQ(menu->getClassName(), "UMenu");
    EXPECT_TRUE(menu->isKindOf("UMenuItem"));
    EXPECT_EQ(menu->getRefCount(), 1);
    menu->release();
}

} // namespace
