/*
 * Drives the editor's pop-up and value menus: a test writes to a named editor value and a prepared
 * answer stands in for the user's choice. The answer is set before the write, because the menu or
 * dialog opens and is answered inside that call. Afterwards the tests read the recorded titles,
 * the check mark and the sampler's own state. The output menu is built directly instead, for given
 * output counts, and compared by title and tag.
 */
#include "controllers_test_support.h"

#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenuvalue.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

namespace controllerstest {

namespace {

using EditorMenus = EditorFixture;

} // namespace

TEST_F(EditorMenus, TheProgramListNumbersSlotsAndNamesThePlayingChannel)
{
    sampler->setPatchName(sampler->getProgramSlot(0), "Piano");
    sampler->setPatchName(sampler->getProgramSlot(11), "Harp");
    sampler->setPatchName(sampler->getProgramSlot(20), "Flute");
    bind(0, 0);
    editor()->popupAnswer = 11;
    editor()->getEditorValues().setValueNotifyOf("programList", 1);
    ASSERT_EQ(editor()->popupTitles.size(), 128u);
    // Slot and channel are both written from 1, the slot in two digits: slot 0 played by channel 0
    // reads "01. ... [1]", slot 11 played by channel 11 reads "12. ... [12]".
    EXPECT_EQ(editor()->popupTitles[0], "01. Piano [1]");
    EXPECT_EQ(editor()->popupTitles[11], "12. Harp [12]") << "channel 12 plays slot 12";
    EXPECT_EQ(editor()->popupTitles[20], "21. Flute") << "no channel plays it";
    // This is the mark the menu opened with. The answer has moved the focus to slot 11 by now, but
    // the recorded check stays at slot 0.
    EXPECT_EQ(editor()->popupCheck, 0) << "the current program is marked";
    EXPECT_EQ(sampler->getFocusPatch(), sampler->getProgramSlot(11)) << "the chosen program becomes current";
    // Writing 1 is a request to open the list and is not kept; the choice itself lives in the
    // focus patch.
    EXPECT_EQ(editor()->getEditorValues().getValueOf("programList"), 0);
}

TEST_F(EditorMenus, TheSampleListShowsFoldersFirstAndPicksTheChosenZone)
{
    bind(0, 0);
    VstSample* first = addZone(1000);
    VstSamplerPatch* folder = program->newFolder();
    ASSERT_NE(folder, nullptr);
    folder->setName("Layer");
    VstSample* inner = addZone(1000, 0, 127, folder);
    sampler->changeCurrentSample(first);
    // The answer counts zones in walk order, not rows: inner is 0 and first is 1, although first
    // was added earlier and row 0 is the folder's title.
    editor()->popupAnswer = 0; // the folder's zone comes first in the walk
    editor()->getEditorValues().setValueNotifyOf("sampleList", 1);
    // Two zones and one folder give two titles, since the folder's zone is not listed beside the
    // folder.
    ASSERT_EQ(editor()->popupTitles.size(), 2u);
    EXPECT_EQ(editor()->popupTitles[0], "Layer");
    EXPECT_EQ(editor()->popupTitles[1].substr(0, 3), "1. ");
    // The zone that was current when the list opened is second in the walk, hence 1.
    EXPECT_EQ(editor()->popupCheck, 1);
    EXPECT_EQ(sampler->getCurrentSample(), inner);
}

TEST_F(EditorMenus, ACategoryChoiceSetsTheProgramsCategoryAndRefillsTheSubCategories)
{
    auto* categories = static_cast<UMenuValue*>(editor()->findEditorValue("progCategory"));
    ASSERT_NE(categories, nullptr);
    UMenu* menu = categories->getMenuObject();
    ASSERT_GT(menu->countItems(), 3);
    EXPECT_STREQ(menu->getItem(0)->getTitle(), VsPatchCategory::getCategoryName({ 0, 0 }, false));
    EXPECT_STREQ(menu->getItem(2)->getTitle(), "~-~") << "a separator before the third category";

    // The value is the category number, not the menu row: the separator in row 2 has already moved
    // category 2 to row 3.
    editor()->getEditorValues().setValueNotifyOf("progCategory", 3);
    VstSamplerPatch* focus = sampler->getFocusPatch();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->category, 3);
    EXPECT_EQ(focus->subCategory, 0);
    auto* subs = static_cast<UMenuValue*>(editor()->findEditorValue("progSubCategory"));
    // The second menu must now hold the names of category 3, or the next choice would be made from
    // the wrong list.
    EXPECT_STREQ(subs->getMenuObject()->getItem(0)->getTitle(), VsPatchCategory::getName({ 3, 0 }, false));
    editor()->getEditorValues().setValueNotifyOf("progSubCategory", 1);
    EXPECT_EQ(focus->subCategory, 1);
}

TEST_F(EditorMenus, RamSaveLearningUnloadsWhatDidNotPlayAndCommandReloads)
{
    namespace script = platform::dialogs::script;
    script::reset();
    bind(0, 0);
    VstSample* zone = addZone(1000);
    UValueContainer& values = editor()->getEditorValues();
    values.setValueNotifyOf("Learn", 1);
    EXPECT_EQ(values.getValueOf("Learning"), 0);
    EXPECT_TRUE(script::asked().empty()) << "starting asks nothing";
    // The button is queued before the value changes, because the question is asked and answered
    // within the next call.
    script::answerButton(0); // "Apply"
    values.setValueNotifyOf("Learn", 0);
    EXPECT_EQ(values.getValueOf("Learning"), 1);
    // The list of questions grows until the script is reset, so one entry here and two further
    // down mean one question for each of the two steps.
    ASSERT_EQ(script::asked().size(), 1u);
    EXPECT_EQ(script::asked()[0].alert.buttons.at(0), "Apply");
    EXPECT_FALSE(zone->isLoaded()) << "the zone did not play";

    gController->setKeyModifiers(UKeyCode::kCommand);
    script::answerButton(0); // "Reload"
    values.setValueNotifyOf("Learn", 1);
    // With the command key held, the same value reloads the zones instead of starting another run,
    // so it falls back to 0.
    EXPECT_EQ(values.getValueOf("Learn"), 0);
    ASSERT_EQ(script::asked().size(), 2u);
    EXPECT_TRUE(zone->isLoaded());
    // The script's state outlives the test body; clearing it keeps queued answers and recorded
    // questions out of the next test.
    script::reset();
}

} // namespace controllerstest

namespace controllerstest {

TEST_F(EditorMenus, TheOutputMenuListsStereoMonoAndSurroundOutputs)
{
    struct Case
    {
        int32_t mono, stereo, surround, kind;
        std::vector<std::pair<std::string, int32_t>> items; // top level: title, tag (-100 for a sub-menu)
    };
    // Output tags are channel numbers, and stereo pairs come before monos. With one pair and two
    // monos the pair has tag 0 and the monos 2 and 3. Kind 1 adds 10 to them, so two pairs get 10
    // and 12, with "Program" at 9. Kind 0 puts the effect routes first, with negative odd tags
    // from -1 to -9.
    const std::vector<Case> cases = {
        { 0, 2, 0, 1, { { "Program", 9 }, { "~-~", 0 }, { "Stereo 1", 10 }, { "Stereo 2", 12 } } },
        { 2, 1, 0, 2, { { "Stereo 1", 0 }, { "~-~", 0 }, { "Mono 1", 2 }, { "Mono 2", 3 } } },
        { 0, 1, 1, 0,
          { { "Ins.1 FX", -1 }, { "Ins.2 FX", -3 }, { "Ins.3 FX", -5 }, { "Ins.4 FX", -7 }, { "~-~", 0 },
            { "Prog. FX", -9 }, { "~-~", 0 }, { "Stereo 1", 0 }, { "~-~", 0 }, { "5.1", -100 } } },
    };
    for (const Case& c : cases) {
        sampler->setOutputCounts(c.mono, c.stereo, c.surround);
        UMenu menu;
        editor()->buildOutputMenu(&menu, c.kind, c.kind == 1 ? 10 : 0);
        // A wrong count ends the test here, before the loop asks the menu for items it may not
        // have.
        ASSERT_EQ(menu.countItems(), int32_t(c.items.size())) << c.kind;
        for (size_t i = 0; i < c.items.size(); ++i) {
            UMenuItem* item = menu.getItem(int32_t(i));
            EXPECT_EQ(item->getTitle(), c.items[i].first) << c.kind << " " << i;
            // A sub-menu is checked for being there and a separator for its title; the 0 beside
            // "~-~" in the table is a filler that is not compared.
            if (c.items[i].second == -100) {
                ASSERT_NE(item->getSubMenu(), nullptr);
            } else if (c.items[i].first != "~-~") {
                EXPECT_EQ(item->getTag(), c.items[i].second) << c.items[i].first;
            }
        }
    }
    // One 5.1 group after one stereo output: channels 2..7.
    UMenu menu;
    sampler->setOutputCounts(0, 1, 1);
    editor()->buildOutputMenu(&menu, 2, 0);
    UMenu* surround = menu.getItem(menu.countItems() - 1)->getSubMenu();
    ASSERT_NE(surround, nullptr);
    ASSERT_EQ(surround->countItems(), 4);
    const char* titles[] = { "5.1", "5.1 C", "5.1 LFE", "5.1 LsRs" };
    // The group starts at channel 2 with its front pair, so the centre is 2 + 2 = 4, the LFE 5,
    // and the rear pair starts at 6. The whole group shares tag 2 with its first channel.
    const int32_t tags[] = { 2, 4, 5, 6 };
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(surround->getItem(i)->getTitle(), titles[i]);
        EXPECT_EQ(surround->getItem(i)->getTag(), tags[i]);
    }
}

} // namespace controllerstest
