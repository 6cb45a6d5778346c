#include "framework/core/fhostclasses.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/umenuvalue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const UValue& value)
{
    FTypes::String s;
    value.toString(s);
    return s.text();
}

TEST(MenuValue, ANewValueHasAnEmptyMenu)
{
    auto* value = new UMenuValue;
    EXPECT_EQ(value->getMin(), 0);
    EXPECT_EQ(value->getMax(), -1);
    EXPECT_EQ(text(*value), " - ");
    ASSERT_NE(value->getMenuObject(), nullptr);
    EXPECT_TRUE(value->getMenuObject()->getFlags() & UMenuItem::kNoMnemonics);
    void* obj = nullptr;
    ASSERT_EQ(value->queryInterface(IOptionMenu::iid, &obj), kResultOk);
    auto* face = static_cast<IOptionMenu*>(obj);
    EXPECT_FALSE(face->isTagMode());
    EXPECT_EQ(face->getMenu(), static_cast<IMenu*>(value->getMenuObject()));
    face->release();
    value->release();
}

TEST(MenuValue, TagModeSpansTheLeavesTags)
{
    auto* menu = new UMenu;
    menu->addItem("Five", 5);
    menu->addItem("Seven", 7);
    menu->appendMenuItem(new UMenu("Empty"));
    menu->addItem("Nine", 9);
    auto* value = new UMenuValue(menu, true);
    EXPECT_EQ(menu->getRefCount(), 2);
    EXPECT_EQ(value->getMin(), 5);
    EXPECT_EQ(value->getMax(), 9);
    value->setValue(7);
    EXPECT_EQ(text(*value), "Seven");
    value->increment();
    EXPECT_EQ(value->getValue(), 9);
    value->increment();
    EXPECT_EQ(value->getValue(), 9);
    value->setValue(6);
    EXPECT_EQ(value->getValue(), 6) << "tag mode does not clamp";
    EXPECT_EQ(text(*value), " - ");
    value->increment();
    value->decrement();
    EXPECT_EQ(value->getValue(), 6) << "no item carries the tag";

    value->setTagMode(false);
    EXPECT_EQ(value->getMax(), 9) << "the old range stays until updateRange";
    value->updateRange();
    EXPECT_EQ(value->getMin(), 0);
    EXPECT_EQ(value->getMax(), 2);
    menu->release();
    value->release();
}

TEST(MenuValue, IndexModeStepsOverSeparators)
{
    auto* menu = new UMenu;
    menu->addItem("A");
    menu->addItem(UMenuItem::kSeparatorTitle);
    menu->addItem("B");
    auto* value = new UMenuValue(menu, false);
    menu->release();
    EXPECT_EQ(value->getMax(), 2);
    value->increment();
    EXPECT_EQ(value->getValue(), 2);
    EXPECT_EQ(text(*value), "B");
    value->increment();
    EXPECT_EQ(value->getValue(), 2);
    value->decrement();
    EXPECT_EQ(value->getValue(), 0);
    value->setValue(1);
    EXPECT_EQ(text(*value), " - ") << "a separator shows no title";

    UMenuValue* copy = value->clone();
    EXPECT_EQ(copy->getMenuObject(), value->getMenuObject());
    copy->release();
    value->release();
}

TEST(MenuValue, VsMenuValueFollowsItsMenusChanges)
{
    auto* menu = new UMenu;
    menu->addItem("A");
    auto* value = new VsMenuValue(menu);
    EXPECT_EQ(value->getMax(), 0);
    menu->addItem("B");
    menu->addItem("C");
    CmObject other;
    value->update(&other, kChanged);
    EXPECT_EQ(value->getMax(), 0) << "a notice from another object";
    menu->changed();
    EXPECT_EQ(value->getMax(), 2);
    value->release();
    menu->release();
}

TEST(MenuHostClasses, IdsMakeItemsMenusAndValues)
{
    runStartupRegistrations();
    FUnknown* item = FHostClasses::createInstance(IMenuItem::iid);
    ASSERT_NE(item, nullptr);
    auto* made = cmCast<UCommandMenuItem>(item);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isEnabled());
    EXPECT_EQ(made->getTag(), 0);
    item->release();
    FUnknown* menu = FHostClasses::createInstance(IMenu::iid);
    ASSERT_NE(cmCast<UMenu>(menu), nullptr);
    menu->release();
    EXPECT_EQ(FHostClasses::createInstance(IMenuBar::iid), nullptr) << "no menu bar without a shell";
    FUnknown* value = FHostClasses::createInstance(UMenuValue::kClassId);
    auto* menuValue = cmCast<UMenuValue>(value);
    ASSERT_NE(menuValue, nullptr);
    EXPECT_FALSE(menuValue->isTagMode());
    value->release();
}

} // namespace
