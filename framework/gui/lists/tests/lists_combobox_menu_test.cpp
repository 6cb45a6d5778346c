/*
 * Drives a combo box through its menus and checks what reaches its two values, one for the list
 * and one for the text. The fixture's pick names the item to be chosen, and the opening call
 * returns that item's index while both values take the choice.
 */
#include "framework/gui/lists/tests/menu_test_support.h"

#include "framework/gui/lists/ucombobox.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hears the notices a value sends its target.
class TargetEar : public CmObject
{
public:
    void update(CmObject* sender, int32_t) override
    {
        FTypes::String text;
        if (auto* value = cmCast<UValue>(sender))
            value->toString(text);
        heard.push_back(text.text());
    }
    std::vector<std::string> heard;
};

using ComboMenu = RecordingMenuFixture;

TEST_F(ComboMenu, AMenuListInTagModeWritesTheTagAndTheText)
{
    auto* menu = new UMenu("choices");
    menu->addItem("Low", 10);
    menu->addItem("High", 20);
    // With true the value carries the item's tag, so choosing "High" gives 20 and not its index 1.
    auto* listValue = new UMenuValue(menu, true);
    menu->release();
    auto* textValue = new UStringValue;
    TargetEar listEar, textEar;
    listValue->setTarget(&listEar, 1);
    textValue->setTarget(&textEar, 2);
    auto* box = new UComboBox(FTypes::Rect(0, 0, 120, 20), textValue, listValue, nullptr);
    pick = "High";
    EXPECT_EQ(box->dropDown(), 1);
    EXPECT_EQ(listValue->getValue(), 20) << "the chosen item's tag";
    FTypes::String text;
    textValue->toString(text);
    EXPECT_STREQ(text.text(), "High");
    EXPECT_EQ(listEar.heard.size(), 1u) << "one target notice of the list value";
    EXPECT_FALSE(textEar.heard.empty()) << "the field's target hears the text";
    box->release();
    // The ears live on the stack, so the values let go of them before the test ends.
    listValue->setTarget(nullptr, 0);
    textValue->setTarget(nullptr, 0);
    listValue->release();
    textValue->release();
}

TEST_F(ComboMenu, TheValueMenuChecksTheFieldsText)
{
    auto* listValue = new UIntValue(2, 6);
    auto* textValue = new UStringValue;
    textValue->fromString("3");
    auto* box = new UComboBox(FTypes::Rect(0, 0, 120, 20), textValue, listValue, nullptr);
    pick.assign(1, '5');
    // The menu lists the range 2 to 6 from index 0, so "5" is the fourth item and the call returns
    // 3.
    EXPECT_EQ(box->showValueMenu(), 3);
    EXPECT_EQ(listValue->getValue(), 5);
    FTypes::String text;
    textValue->toString(text);
    EXPECT_STREQ(text.text(), "5");
    box->release();
    listValue->release();
    textValue->release();
}

} // namespace
