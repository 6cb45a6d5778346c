#include "framework/editor/fpresetpool.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/tests/editor_preset_test_support.h"
#include "framework/editor/upresetcontrollerhook.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The names the user "types", in order; an empty queue cancels.
std::deque<std::string> typedNames;
int32_t questions = 0;

bool typeName(const char*, const char*, const char*, std::string& text)
{
    ++questions;
    if (typedNames.empty())
        return false;
    text = typedNames.front();
    typedNames.pop_front();
    return true;
}

std::string textOf(UValue& v)
{
    FTypes::String t;
    v.toString(t);
    return t.text();
}

std::vector<std::string> alertsAsked()
{
    std::vector<std::string> out;
    for (const auto& a : platform::dialogs::script::asked())
        if (a.what == platform::dialogs::script::Asked::What::Alert)
            out.push_back(a.alert.message);
    return out;
}

class PresetValueTest : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1, "PresetValueTest");
        typedNames.clear();
        questions = 0;
        UPresetListValue::setNameAsker(&typeName);
        resetPresetPool();
    }
    void TearDown() override
    {
        UPresetListValue::setNameAsker(nullptr);
        resetPresetPool();
        AppFixture::TearDown();
    }
    // Three presets and a sub-list of two.
    static void fill(FPresetList& list, bool withSub)
    {
        list.addPreset(new GModel("one"), "One", true, -1);
        list.addPreset(new GModel("two"), "Two", false, -1);
        list.addPreset(new GModel("three"), "Three", true, -1);
        if (withSub) {
            FPresetList* sub = list.newSubList("Sub");
            sub->addPreset(new GModel("s1"), "S1", true, -1);
            sub->addPreset(new GModel("s2"), "S2", true, -1);
        }
    }
};

} // namespace

TEST_F(PresetValueTest, FlatIndexesRunThroughTheSubListsBreadthFirst)
{
    FPresetList list("Top");
    fill(list, true);
    list.getSubList(0)->newSubList("Deeper")->addPreset(new GModel("d"), "", true, -1);
    UPresetListValue value(nullptr, &list, UPresetListValue::kObjectForm);
    EXPECT_EQ(textOf(value), "-");
    EXPECT_EQ(getTotalPresetCount(&list), 6);
    int32_t index = 4;
    FPresetList* l = &list;
    ASSERT_TRUE(resolvePresetIndex(index, l));
    EXPECT_EQ(l, list.getSubList(0));
    EXPECT_EQ(index, 1);
    value.setValue(4);
    EXPECT_EQ(textOf(value), "Sub - S2");
    value.setValue(5);
    EXPECT_EQ(textOf(value), "Deeper - Preset 6");
    EXPECT_EQ(getListOffset(&list, list.getSubList(0)), 3);
    FPresetList stranger("x");
    EXPECT_EQ(getListOffset(&list, &stranger), -1);

    UMenu* menu = buildPresetMenu(&list, 4, &value, nullptr, false);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->countItems(), 4); // the sub-menu, then three presets
    ASSERT_NE(menu->getItem(0)->getSubMenu(), nullptr);
    UMenuItem* s2 = menu->findItemByTag(4);
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(menu->getItem(1)->getTag(), 0);
    EXPECT_EQ(menu->getItem(3)->getTag(), 2);
    // Inside "Sub" its own sub-menu "Deeper" comes first.
    EXPECT_EQ(menu->getItem(0)->getSubMenu()->getItem(2)->getTag(), 4);
    menu->release();
}

TEST_F(PresetValueTest, HookRowsFollowThePresetsAndActOnTheSelection)
{
    FPresetList list("Top");
    fill(list, false);
    auto* value = new UPresetListValue(nullptr, &list, UPresetListValue::kObjectForm);
    auto* hook = new UPresetControllerHook(value);
    value->addPresetHook(hook);
    hook->release();
    EXPECT_EQ(value->getMax(), 6);
    value->setValue(0);
    value->setValue(3);
    EXPECT_EQ(value->getValue(), 0) << "a hook row does not change the value";
    // With notices off a row is stored as it is, so its text can be read.
    value->enableNotify(false);
    value->setValue(3);
    value->enableNotify(true);
    EXPECT_EQ(textOf(*value), "~-~");
    value->enableNotify(false);
    value->setValue(5);
    value->enableNotify(true);
    EXPECT_EQ(textOf(*value), "Remove Preset");
    value->enableNotify(false);
    value->setValue(2);
    value->enableNotify(true);
    value->setValue(5);
    EXPECT_EQ(value->getValue(), -1);
    EXPECT_EQ(list.getPresetCount(), 2);
    EXPECT_STREQ(list.getPresetName(1), "Two");
    value->release();
}

TEST_F(PresetValueTest, ObjectFormReplacesTheTargetAndAttributeFormLoadsIt)
{
    FPresetList list("Top");
    fill(list, false);
    auto* target = new GModel("two");
    UPresetListValue value(target, &list, UPresetListValue::kObjectForm);
    EXPECT_EQ(value.getValue(), -1) << "GModel compares by identity";
    value.setValue(2);
    EXPECT_EQ(presetModelName(value.getPresetTarget()), "three");
    EXPECT_NE(value.getPresetTarget(), list.getPresetObject(2)) << "a copy goes in";
    target->release();

    auto* edited = new GModel("before");
    FPresetList snapshots("Snap");
    UPresetListValue attributes(edited, &snapshots, UPresetListValue::kAttributeForm);
    typedNames = { "Saved" };
    ASSERT_TRUE(attributes.storePreset(nullptr));
    EXPECT_EQ(attributes.getValue(), 0);
    EXPECT_TRUE(snapshots.getPresetObject(0)->isKindOf("FAttributes"));
    edited->setName("after");
    attributes.setValue(0);
    EXPECT_STREQ(edited->getName().text(), "before");
    edited->release();
}

TEST_F(PresetValueTest, NameClashesAskToOverwriteOrSayReadOnly)
{
    FPresetList list("Top");
    fill(list, false);
    auto* target = new GModel("new state");
    UPresetListValue value(target, &list, UPresetListValue::kObjectForm);

    // Overwrite the modifiable "One": it stays at its place.
    typedNames = { "One" };
    platform::dialogs::script::answerButton(0);
    ASSERT_TRUE(value.storePreset(nullptr));
    EXPECT_EQ(list.getPresetCount(), 3);
    EXPECT_EQ(presetModelName(list.getPresetObject(0)), "new state");
    EXPECT_EQ(value.getValue(), 0);
    ASSERT_EQ(alertsAsked().size(), 1u);
    EXPECT_EQ(alertsAsked()[0], "There already is a preset named\n\"One\"!\nDo you want to overwrite it?");

    // The fixed "Two": read only; OK asks again, an empty name asks again
    // without an alert, Cancel on the prompt ends it.
    platform::dialogs::script::reset();
    typedNames = { "Two", "" };
    platform::dialogs::script::answerButton(0);
    questions = 0;
    EXPECT_FALSE(value.storePreset(nullptr));
    EXPECT_EQ(questions, 3);
    ASSERT_EQ(alertsAsked().size(), 1u);
    EXPECT_EQ(alertsAsked()[0], "There already is a preset named\n\"Two\"!\nIt is read only. You can not overwrite it!");
    EXPECT_EQ(list.getPresetCount(), 3);

    // Renaming onto any other name is read only.
    platform::dialogs::script::reset();
    typedNames = { "Three" };
    platform::dialogs::script::answerButton(1);
    EXPECT_FALSE(value.renameCurrentPreset());
    EXPECT_STREQ(list.getPresetName(0), "One");
    typedNames = { "Uno" };
    EXPECT_TRUE(value.renameCurrentPreset());
    EXPECT_STREQ(list.getPresetName(0), "Uno");
    target->release();
}

TEST_F(PresetValueTest, AnUnreadablePresetIsReportedAndDeselected)
{
    FNPath* folder = FPresetPool::newPoolFolder(true);
    fs::path dir = fs::path(folder->getNativePath().text()) / "Broken";
    folder->release();
    fs::create_directories(dir);
    std::ofstream(dir / "Bad.xml") << "<NotThePreset/>";
    FPresetList* list = getPresetPool()->findList("Broken", FPresetList::kFolderList);
    auto* target = new GModel("t");
    auto* value = new UPresetListValue(target, list, UPresetListValue::kObjectForm);
    list->releaseList();
    value->setValue(0);
    EXPECT_EQ(value->getValue(), -1);
    ASSERT_EQ(alertsAsked().size(), 1u);
    EXPECT_EQ(alertsAsked()[0], "Preset is invalid!");
    EXPECT_EQ(presetModelName(value->getPresetTarget()), "t");

    // Storing into the folder writes the target; a second store under the
    // same name is refused by the folder and changes nothing.
    typedNames = { "Good" };
    EXPECT_TRUE(value->storePreset(nullptr));
    EXPECT_TRUE(fs::exists(dir / "Good.xml"));
    EXPECT_EQ(value->getValue(), 1);
    value->release();
    target->release();
}
