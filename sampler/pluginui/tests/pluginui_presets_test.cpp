/*
 * Runs a preset controller over a small in-memory store and a page that logs each request, then
 * checks what became of the store, the page and the controller's values. A typed name followed by
 * a store request, or a choice in the list, makes the controller ask the page to fill or apply an
 * item; the name, the list and the current index then follow the page's answer. The fixture is
 * rebuilt for each test, so category 0 starts with a factory preset holding 7 at index 0 and a
 * user preset holding 3 at index 1.
 */
#include "framework/core/ftypesstring.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/pluginui/cpresetcontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The payload is one integer that neither stream method touches, so presets live only in memory
// here.
class PanelPresetObject : public CPresetObject
{
public:
    explicit PanelPresetObject(int32_t setting)
        : setting(setting)
    {
    }
    const char* getTypeName() const override { return "Panel"; }
    bool restore(IPresetRestoreCallback&) override { return true; }
    void store(IPresetStoreCallback&) const override {}

    int32_t setting;
};

// A page with one setting that stores it into presets and applies them.
class PanelPage : public IPresetTarget
{
public:
    bool handlePreset(int32_t code, CPresetItem* item, int32_t userValue) override
    {
        // Logged before the answer is decided, so a refused request leaves a line too.
        calls.push_back(std::to_string(code) + " " + item->getName() + " " + std::to_string(userValue));
        switch (code) {
        case kStorePreset:
            if (!accept)
                return false;
            // A new object for each store keeps later changes of the page's setting out of the
            // preset.
            item->setObject(new PanelPresetObject(setting));
            return true;
        case kApplyPreset:
            if (!accept)
                return false;
            // An item with no object, or one of another type, leaves the setting alone and still
            // counts as applied.
            if (auto* o = dynamic_cast<PanelPresetObject*>(item->getObject()))
                setting = o->setting;
            return true;
        // Other codes succeed even while accept is false; the flag governs storing and applying
        // only.
        default:
            return true;
        }
    }

    int32_t setting = 0;
    bool accept = true;
    std::vector<std::string> calls;
};

class PresetPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.registerCategory(0, "Envelopes", nullptr);
        store.registerCategory(2, "StepEnvelopes", nullptr);
        // The flags go to items appended afterwards, so they are set before "Factory" and cleared
        // again before "Mine".
        store.setNewItemFlags(CPresetItem::kFactory);
        store.appendItem(0, "Factory", new PanelPresetObject(7));
        store.setNewItemFlags(0);
        store.appendItem(0, "Mine", new PanelPresetObject(3));
        store.appendItem(2, "Steps", new PanelPresetObject(9));
        // Drops the mark left by filling the store, so isModified() in a test tells of the
        // controller's work alone.
        store.setModified(false);
        controller = new CPresetController(&store, 0, &page, 0);
    }
    // The store and the page are members and outlive this call, so the controller is released
    // while both still exist.
    void TearDown() override { controller->decRef(); }

    UStringValue* nameValue() { return static_cast<UStringValue*>(controller->findValue("presetName")); }
    UStringListValue* listValue() { return static_cast<UStringListValue*>(controller->findValue("presetList")); }
    // Reads the list value rather than the store, so a list that was not refilled after a change
    // shows up.
    std::vector<std::string> shownNames()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < listValue()->getCount(); ++i)
            names.push_back(listValue()->getString(i));
        return names;
    }
    void type(const char* name) { nameValue()->setText(name); }

    CPresetStore store;
    PanelPage page;
    CPresetController* controller = nullptr;
};

} // namespace

TEST_F(PresetPanel, OffersItsFourValuesAndListsTheCategory)
{
    ASSERT_NE(nameValue(), nullptr);
    EXPECT_STREQ(nameValue()->getString().text(), "-");
    EXPECT_NE(controller->findValue("addPreset"), nullptr);
    EXPECT_NE(controller->findValue("removePreset"), nullptr);
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "Factory", "Mine" }));
    EXPECT_EQ(controller->getCurrent(), -1);
    EXPECT_EQ(controller->getObject(), controller);
}

TEST_F(PresetPanel, StoringUnderAFactoryPresetsNameChangesNothing)
{
    page.setting = 42;
    type("Factory");
    controller->storePreset();
    // An empty log means the name was turned down before the page was asked for anything.
    EXPECT_TRUE(page.calls.empty());
    EXPECT_EQ(store.getCount(0), 2);
    EXPECT_EQ(static_cast<PanelPresetObject*>(store.getItem(0, 0)->getObject())->setting, 7);
    EXPECT_FALSE(store.isModified());
}

TEST_F(PresetPanel, ATypedNameIsStoredWithUnderscoresForQuotesAndBrackets)
{
    page.setting = 5;
    type("a\"b<c>");
    controller->storePreset();
    const int32_t index = store.findItem(0, "a_b_c_");
    // Three characters are replaced, and the new preset lands behind the two the fixture made,
    // hence index 2.
    ASSERT_EQ(index, 2);
    EXPECT_EQ(controller->getCurrent(), 2);
    EXPECT_STREQ(nameValue()->getString().text(), "a_b_c_");
    EXPECT_EQ(static_cast<PanelPresetObject*>(store.getItem(0, index)->getObject())->setting, 5);
    EXPECT_EQ(shownNames().back(), "a_b_c_");
    EXPECT_EQ(listValue()->getValue(), 2);
}

TEST_F(PresetPanel, ADashOrAnEmptyNameStoresNothing)
{
    // The dash is what the name value shows when nothing is current, so it cannot serve as a
    // preset's name.
    for (const char* name : { "-", "" }) {
        type(name);
        controller->storePreset();
    }
    EXPECT_TRUE(page.calls.empty());
    EXPECT_EQ(store.getCount(0), 2);
}

TEST_F(PresetPanel, AUserPresetIsOverwrittenInPlace)
{
    page.setting = 11;
    type("Mine");
    controller->storePreset();
    EXPECT_EQ(store.getCount(0), 2);
    EXPECT_EQ(store.findItem(0, "Mine"), 1);
    EXPECT_EQ(static_cast<PanelPresetObject*>(store.getItem(0, 1)->getObject())->setting, 11);
    // The count stays at 2, so the modified mark is what tells that the contents changed.
    EXPECT_TRUE(store.isModified());
    EXPECT_EQ(controller->getCurrent(), 1);
}

TEST_F(PresetPanel, APageThatRefusesToStoreLeavesNoNewPresetBehind)
{
    page.accept = false;
    type("New");
    controller->storePreset();
    // The page is handed an item before it can refuse, so neither the store nor the list may keep
    // that item.
    EXPECT_EQ(store.findItem(0, "New"), -1);
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "Factory", "Mine" }));
    EXPECT_EQ(controller->getCurrent(), -1);
}

TEST_F(PresetPanel, ChoosingFromTheListAppliesAndARefusalKeepsThePreviousChoice)
{
    listValue()->setValueNotify(1);
    EXPECT_EQ(page.setting, 3);
    EXPECT_EQ(controller->getCurrent(), 1);
    EXPECT_STREQ(nameValue()->getString().text(), "Mine");
    page.accept = false;
    listValue()->setValueNotify(0);
    EXPECT_EQ(page.setting, 3);
    // The list was set to 0; the refusal puts it back to 1, in step with the preset still current.
    EXPECT_EQ(listValue()->getValue(), 1);
}

TEST_F(PresetPanel, RemovingNeedsACurrentUserPreset)
{
    EXPECT_FALSE(controller->removeCurrentPreset());
    ASSERT_TRUE(controller->loadPreset(0));
    EXPECT_FALSE(controller->removeCurrentPreset()) << "a factory preset stays";
    ASSERT_TRUE(controller->loadPreset(1));
    // Drops the lines of the two loads, so the comparison below sees the removal request alone.
    page.calls.clear();
    static_cast<UValue*>(controller->findValue("removePreset"))->setValueNotify(1);
    EXPECT_EQ(page.calls, (std::vector<std::string> { "2 Mine 0" }));
    EXPECT_EQ(store.findItem(0, "Mine"), -1);
    EXPECT_EQ(controller->getCurrent(), -1);
    EXPECT_STREQ(nameValue()->getString().text(), "-");
}

TEST_F(PresetPanel, TheAddButtonStoresButLeavingTheNameFieldDoesNot)
{
    page.setting = 2;
    nameValue()->fromString("Typed");
    EXPECT_EQ(store.findItem(0, "Typed"), -1) << "a name change without Return stores nothing";
    static_cast<UValue*>(controller->findValue("addPreset"))->setValueNotify(1);
    EXPECT_EQ(store.findItem(0, "Typed"), 2);
}

TEST_F(PresetPanel, SwitchingTheCategoryClearsTheCurrentPresetAndRefillsTheList)
{
    ASSERT_TRUE(controller->loadPreset(1));
    controller->setCategory(2);
    // Index 1 has no meaning in category 2, which holds one preset, so the current index cannot
    // carry over.
    EXPECT_EQ(controller->getCurrent(), -1);
    EXPECT_STREQ(nameValue()->getString().text(), "-");
    EXPECT_EQ(shownNames(), (std::vector<std::string> { "Steps" }));
    EXPECT_EQ(controller->getList()->getCategory(), 2);
}
