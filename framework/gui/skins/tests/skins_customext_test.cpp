/*
 * Checks extended custom view settings by building real views from a skin text and reading back
 * item state, widths and window size. The fixture loads the skin into UIWizard, and build() turns
 * a named template into a view inside the test window and returns the settings behind its custom
 * view. A test then changes visibility through a value, a command message, a closed window or a
 * direct call, and compares what the views show. After a value's notification, posted messages are
 * delivered before the checks. The defaults pool and the wizard are shared state, so both are
 * reset before and after a test.
 */
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/description/ucustomview.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/skins/ucustomviewext.h"
#include "framework/xml/fattributes.h"

#include <string>
#include <vector>

namespace {

// Our own skin: a row group "bar" inside a top column, with a fixed item
// that holds a switch bound to another item's visibility.
const char kExtSkin[] = R"(<skin>
<resources>
 <customsettings name="Ext" title="Ext" style="extended commands" category="View">
  <customgroup name="top" style="vertical"/>
  <customgroup name="bar" parent="top"/>
  <customgroup name="tools" parent="top"/>
  <customitem name="extToggle" title="Toggle" group="tools" style="fixed"/>
  <customitem name="extA" title="A" group="bar" command="Show A" shortcut="a"/>
  <customitem name="extB" title="B" group="bar"/>
  <customitem name="extC" title="C" group="bar" style="hidden" command="Show A"/>
  <customitem name="extD" title="D" group="bar" condition="extB"/>
 </customsettings>
 <customsettings name="Roomy" style="extended">
  <customgroup name="row"/>
  <customitem name="extA" group="row"/>
  <customitem name="extWide" group="row" style="sizable"/>
  <customitem name="extC" group="row" style="hidden"/>
 </customsettings>
 <customsettings name="Floaty" title="Floaty" style="extended">
  <customitem name="extA" title="A"/>
  <customitem name="extFloat" title="Float" style="floating"/>
  <customitem name="extWide" title="Wide" style="variant"/>
  <customitem name="extB" title="B2" style="variant"/>
 </customsettings>
 <customsettings name="Split" style="extended separators">
  <customgroup name="row"/>
  <customitem name="extWide" group="row" style="sizable"/>
  <customitem name="extNarrow" group="row" style="sizable"/>
  <customitem name="extA" group="row"/>
 </customsettings>
 <customsettings name="Open" style="extended">
  <customgroup name="row" attach="all"/>
  <customitem name="extGrow" group="row" style="sizable"/>
 </customsettings>
 <customsettings name="Roots" style="extended">
  <customgroup name="first"/>
  <customgroup name="second"/>
  <customgroup name="self" parent="self"/>
  <customitem name="extA" group="first"/>
  <customitem name="extB" group="second"/>
  <customitem name="extC" group="self"/>
 </customsettings>
</resources>
<template name="extToggle" size="0,0,20,20"><switch name="customview.visible.extC" size="0,0,10,10"/></template>
<template name="extA" size="0,0,30,20"/>
<template name="extB" size="0,0,40,20"/>
<template name="extC" size="0,0,50,20"/>
<template name="extD" size="0,0,60,20"/>
<template name="extWide" size="0,0,100,20" sizelimit="40,20,400,20"/>
<template name="main" size="0,0,200,150"><customview name="Ext" size="0,0,10,10"/></template>
<template name="roomy" size="0,0,200,150"><customview name="Roomy" size="0,0,10,10"/></template>
<template name="extNarrow" size="0,0,60,20" sizelimit="50,20,80,20"/>
<template name="split" size="0,0,200,150"><customview name="Split" size="0,0,10,10"/></template>
<template name="extGrow" size="0,0,80,20" attach="all"/>
<template name="open" size="0,0,200,150"><customview name="Open" size="0,0,10,10"/></template>
<template name="extFloat" size="0,0,70,30"/>
<template name="floaty" size="0,0,200,150"><customview name="Floaty" size="0,0,10,10"/></template>
<template name="roots" size="0,0,200,150"><customview name="Roots" size="0,0,10,10"/></template>
</skin>)";

// Owns the view under test through main. A test either calls build() or sets main itself; if main
// is still set when the test ends, TearDown detaches and releases it.
class ExtCustomViewTest : public AppFixture
{
protected:
    // Destroys any wizard left from earlier use before asking for a new one, so that no other
    // templates can take part in the lookups by name.
    void SetUp() override
    {
        startApp(1, "ExtCustomViewTest");
        UIWizard::destroyInstance();
        UIWizard::getInstance()->loadDescriptionText(kExtSkin);
        // These are the names of the customsettings elements in the skin, which also serve as
        // group names in the defaults pool. A state saved there, such as the Hidden flag of
        // extFloat, would change what the next test finds after building. A new customsettings
        // element needs its name here and in TearDown.
        for (const char* group : { "Ext", "Roomy", "Roots", "Floaty", "Split", "Open" })
            gDefaultPool->removeDefaults(group, 0);
    }
    void TearDown() override
    {
        // main is null when a test built nothing or has already released its view. The view leaves
        // the window before its reference is dropped, and it goes before the wizard and the
        // application do.
        if (main) {
            window->removeView(main);
            main->release();
        }
        for (const char* group : { "Ext", "Roomy", "Roots", "Floaty", "Split", "Open" })
            gDefaultPool->removeDefaults(group, 0);
        UIWizard::destroyInstance();
        AppFixture::TearDown();
    }
    // Returns null when the template cannot be created, when it contains no custom view, or when
    // the settings are not UExtCustomViewSettings, so callers assert on the result first. The
    // settings pointer is borrowed and is not released by the tests. Call this once per test: a
    // second call would overwrite main, and the first view would never be released.
    UExtCustomViewSettings* build(const char* templateName)
    {
        // A window of the windowing layer, so that the window can change its size.
        window->createPlatformWindow();
        main = UIWizard::getInstance()->createView(templateName, nullptr, nullptr);
        if (!main)
            return nullptr;
        window->addView(main);
        custom = findView<UCustomView>(main);
        return custom ? cmCast<UExtCustomViewSettings>(custom->getSettings()) : nullptr;
    }
    // Searches depth first and tests a view before its subviews, so the first match in subview
    // order wins. A view may have no subview list at all, hence the null check. The result is null
    // when the tree holds no T; classes derived from T match too.
    template <class T>
    static T* findView(UView* top)
    {
        if (auto* found = dynamic_cast<T*>(top))
            return found;
        if (const std::vector<UView*>* subs = top->getSubviews())
            for (UView* v : *subs)
                if (T* found = findView<T>(v))
                    return found;
        return nullptr;
    }
    // The widths of the views a group view shows, in order.
    static std::vector<int32_t> widthsIn(UCustomSettingsGroup* group)
    {
        // Stays empty for a missing group and for a group without a view, so that a failing
        // comparison shows a difference in widths instead of ending in a null access.
        std::vector<int32_t> widths;
        if (group && group->groupView && group->groupView->getSubviews())
            for (UView* v : *group->groupView->getSubviews())
                widths.push_back(v->getWidth());
        return widths;
    }
    // Runs what was posted to the main messenger. Tests call it after setValueNotify(), so that
    // work deferred to a message is done before they look at items and widths.
    static void deliver()
    {
        FMessenger::getMain()->deliverPosted();
    }

    // The reference obtained from createView(). A test that releases it early must set it back to
    // null.
    UView* main = nullptr;
    // Borrowed from the tree under main, so it must not be used once main is released.
    UCustomView* custom = nullptr;
};

TEST_F(ExtCustomViewTest, AControlBoundToTheVisibilityValueShowsAndHidesTheItem)
{
    UExtCustomViewSettings* settings = build("main");
    ASSERT_NE(settings, nullptr);
    // The switch inside extToggle is named customview.visible.extC, which ties its value to that
    // item. It starts at 0 because extC is declared hidden, and the row shows 30, 40 and 60 for
    // extA, extB and extD.
    auto* control = findView<UControl>(main);
    ASSERT_NE(control, nullptr);
    UValue* value = control->getValue();
    ASSERT_NE(value, nullptr);
    UCustomSettingsItem* itemC = settings->findItem("extC");
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_EQ(widthsIn(settings->findGroup("bar")), (std::vector<int32_t> { 30, 40, 60 }));

    // Showing extC puts its 50 between 40 and 60: the view returns to the item's declared position
    // and is not appended to the row.
    value->setValueNotify(1);
    deliver();
    EXPECT_FALSE(itemC->isHidden());
    EXPECT_EQ(widthsIn(settings->findGroup("bar")), (std::vector<int32_t> { 30, 40, 50, 60 }));

    value->setValueNotify(0);
    deliver();
    EXPECT_TRUE(itemC->isHidden());
    EXPECT_EQ(widthsIn(settings->findGroup("bar")), (std::vector<int32_t> { 30, 40, 60 }));
    EXPECT_EQ(value->getValue(), 0);
}

TEST_F(ExtCustomViewTest, NamesThatAreNoItemGoToTheWindowsController)
{
    UExtCustomViewSettings* settings = build("main");
    ASSERT_NE(settings, nullptr);
    // The prefix alone is not enough. A last part that matches no item gives null here, while extD
    // has a value because it is declared as an item.
    EXPECT_EQ(settings->findValue("customview.visible.nothing"), nullptr);
    EXPECT_NE(settings->findValue("customview.visible.extD"), nullptr);
    // Item names are condition terms: true while the item is shown.
    EXPECT_TRUE(settings->checkCondition("extB"));
    EXPECT_FALSE(settings->checkCondition("extC"));
}

TEST_F(ExtCustomViewTest, HidingAnItemHidesTheItemsWhoseConditionsNameIt)
{
    UExtCustomViewSettings* settings = build("main");
    ASSERT_NE(settings, nullptr);
    UCustomSettingsItem* itemB = settings->findItem("extB");
    UCustomSettingsItem* itemD = settings->findItem("extD");
    ASSERT_FALSE(itemD->isHidden());

    // extD names extB as its condition, so hiding extB leaves just the 30 of extA. The dependent
    // item gets its own hidden flag and is not merely left out of the row, which is why the 60
    // stays away later.
    settings->setItemVisible(itemB, false);
    EXPECT_TRUE(itemB->isHidden());
    EXPECT_TRUE(itemD->isHidden());
    EXPECT_EQ(widthsIn(settings->findGroup("bar")), (std::vector<int32_t> { 30 }));
    // Showing it again does not bring the dependent back.
    settings->setItemVisible(itemB, true);
    EXPECT_TRUE(itemD->isHidden());
    EXPECT_EQ(widthsIn(settings->findGroup("bar")), (std::vector<int32_t> { 30, 40 }));
}

TEST_F(ExtCustomViewTest, ARowWhoseItemsCannotGiveUpRoomGrowsTheWindowByTheMissingExtent)
{
    UExtCustomViewSettings* settings = build("main");
    ASSERT_NE(settings, nullptr);
    UCustomGroupView* bar = settings->findGroup("bar")->groupView;
    ASSERT_NE(bar, nullptr);
    // The starting sizes are recorded because the custom view and the window may be larger than
    // the row. None of the row's items is sizable, so showing extC takes the row from 130 to 180,
    // and the same 50 has to arrive at the custom view and at the window.
    int32_t barWidth = bar->getWidth();
    int32_t customWidth = custom->getWidth();
    int32_t windowWidth = window->getWidth();
    EXPECT_EQ(barWidth, 30 + 40 + 60);

    settings->setItemVisible(settings->findItem("extC"), true);
    EXPECT_EQ(bar->getWidth(), barWidth + 50);
    EXPECT_EQ(custom->getWidth(), customWidth + 50);
    EXPECT_EQ(window->getWidth(), windowWidth + 50);

    settings->setItemVisible(settings->findItem("extC"), false);
    EXPECT_EQ(bar->getWidth(), barWidth);
    EXPECT_EQ(window->getWidth(), windowWidth);
}

TEST_F(ExtCustomViewTest, ASizableItemGivesUpRoomDownToItsMinimum)
{
    UExtCustomViewSettings* settings = build("roomy");
    ASSERT_NE(settings, nullptr);
    // The row's sum stays at 130 throughout: 30 + 100 at first, then 30 + 50 + 50 once extC is
    // shown. extWide ends up at 50, still above its lower limit of 40, so the window has no reason
    // to grow.
    UCustomSettingsGroup* row = settings->findGroup("row");
    EXPECT_EQ(widthsIn(row), (std::vector<int32_t> { 30, 100 }));
    int32_t windowWidth = window->getWidth();

    // 50 fits into the sizable item's spare 60: the row keeps its width.
    settings->setItemVisible(settings->findItem("extC"), true);
    EXPECT_EQ(widthsIn(row), (std::vector<int32_t> { 30, 50, 50 }));
    EXPECT_EQ(window->getWidth(), windowWidth);
    // The freed room goes back to it.
    settings->setItemVisible(settings->findItem("extC"), false);
    EXPECT_EQ(widthsIn(row), (std::vector<int32_t> { 30, 100 }));
}

TEST_F(ExtCustomViewTest, TheLastTopGroupIsTheRootAndAGroupThatIsItsOwnParentGoesIntoIt)
{
    UExtCustomViewSettings* settings = build("roots");
    ASSERT_NE(settings, nullptr);
    // Both first and second lack a parent, and the later one becomes the root. The group first
    // gets no view, so extA has none either. Its hidden flag is still false while its visible
    // value reads 0: flag and value can differ when an item has no place to appear.
    EXPECT_EQ(settings->findGroup("first")->groupView, nullptr);
    EXPECT_EQ(settings->findItem("extA")->isHidden(), false);
    UCustomGroupView* root = settings->findGroup("second")->groupView;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), custom);
    // A group naming itself as parent could never be reached from the root, so it is expected
    // directly below the root instead.
    EXPECT_EQ(settings->findGroup("self")->groupView->getParent(), root);
    auto* itemA = dynamic_cast<UExtCustomSettingsItem*>(settings->findItem("extA"));
    EXPECT_EQ(itemA->itemView, nullptr);
    EXPECT_EQ(itemA->getVisibleValue()->getValue(), 0);
}

TEST_F(ExtCustomViewTest, TheWindowsSizeLimitsFollowTheContentsLimits)
{
    // Set before the view is built, so that the cleared bit at the end is the effect of the
    // content's limits and not of a window that never had the ability.
    window->setStyleBits(UWindow::kMaximize, true);
    UExtCustomViewSettings* settings = build("roomy");
    ASSERT_NE(settings, nullptr);
    UCustomGroupView* row = settings->findGroup("row")->groupView;
    // Along the row: the fixed item's 30 plus the sizable item's declared
    // 40 to 400; across: its 20. The window adds the room around the row.
    URect content = row->getCombinedLimits();
    EXPECT_EQ(content, URect(70, 20, 400, 20));
    // The room around the row is measured on the built window, so the expectation does not depend
    // on the size of its frame. The rectangles serve as limits here: left and top are the minimum
    // width and height, right and bottom the maximum.
    int32_t extraX = window->getWidth() - row->getWidth();
    int32_t extraY = window->getHeight() - row->getHeight();
    URect limits;
    window->getSizeLimits(limits);
    EXPECT_EQ(limits, URect(70 + extraX, 20 + extraY, 400 + extraX, 20 + extraY));
    // Bounded content takes the window's maximize ability.
    EXPECT_FALSE(window->getStyle() & UWindow::kMaximize);
}

TEST_F(ExtCustomViewTest, UnboundedContentGivesTheMaximizeAbilityBack)
{
    UExtCustomViewSettings* settings = build("open");
    ASSERT_NE(settings, nullptr);
    // Neither the group nor the template extGrow declares a size limit, and both attach to all
    // sides, so the row reports no upper bound in either direction.
    URect content = settings->findGroup("row")->groupView->getCombinedLimits();
    EXPECT_EQ(content.right, UCustomGroupView::kUnbounded);
    EXPECT_EQ(content.bottom, UCustomGroupView::kUnbounded);
    EXPECT_TRUE(window->getStyle() & UWindow::kMaximize);
}

TEST_F(ExtCustomViewTest, ItemCommandsToggleTheFirstItemWithThatCommand)
{
    UExtCustomViewSettings* settings = build("main");
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(gCommandManager, nullptr);
    GCommand* command = gCommandManager->findCommand("View", "Show A");
    ASSERT_NE(command, nullptr);
    ASSERT_GE(command->getKeyCount(), 1);
    // The skin writes the shortcut as a lower case a, but the key is stored with the upper case
    // character.
    EXPECT_EQ(command->getKey(0).character, 'A');

    auto* action = new GAction("View", "Show A");
    FMessage can("CanInterpret");
    can.setObject("Action", action, 0);
    // Asking must not change anything. If CanInterpret toggled extA as well, the Interpret after
    // it would show the item again and the check for hidden would fail.
    EXPECT_EQ(settings->receiveMessage(&can), 1);
    FMessage interpret("Interpret");
    interpret.setObject("Action", action, 0);
    EXPECT_EQ(settings->receiveMessage(&interpret), 1);
    // extA comes first in the item list; extC with the same command is untouched.
    EXPECT_TRUE(settings->findItem("extA")->isHidden());
    EXPECT_TRUE(settings->findItem("extC")->isHidden());
    EXPECT_EQ(settings->receiveMessage(&interpret), 1);
    EXPECT_FALSE(settings->findItem("extA")->isHidden());

    // The result tells three cases apart: 1 when the command was carried out, 0 when the action's
    // category is not the View of these settings, and -1 when the message carries no Action
    // object.
    auto* other = new GAction("Edit", "Show A");
    FMessage foreign("Interpret");
    foreign.setObject("Action", other, 0);
    EXPECT_EQ(settings->receiveMessage(&foreign), 0);
    FMessage bare("Interpret");
    EXPECT_EQ(settings->receiveMessage(&bare), -1);
    action->release();
    other->release();
}

TEST_F(ExtCustomViewTest, AFloatingItemLivesInItsOwnWindowAndAUserCloseHidesIt)
{
    UExtCustomViewSettings* settings = build("floaty");
    ASSERT_NE(settings, nullptr);
    auto* floating = dynamic_cast<UExtCustomSettingsItem*>(settings->findItem("extFloat"));
    ASSERT_FALSE(floating->isHidden());
    ASSERT_NE(floating->itemView, nullptr);
    UWindow* own = floating->itemView->getWindow();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, window);
    EXPECT_EQ(floating->getVisibleValue()->getValue(), 1);
    // Only the plain item is in the custom view.
    EXPECT_EQ(custom->getSubviewCount(), 1);

    // The user closes the window: the item reads as hidden everywhere.
    own->close();
    // The close went to the window directly and not through setItemVisible(), so the flag, the
    // view pointer and the value must all follow from the window going away.
    EXPECT_TRUE(floating->isHidden());
    EXPECT_EQ(floating->itemView, nullptr);
    EXPECT_EQ(floating->getVisibleValue()->getValue(), 0);
    UMenu* menu = settings->buildMenu();
    // Tags count the items from 1 in declaration order, so extFloat, the second item, has tag 2.
    EXPECT_FALSE(menu->findItemByTag(2)->isChecked());
    menu->release();
    settings->saveState();
    auto* setup = cmCast<FAttributes>(gDefaultPool->getObject("Floaty", "Setup", "FAttributes", 0));
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->getAttributes("extFloat")->getInt64("Hidden"), 1);

    settings->setItemVisible(floating, true);
    ASSERT_NE(floating->itemView, nullptr);
    // A rebuild closes the window and opens it again.
    settings->rebuild();
    // Here the window also closes, but as part of the rebuild. That must not count as the user's
    // close, or the item would stay hidden afterwards.
    EXPECT_FALSE(floating->isHidden());
    ASSERT_NE(floating->itemView, nullptr);
    EXPECT_NE(floating->itemView->getWindow(), window);
    settings->setItemVisible(floating, false);
    EXPECT_TRUE(floating->isHidden());
}

TEST_F(ExtCustomViewTest, AVariantsValueSelectsItAndCannotSwitchItOff)
{
    UExtCustomViewSettings* settings = build("floaty");
    ASSERT_NE(settings, nullptr);
    auto* wide = cmCast<UValue>(settings->findValue("customview.visible.extWide"));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getValue(), 0);
    wide->setValueNotify(1);
    deliver();
    // The index counts variants, not items: extWide is the first of the two, so it is 0. The
    // selected variant replaces the plain content, which leaves one subview of 100 instead of extA
    // with 30.
    EXPECT_EQ(settings->getCurrentVariant(), 0);
    EXPECT_EQ(custom->getSubviewCount(), 1);
    EXPECT_EQ(custom->getSubviews()->front()->getWidth(), 100);
    // Writing 0 cannot deselect a variant. After delivery the value is back at 1, so a control
    // bound to it keeps agreeing with the variant shown.
    wide->setValueNotify(0);
    deliver();
    EXPECT_EQ(wide->getValue(), 1);
    EXPECT_EQ(settings->getCurrentVariant(), 0);
}

// A window's controller that supplies the settings of a custom view.
class SupplyingController : public IController
{
public:
    explicit SupplyingController(UCustomViewSettings* settings)
        : settings(settings)
    {
    }
    CmObject* findValue(const char*) override { return nullptr; }
    // Answers to the name that the main template gives its custom view. The null test must come
    // first, because a std::string cannot be built from a null pointer.
    IController* getController(const char* name) override
    {
        return name && std::string(name) == "Ext" ? settings : nullptr;
    }
    // Held without taking a reference, so the creator has to keep the settings alive while the
    // controller is in use.
    UCustomViewSettings* settings;
};

TEST_F(ExtCustomViewTest, TheWindowsControllerMaySupplyTheSettingsUnderTheViewsName)
{
    // These settings hold extB alone, so a single subview of 40 proves that they are used in place
    // of the skin's own Ext, which is made of groups. build() does not fit here, since it passes
    // no controller and expects extended settings.
    auto* own = new UCustomViewSettings("Ext", "Mine");
    own->addItem(new UCustomSettingsItem("extB", "B", "", 0, 0));
    SupplyingController controller(own);
    main = UIWizard::getInstance()->createView("main", &controller, nullptr);
    ASSERT_NE(main, nullptr);
    window->addView(main);
    custom = findView<UCustomView>(main);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->getSettings(), own);
    ASSERT_EQ(custom->getSubviewCount(), 1);
    EXPECT_EQ(custom->getSubviews()->front()->getWidth(), 40);
    // The controller is a local object and is destroyed before TearDown runs, so the view built
    // with it has to go now. Clearing main prevents a second release.
    window->removeView(main);
    main->release();
    main = nullptr;
    own->release();
}

TEST_F(ExtCustomViewTest, ASplitterMovesTheBoundaryBetweenTwoItemsWithinTheirLimits)
{
    UExtCustomViewSettings* settings = build("split");
    ASSERT_NE(settings, nullptr);
    UCustomGroupView* row = settings->findGroup("row")->groupView;
    ASSERT_EQ(widthsIn(settings->findGroup("row")), (std::vector<int32_t> { 100, 60, 30 }));
    UView* first = nullptr;
    UView* second = nullptr;
    // The boundary is at x = 100, where extWide ends and extNarrow begins. The last two arguments
    // are outputs that receive the views before and after it.
    ASSERT_TRUE(row->findSplitter(FTypes::Point(100, 10), first, second));
    EXPECT_EQ(first->getWidth(), 100);
    EXPECT_EQ(second->getWidth(), 60);
    // Far from a boundary there is no splitter.
    EXPECT_FALSE(row->findSplitter(FTypes::Point(50, 10), first, second));

    // Looked up again so that the moves do not depend on what the failed search did to the two
    // outputs.
    ASSERT_TRUE(row->findSplitter(FTypes::Point(100, 10), first, second));
    EXPECT_TRUE(row->moveSplitter(first, second, -5));
    EXPECT_EQ(first->getFrame(), URect(0, 0, 95, 20));
    EXPECT_EQ(second->getFrame(), URect(95, 0, 160, 20));
    // The second item grows no further than its maximum of 80.
    row->moveSplitter(first, second, -30);
    // The move is cut short and not refused. After the first move extNarrow is 65 wide; 30 more
    // would make 95, so it stops at 80.
    EXPECT_EQ(second->getWidth(), 80);
    // It shrinks no further than its minimum of 50.
    row->moveSplitter(first, second, 40);
    // From 80, a move of 40 would leave 40, so the item stops at 50.
    EXPECT_EQ(second->getWidth(), 50);
}

} // namespace
