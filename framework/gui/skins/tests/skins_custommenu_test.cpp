/*
 * Checks the menu, the layout choice and the customise dialog through which custom view settings
 * are changed. Settings come loose from make(), inside a built view from showMain(), or through a
 * family of layouts, and are driven by menu tags, picked entries, dialog values and messages.
 * Results are read back as item order, hidden flags, selected variant and view widths, and as
 * stored state in the defaults pool. Modal dialogs and popped up menus are run by functions the
 * tests install, so those calls finish without a user. Defaults, presets and the wizard are shared
 * state and are reset around a test.
 */
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/editor/fpresetpool.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/description/ucustomview.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuwindow.h"
#include "framework/gui/skins/ucustomsettingsdlg.h"
#include "framework/gui/skins/ucustomviewext.h"
#include "framework/gui/skins/ucustomviewlayouts.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/xml/fattributes.h"

#include <string>
#include <vector>

namespace {

// Our own skin: a plain row with a fixed first item and two variants, one
// whose items are all fixed, a layout family "Desk" of three extended
// layouts, and the customise dialog.
const char kMenuSkin[] = R"(<skin>
<resources>
 <customsettings name="Row" title="Row">
  <customitem name="rowFixed" title="Fixed" style="fixed"/>
  <customitem name="rowA" title="A"/>
  <customitem name="rowB" title="B" style="hidden"/>
  <customitem name="rowC" title="C" condition="never"/>
  <customitem name="rowWide" title="Wide" style="variant"/>
  <customitem name="rowTall" title="Tall" style="variant"/>
 </customsettings>
 <customsettings name="Frozen">
  <customitem name="rowFixed" style="fixed"/>
  <customitem name="rowA" style="fixed"/>
 </customsettings>
 <customsettings name="DeskSmall" title="Small" style="extended">
  <customitem name="rowA" title="A"/>
 </customsettings>
 <customsettings name="DeskLarge" title="Large" style="extended default">
  <customitem name="rowA" title="A"/>
  <customitem name="rowB" title="B" style="hidden"/>
 </customsettings>
 <customsettings name="DeskHuge" title="Huge" style="extended nomenu">
  <customitem name="rowB" title="B"/>
 </customsettings>
</resources>
<template name="rowFixed" size="0,0,5,10"/>
<template name="rowA" size="0,0,10,10"/>
<template name="rowB" size="0,0,20,10"/>
<template name="rowC" size="0,0,30,10"/>
<template name="rowWide" size="0,0,90,10"/>
<template name="rowTall" size="0,0,10,90"/>
<template name="main" size="0,0,200,100"><customview name="Row" size="0,0,10,10"/></template>
<template name="CustomViewSetup" size="0,0,300,200">
 <view name="visibleItems" size="0,0,100,150"/>
 <view name="hiddenItems" size="150,0,250,150"/>
 <button name="showItems" size="110,0,140,20"/>
</template>
</skin>)";

// A copy of what a menu entry shows, so that a whole menu can be compared with one expected list.
// The defaulted operator compares every field, and the copied title stays valid after the menu is
// released.
struct Entry
{
    std::string title;
    int32_t tag;
    bool enabled;
    bool checked;
    bool operator==(const Entry&) const = default;
};

// googletest finds this function through the argument's type and uses it to print an entry when a
// comparison fails; without it the output would be raw bytes.
void PrintTo(const Entry& e, std::ostream* out)
{
    *out << "{" << e.title << " " << e.tag << (e.enabled ? " on" : " off") << (e.checked ? " checked}" : "}");
}

std::vector<Entry> entriesOf(UMenu* menu)
{
    std::vector<Entry> entries;
    for (int32_t i = 0; i < menu->countItems(); i++) {
        UMenuItem* item = menu->getItem(i);
        bool separator = item->isSeparator();
        // Separators are recorded as disabled whatever isEnabled() says, so the expected lists can
        // use one fixed form for them: title ~-~, tag 0, both flags false.
        entries.push_back({ item->getTitle(), item->getTag(), !separator && item->isEnabled(), item->isChecked() });
    }
    return entries;
}

// Lists the names in their current order. Variants are not among the counted items, so for Row the
// result has four names and leaves out rowWide and rowTall.
std::vector<std::string> orderOf(UCustomViewSettings* settings)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < settings->countItems(); i++)
        names.push_back(settings->getItem(i)->getName());
    return names;
}

// Returns the position of a layout, or -1 if the name is unknown. The layout menu uses the same
// position as the entry's tag, which is how tests find an entry from a name.
int32_t indexOf(UCustomViewLayouts* layouts, const char* name)
{
    for (int32_t i = 0; i < layouts->countLayouts(); i++)
        if (std::string(layouts->getLayout(i)->getName()) == name)
            return i;
    return -1;
}

class CustomMenuTest : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1, "CustomMenuTest");
        // Presets are kept in a pool outside the settings, so lists filled by one test would show
        // up in the menus of the next.
        resetPresetPool();
        UIWizard::destroyInstance();
        UIWizard::getInstance()->loadDescriptionText(kMenuSkin);
        for (const char* group : kGroups)
            gDefaultPool->removeDefaults(group, 0);
    }
    void TearDown() override
    {
        if (main) {
            window->removeView(main);
            main->release();
        }
        for (const char* group : kGroups)
            gDefaultPool->removeDefaults(group, 0);
        UIWizard::destroyInstance();
        resetPresetPool();
        AppFixture::TearDown();
    }
    // The settings returned here belong to no view, and the caller has to release them.
    UCustomViewSettings* make(const char* name)
    {
        return UCustomViewSettings::createFromDescription(UIWizard::getCurrentDescription(), name);
    }
    // Expects the custom view to be the first subview of main, as the skin declares it. The
    // settings of the returned view are borrowed. Before calling this again, a test must remove
    // and release main, since the pointer is overwritten.
    UCustomView* showMain(IController* controller = nullptr)
    {
        main = UIWizard::getInstance()->createView("main", controller, nullptr);
        window->addView(main);
        return dynamic_cast<UCustomView*>(main->getSubviews()->front());
    }

    // Besides the names of the single settings this holds Desk, the family name under which the
    // chosen layout is stored.
    static constexpr const char* kGroups[] = { "Row", "Frozen", "Desk", "DeskSmall", "DeskLarge", "DeskHuge" };
    UView* main = nullptr;
};

TEST_F(CustomMenuTest, TheMenuListsTheItemsByPositionThenShowAllDefaultVariantsAndSetup)
{
    UCustomViewSettings* settings = make("Row");
    ASSERT_NE(settings, nullptr);
    UMenu* menu = settings->buildMenu();
    // The fixed item has no entry but counts for the tags; "C" cannot show.
    EXPECT_EQ(entriesOf(menu), (std::vector<Entry> { { "A", 2, true, true },
                                                     { "B", 3, true, false },
                                                     { "C", 4, false, true },
                                                     { "~-~", 0, false, false },
                                                     { "Show All", 1001, true, false },
                                                     { "Default", 2001, true, false },
                                                     { "~-~", 0, false, false },
                                                     { "Wide", 1002, true, false },
                                                     { "Tall", 1003, true, false },
                                                     { "~-~", 0, false, false },
                                                     { "Setup...", 2023, true, false } }));
    menu->release();

    // 1003 - 1002 gives variant index 1. While a variant is selected the plain items read as
    // unchecked, although their hidden flags are kept.
    settings->handleMenuTag(1003);
    EXPECT_EQ(settings->getCurrentVariant(), 1);
    menu = settings->buildMenu();
    EXPECT_FALSE(menu->findItemByTag(2)->isChecked());
    EXPECT_TRUE(menu->findItemByTag(1003)->isChecked());
    menu->release();

    // Choosing an item while a variant is active leaves the variant, shown by index -1, and shows
    // B. With no variant active any more, tag 2 is a plain toggle and hides A.
    settings->handleMenuTag(3);
    EXPECT_EQ(settings->getCurrentVariant(), -1);
    EXPECT_FALSE(settings->findItem("rowB")->isHidden());
    settings->handleMenuTag(2);
    EXPECT_TRUE(settings->findItem("rowA")->isHidden());
    settings->handleMenuTag(1001);
    EXPECT_FALSE(settings->findItem("rowA")->isHidden());
    settings->release();
}

TEST_F(CustomMenuTest, AllFixedItemsLeaveASeparatorADisabledShowAllAndDefault)
{
    UCustomViewSettings* settings = make("Frozen");
    UMenu* menu = settings->buildMenu();
    // Fixed items get no entries, so the menu opens with the separator. There is nothing that
    // could be shown again, which disables Show All, while Default stays available.
    EXPECT_EQ(entriesOf(menu), (std::vector<Entry> { { "~-~", 0, false, false },
                                                     { "Show All", 1001, false, false },
                                                     { "Default", 2001, true, false },
                                                     { "~-~", 0, false, false },
                                                     { "Setup...", 2023, true, false } }));
    menu->release();
    settings->release();
}

TEST_F(CustomMenuTest, AListOfThirtyPresetsOffersTheFirstTwentyOne)
{
    UCustomViewSettings* settings = make("Row");
    FPresetList* list = getPresetPool()->findList("Row", 0);
    for (int32_t i = 0; i < 30; i++) {
        FAttributes* state = settings->storePreset(nullptr);
        // One preset differs from the others: number 20 shows B and the rest hide it. If tag 2022
        // applied a neighbouring preset, B would stay hidden.
        state->getAttributes("rowB")->setIntAttribute("Hidden", i == 20 ? 0 : 1);
        list->addPreset(state, (std::string("P") + std::to_string(i)).c_str(), true, -1);
    }
    UMenu* menu = settings->buildMenu();
    std::vector<int32_t> tags;
    // Tags 2002 to 2022 stand for presets 0 to 20, which makes 21 entries. The next tag, 2023, is
    // already taken by Setup, so the range cannot grow without running into it.
    for (int32_t i = 0; i < menu->countItems(); i++)
        if (menu->getItem(i)->getTag() >= 2002 && menu->getItem(i)->getTag() < 2023)
            tags.push_back(menu->getItem(i)->getTag());
    ASSERT_EQ(tags.size(), 21u);
    EXPECT_EQ(tags.front(), 2002);
    EXPECT_EQ(tags.back(), 2022);
    EXPECT_STREQ(menu->findItemByTag(2022)->getTitle(), "P20");
    EXPECT_EQ(menu->findItemByTitle("P21"), nullptr);
    menu->release();

    // A variant is selected first, so that the check for -1 shows that applying a preset also
    // leaves the variant.
    settings->handleMenuTag(1002);
    settings->handleMenuTag(2022);
    EXPECT_FALSE(settings->findItem("rowB")->isHidden());
    EXPECT_EQ(settings->getCurrentVariant(), -1);
    settings->release();
}

TEST_F(CustomMenuTest, DefaultBringsBackTheDeclaredStateAndNoVariant)
{
    UCustomView* custom = showMain();
    auto* settings = cmCast<UCustomViewSettings>(custom->getSettings());
    // Changes the order, a hidden flag and the variant, so that Default has to restore all three.
    settings->moveItemsBefore(settings->findItem("rowA"), { settings->findItem("rowB") });
    settings->findItem("rowB")->setHidden(false);
    settings->handleMenuTag(1002);
    ASSERT_EQ(custom->getSubviewCount(), 1);
    EXPECT_EQ(custom->getSubviews()->front()->getWidth(), 90);

    settings->handleMenuTag(2001);
    EXPECT_EQ(orderOf(settings), (std::vector<std::string> { "rowFixed", "rowA", "rowB", "rowC" }));
    EXPECT_TRUE(settings->findItem("rowB")->isHidden());
    EXPECT_EQ(settings->getCurrentVariant(), -1);
    // The two views are rowFixed and rowA. B is hidden again, and C never shows because of its
    // condition.
    EXPECT_EQ(custom->getSubviewCount(), 2);
}

TEST_F(CustomMenuTest, ExtendedSettingsPutTheMenuIntoTheContextMenuUnlessNomenu)
{
    UCustomViewLayouts* layouts = UCustomViewLayouts::createFromDescription(UIWizard::getCurrentDescription(), "Desk");
    ASSERT_NE(layouts, nullptr);
    auto* view = new UExtCustomView(layouts, nullptr, URect(0, 0, 10, 10));
    // The view keeps the layouts alive from here on. They are still used further down, so this
    // must not come before the view is created, and they must not be touched after the view is
    // released.
    layouts->release();
    window->addView(view);

    UContextMenu context("Context", nullptr);
    FMessage message("ContextMenu");
    message.setObject("ContextMenu", &context, 0);
    EXPECT_EQ(view->receiveMessage(&message), 2);
    std::vector<std::string> titles;
    for (int32_t i = 0; i < context.getMenu()->countItems(); i++)
        titles.push_back(context.getMenu()->getItem(i)->getTitle());
    // DeskLarge is current because its style says default and nothing is stored. It contributes
    // the customise entry next to the one for the layouts.
    EXPECT_EQ(titles, (std::vector<std::string> { "Layout", "Customize View" }));

    layouts->switchTo(indexOf(layouts, "DeskHuge"));
    // A fresh menu is needed because the first already holds entries from the earlier message.
    // DeskHuge is declared with nomenu, so a single entry remains.
    UContextMenu second("Context", nullptr);
    message.setObject("ContextMenu", &second, 0);
    view->receiveMessage(&message);
    EXPECT_EQ(second.getMenu()->countItems(), 1);
    window->removeView(view);
    view->release();
}

TEST_F(CustomMenuTest, LayoutsFallBackToTheDefaultThenTheFirstAndKeepTheChoice)
{
    UIDescription* description = UIWizard::getCurrentDescription();
    UCustomViewLayouts* layouts = UCustomViewLayouts::createFromDescription(description, "Desk");
    ASSERT_EQ(layouts->countLayouts(), 3);
    EXPECT_STREQ(layouts->findCurrentLayout()->getName(), "DeskLarge");
    // The stored name is looked up again on each call: an unknown one falls back to the layout
    // marked default, a known one wins over it.
    gDefaultPool->setString("Desk", "Layout", "DeskGone");
    EXPECT_STREQ(layouts->findCurrentLayout()->getName(), "DeskLarge");
    gDefaultPool->setString("Desk", "Layout", "DeskHuge");
    EXPECT_STREQ(layouts->findCurrentLayout()->getName(), "DeskHuge");
    layouts->release();
    EXPECT_EQ(UCustomViewLayouts::createFromDescription(description, "Nothing"), nullptr);

    // With no layout marked default, the first in the list is taken, even though the skin has no
    // settings called DeskGoneToo. The choice is made among the list entries alone.
    auto* noDefault = new UCustomViewLayouts("Desk");
    noDefault->addLayout(new UCustomLayoutItem("DeskGoneToo", "", 0));
    noDefault->addLayout(new UCustomLayoutItem("DeskSmall", "", 0));
    gDefaultPool->setString("Desk", "Layout", "DeskGone");
    EXPECT_STREQ(noDefault->findCurrentLayout()->getName(), "DeskGoneToo");
    noDefault->release();

    gDefaultPool->removeDefaults("Desk", 0);
    layouts = UCustomViewLayouts::createFromDescription(description, "Desk");
    auto* view = new UExtCustomView(layouts, nullptr, URect(0, 0, 10, 10));
    window->addView(view);
    // This value is fetched once and kept across the switch of layouts. It reads 0 under
    // DeskLarge, where B is hidden, and must read 1 under DeskHuge, where B is shown, so that a
    // control bound to it need not be bound again.
    auto* visible = cmCast<UValue>(layouts->findValue("customview.visible.rowB"));
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(layouts->findValue("customview.visible.rowX"), nullptr);
    EXPECT_EQ(visible->getValue(), 0);
    // The menu's choice switches the view's settings; the value follows.
    UMenu* menu = layouts->buildMenu();
    EXPECT_TRUE(menu->findItemByTag(indexOf(layouts, "DeskLarge"))->isChecked());
    EXPECT_FALSE(menu->findItemByTag(indexOf(layouts, "DeskHuge"))->isChecked());
    menu->findItemByTag(indexOf(layouts, "DeskHuge"))->select();
    menu->release();
    EXPECT_STREQ(layouts->getCurrentSettings()->getName(), "DeskHuge");
    EXPECT_EQ(visible->getValue(), 1);
    window->removeView(view);
    view->release();
    // The choice is still in the defaults after the view is gone, under the family name and not
    // under that of the chosen layout.
    EXPECT_STREQ(gDefaultPool->getString("Desk", "Layout"), "DeskHuge");
    layouts->release();
}

TEST_F(CustomMenuTest, TheDialogMovesItemsBetweenTheListsAndReordersTheShownOnes)
{
    UCustomView* custom = showMain();
    auto* settings = cmCast<UCustomViewSettings>(custom->getSettings());
    // The dialog acts as the controller for its own template, so its two lists exist once
    // createView() has run. Reading them earlier would not give the views declared as visibleItems
    // and hiddenItems.
    auto* dialog = new UCustomSettingsDlgController("CustomViewSetup", settings);
    UView* root = UIWizard::getInstance()->createView("CustomViewSetup", dialog, nullptr);
    ASSERT_NE(root, nullptr);
    UMatrixView* shown = dialog->getShownList();
    UMatrixView* hidden = dialog->getHiddenList();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    // The fixed item is in neither list.
    EXPECT_EQ(shown->getRowCount(), 2);
    EXPECT_EQ(hidden->getRowCount(), 1);

    auto* showItems = cmCast<UValue>(dialog->findValue("showItems"));
    // The template has a button for showItems alone. The move values are still available by name,
    // so the test can drive them without controls.
    auto* moveUp = cmCast<UValue>(dialog->findValue("moveUp"));
    auto* moveDown = cmCast<UValue>(dialog->findValue("moveDown"));
    ASSERT_NE(showItems, nullptr);
    // Nothing selected: nothing changes.
    showItems->setValueNotify(1);
    EXPECT_EQ(hidden->getRowCount(), 1);

    hidden->select(0);
    // The notification triggers the action, not the number sent with it: 0 works here just as 1
    // does for moveUp in a later test.
    showItems->setValueNotify(0);
    EXPECT_FALSE(settings->findItem("rowB")->isHidden());
    EXPECT_EQ(shown->getRowCount(), 3);
    EXPECT_EQ(hidden->getRowCount(), 0);

    // Moving the first row up, or the last down, does nothing.
    shown->select(0);
    moveUp->setValueNotify(1);
    EXPECT_EQ(orderOf(settings), (std::vector<std::string> { "rowFixed", "rowA", "rowB", "rowC" }));
    shown->deselectAll();
    shown->select(2);
    moveDown->setValueNotify(1);
    EXPECT_EQ(orderOf(settings), (std::vector<std::string> { "rowFixed", "rowA", "rowB", "rowC" }));

    // Rows 0 and 1 down past C keep their order; they stay selected.
    shown->deselectAll();
    // select() adds to the selection, which is why it is cleared beforehand. The block A, B moves
    // past C as one, and the selection follows to rows 1 and 2, so the next move up acts on the
    // same items and restores the order.
    shown->select(0);
    shown->select(1);
    moveDown->setValueNotify(0);
    EXPECT_EQ(orderOf(settings), (std::vector<std::string> { "rowFixed", "rowC", "rowA", "rowB" }));
    EXPECT_FALSE(shown->isSelected(0));
    EXPECT_TRUE(shown->isSelected(1));
    EXPECT_TRUE(shown->isSelected(2));
    moveUp->setValueNotify(0);
    EXPECT_EQ(orderOf(settings), (std::vector<std::string> { "rowFixed", "rowA", "rowB", "rowC" }));

    // Settings with a name offer their preset list.
    EXPECT_NE(dialog->getController("Preset"), nullptr);
    // The view tree goes first, because it was built with the dialog as its controller.
    root->release();
    dialog->release();

    // Settings without a name have nothing to file presets under, so the dialog offers no preset
    // controller. The object is on the stack, and the dialog using it is released before it goes
    // out of scope.
    UCustomViewSettings unnamed;
    auto* other = new UCustomSettingsDlgController("CustomViewSetup", &unnamed);
    EXPECT_EQ(other->getController("Preset"), nullptr);
    other->release();
}

TEST_F(CustomMenuTest, ChangesThroughTheMenuAndTheDialogPersistUnderSetupAndComeBackOnRebuild)
{
    auto* settings = cmCast<UCustomViewSettings>(showMain()->getSettings());
    settings->handleMenuTag(3); // shows B
    settings->handleMenuTag(4); // hides C
    auto* dialog = new UCustomSettingsDlgController("CustomViewSetup", settings);
    UView* root = UIWizard::getInstance()->createView("CustomViewSetup", dialog, nullptr);
    ASSERT_NE(dialog->getShownList(), nullptr);
    // A and B are left in the shown list after the two menu choices, so row 1 is B, and moving it
    // up puts it before A.
    ASSERT_EQ(dialog->getShownList()->getRowCount(), 2);
    dialog->getShownList()->select(1);
    cmCast<UValue>(dialog->findValue("moveUp"))->setValueNotify(1);
    root->release();
    dialog->release();
    // The first view is released completely, so the second one can get its state from nowhere but
    // the defaults.
    window->removeView(main);
    main->release();
    main = nullptr;

    auto* setup = cmCast<FAttributes>(gDefaultPool->getObject("Row", "Setup", "FAttributes", 0));
    ASSERT_NE(setup, nullptr);
    // Order counts from 0 and includes the fixed item: rowFixed is 0, so B, moved before A, is
    // stored as 1.
    EXPECT_EQ(setup->getAttributes("rowB")->getInt64("Order"), 1);
    EXPECT_EQ(setup->getAttributes("rowC")->getInt64("Hidden"), 1);

    UCustomView* custom = showMain();
    // The earlier settings went with the released view, so the pointer is fetched anew. The widths
    // 5, 20 and 10 are those of rowFixed, rowB and rowA.
    settings = cmCast<UCustomViewSettings>(custom->getSettings());
    EXPECT_EQ(orderOf(settings), (std::vector<std::string> { "rowFixed", "rowB", "rowA", "rowC" }));
    EXPECT_FALSE(settings->findItem("rowB")->isHidden());
    EXPECT_TRUE(settings->findItem("rowC")->isHidden());
    std::vector<int32_t> widths;
    for (UView* v : *custom->getSubviews())
        widths.push_back(v->getWidth());
    EXPECT_EQ(widths, (std::vector<int32_t> { 5, 20, 10 }));
}

TEST_F(CustomMenuTest, SetupRunsTheDialogOverTheSettings)
{
    auto* settings = cmCast<UCustomViewSettings>(showMain()->getSettings());
    std::string title;
    // Starts at a value no list can have, so a runner that was never called is noticed.
    int32_t shownRows = -1;
    // Takes the place of the modal loop. It runs inside handleMenuTag(), works the dialog as a
    // user would and closes the window. The assertions leave just this function, not the whole
    // test.
    UController::setModalLoopRunner([&](UWindow* w) {
        title = w->getName() ? w->getName() : "";
        auto* dialog = w->getController() ? cmCast<UCustomSettingsDlgController>(w->getController()->getObject())
                                          : nullptr;
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->getShownList(), nullptr);
        shownRows = dialog->getShownList()->getRowCount();
        dialog->getShownList()->select(0);
        cmCast<UValue>(dialog->findValue("hideItems"))->setValueNotify(1);
        w->close();
    });
    settings->handleMenuTag(UCustomViewSettings::kSetupTag);
    // The runner refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    UController::setModalLoopRunner(nullptr);
    EXPECT_EQ(shownRows, 2);
    EXPECT_EQ(title, "Setup...");
    EXPECT_TRUE(settings->findItem("rowA")->isHidden());
}

// A window's controller with no values of its own.
class PlainController : public IController
{
public:
    CmObject* findValue(const char*) override { return nullptr; }
};

TEST_F(CustomMenuTest, ThePoppedUpMenuPerformsTheChosenEntry)
{
    PlainController controller;
    UCustomView* custom = showMain(&controller);
    auto* settings = cmCast<UCustomViewSettings>(custom->getSettings());
    std::vector<std::string> picks { "B", "Wide", "Show All" };
    size_t next = 0;
    // Each step picks the next name from the open menu and returns false when no menu is open or
    // no name is left. The counter next is shared by the three menus, so it also tells whether a
    // click opened one.
    UMenuWindow::setStepRunner([&]() {
        UMenuWindow* open = UMenuWindow::getOpen();
        if (!open || next >= picks.size())
            return false;
        EXPECT_TRUE(open->pick(picks[next++].c_str()));
        return true;
    });
    EXPECT_TRUE(settings->popupMenu(FTypes::Point(10, 10)));
    EXPECT_FALSE(settings->findItem("rowB")->isHidden());
    EXPECT_TRUE(settings->popupMenu(FTypes::Point(10, 10)));
    // Wide is the first variant, so picking it gives index 0; Show All later brings the index back
    // to -1.
    EXPECT_EQ(settings->getCurrentVariant(), 0);
    // A primary click is the view's own; a secondary one pops the menu up.
    UInputState::setEventMouseButtons(1);
    custom->onMouseDown(FTypes::Point(2, 2));
    // Still 2, so the primary click has not opened a menu that would have used up the third name.
    EXPECT_EQ(next, 2u);
    UInputState::setEventMouseButtons(4);
    EXPECT_TRUE(custom->onMouseDown(FTypes::Point(2, 2)));
    // The button state is global, so it is reset before other input is simulated.
    UInputState::setEventMouseButtons(0);
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(settings->getCurrentVariant(), -1);
    UMenuWindow::setStepRunner(nullptr);

    // Without a view there is no menu.
    UCustomViewSettings* loose = make("Row");
    EXPECT_FALSE(loose->popupMenu(FTypes::Point(0, 0)));
    loose->release();
    // The controller on the stack ends with the test body, before TearDown, so the view built with
    // it is taken down here.
    window->removeView(main);
    main->release();
    main = nullptr;
}

} // namespace
