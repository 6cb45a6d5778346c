/*
 * Checks how a customisable row of skin items is laid out, reordered, hidden and stored, with a
 * small inline skin as its input. The fixture loads that skin into the UIWizard singleton; tests
 * then build the view into the window and reach its settings through it, or create settings
 * straight from the description. State goes from the settings into the "Bar" entries of
 * gDefaultPool and is read back by a later build. The wizard and the pool are shared between
 * tests, so the fixture clears both before and after each one.
 */
#include "framework/core/fdefaults.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/skins/ucustomviewsettings.h"
#include "framework/xml/fattributes.h"

#include <string>
#include <vector>

namespace {

// Our own skin: a row of four items, one fixed, one declared hidden.
const char kCustomSkin[] = R"(<skin>
<resources>
 <customsettings name="Bar" title="Bar">
  <customitem name="itemA" title="A"/>
  <customitem name="itemB" title="B" style="hidden"/>
  <customitem name="itemC" title="C"/>
  <customitem name="itemFixed" title="Fixed" style="fixed"/>
 </customsettings>
</resources>
<template name="itemA" size="0,0,10,20"/>
<template name="itemB" size="0,0,20,20"/>
<template name="itemC" size="0,0,30,20"/>
<template name="itemFixed" size="0,0,40,20"/>
<template name="main" size="0,0,300,50"><customview name="Bar" size="0,0,100,30" spacing="1,2,3,4"/></template>
</skin>)";

class CustomViewTest : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1, "CustomViewTest");
        // A leftover wizard could still hold another description, so it goes before the skin is
        // loaded. Saved "Bar" entries go as well: a stored order or hidden flag would replace the
        // declared state from which the tests start.
        UIWizard::destroyInstance();
        UIWizard::getInstance()->loadDescriptionText(kCustomSkin);
        gDefaultPool->removeDefaults("Bar", 0);
    }
    void TearDown() override
    {
        // Runs after the test body has dropped its views, since dropping a view writes its state
        // into the pool and would leave it for the next test.
        gDefaultPool->removeDefaults("Bar", 0);
        UIWizard::destroyInstance();
        AppFixture::TearDown();
    }
    // The template built and shown in the test's window.
    UView* buildMain()
    {
        UView* main = UIWizard::getInstance()->createView("main", nullptr, nullptr);
        // A failed build is passed on as null without touching the window; the caller has to
        // check.
        if (main)
            window->addView(main);
        return main;
    }
    void drop(UView* main)
    {
        // Detached first, so that the window no longer lists the view when its reference is given
        // up.
        window->removeView(main);
        main->release();
    }
    static UCustomView* findCustom(UView* top)
    {
        // Depth first, with the view itself tested before its children, so the outermost match
        // wins. A view without a subview list ends that branch, and null means the tree holds no
        // such view.
        if (auto* c = dynamic_cast<UCustomView*>(top))
            return c;
        if (const std::vector<UView*>* subs = top->getSubviews())
            for (UView* v : *subs)
                if (UCustomView* c = findCustom(v))
                    return c;
        return nullptr;
    }
    // The shown items' widths, which tell them apart.
    static std::vector<int32_t> shownWidths(UCustomView* view)
    {
        // Hidden items have no subview and so leave no entry. The skin gives the items the
        // distinct widths 10, 20, 30 and 40, so { 10, 30, 40 } reads as itemA, itemC, itemFixed.
        std::vector<int32_t> widths;
        if (const std::vector<UView*>* subs = view->getSubviews())
            for (UView* v : *subs)
                widths.push_back(v->getWidth());
        return widths;
    }
    static UCustomViewSettings* settingsOf(UCustomView* view)
    {
        // Null in gives null out, so a failed search can be passed straight on to order().
        return view ? cmCast<UCustomViewSettings>(view->getSettings()) : nullptr;
    }
    static std::vector<std::string> order(UCustomViewSettings* s)
    {
        // Missing settings are reported as a failure and yield an empty list, so the comparison in
        // the caller fails as well instead of crashing on a null pointer.
        if (!s) {
            ADD_FAILURE() << "no skin settings";
            return {};
        }
        std::vector<std::string> names;
        for (int32_t i = 0; i < s->countItems(); i++)
            names.push_back(s->getItem(i)->getName());
        return names;
    }
    static FAttributes* orders(std::vector<std::pair<const char*, int64_t>> entries)
    {
        auto* list = new FAttributes;
        for (const auto& [itemName, slot] : entries) {
            // Builds the shape applyState() reads: one nested attribute list per item name,
            // holding its slot under "Order". kOwned hands the nested list to the outer one, so
            // callers release just the returned list.
            auto* entry = new FAttributes;
            entry->setIntAttribute("Order", slot);
            list->setObject(itemName, entry, FAttributes::kOwned);
        }
        return list;
    }
};

TEST_F(CustomViewTest, TheSkinDeclaresTheItemsAndTheViewShowsTheVisibleOnesInARow)
{
    UView* main = buildMain();
    ASSERT_NE(main, nullptr);
    UCustomView* custom = findCustom(main);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(order(settingsOf(custom)), (std::vector<std::string> { "itemA", "itemB", "itemC", "itemFixed" }));
    EXPECT_EQ(shownWidths(custom), (std::vector<int32_t> { 10, 30, 40 }));
    // Margins 1 and 2, gaps of 3 between.
    const std::vector<UView*>& subs = *custom->getSubviews();
    // itemB is hidden, so the second subview is itemC, placed at 14.
    EXPECT_EQ(subs[1]->getFrame().left, 1 + 10 + 3);
    EXPECT_EQ(subs[0]->getFrame().top, 2);
    drop(main);
}

TEST_F(CustomViewTest, HiddenAndReorderedItemsPersistUnderSetupAndComeBackOnRebuild)
{
    UView* main = buildMain();
    UCustomViewSettings* settings = settingsOf(findCustom(main));
    settings->setItemVisible(settings->findItem("itemA"), false);
    settings->setItemVisible(settings->findItem("itemB"), true);
    // Sorted by slot this reads itemA, itemC, itemB, itemFixed. itemFixed stays at 3, its declared
    // place, as moving it would get the order refused.
    FAttributes* swap = orders({ { "itemA", 0 }, { "itemB", 2 }, { "itemC", 1 }, { "itemFixed", 3 } });
    EXPECT_TRUE(settings->applyState(*swap));
    swap->release();
    // The entries above carry no "Hidden" value, so itemA's flag is set once more after
    // applyState(), and the view is rebuilt before its widths are read.
    settings->findItem("itemA")->setHidden(true);
    settings->rebuild();
    EXPECT_EQ(shownWidths(findCustom(main)), (std::vector<int32_t> { 30, 20, 40 }));
    drop(main); // writes the state

    auto* setup = cmCast<FAttributes>(gDefaultPool->getObject("Bar", "Setup", "FAttributes", 0));
    ASSERT_NE(setup, nullptr);
    FAttributes* stored = setup->getAttributes("itemA");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getInt64("Hidden"), 1);

    // Built from the same description, which declares itemA visible and itemB hidden. Showing 30,
    // 20, 40 therefore proves that the stored state won over the declared one.
    UView* again = buildMain();
    UCustomView* custom = findCustom(again);
    EXPECT_EQ(order(settingsOf(custom)), (std::vector<std::string> { "itemA", "itemC", "itemB", "itemFixed" }));
    EXPECT_EQ(shownWidths(custom), (std::vector<int32_t> { 30, 20, 40 }));
    drop(again);
}

TEST_F(CustomViewTest, StoredOrdersWithGapsAreAcceptedAndMovingAFixedItemDiscardsTheOrder)
{
    UCustomViewSettings* settings = UCustomViewSettings::createFromDescription(
        UIWizard::getCurrentDescription(), "Bar");
    ASSERT_NE(settings, nullptr);
    // The fixed item keeps its place (3); the others take slots 0, 2 and 5.
    FAttributes* gaps = orders({ { "itemA", 5 }, { "itemB", 0 }, { "itemC", 2 }, { "itemFixed", 3 } });
    EXPECT_TRUE(settings->applyState(*gaps));
    gaps->release();
    // Slots count by their relative order: 0, 2, 3 and 5 close up to positions 0 to 3. itemFixed
    // thus stands third in the list while its slot is still 3.
    EXPECT_EQ(order(settings), (std::vector<std::string> { "itemB", "itemC", "itemFixed", "itemA" }));

    // The slots 0 to 3 are complete and distinct, so the move of itemFixed from 3 to 0 is the sole
    // reason for refusal.
    auto* fixedMoved = orders({ { "itemB", 1 }, { "itemC", 2 }, { "itemA", 3 }, { "itemFixed", 0 } });
    auto* hiddenEntry = fixedMoved->getAttributes("itemC");
    hiddenEntry->setIntAttribute("Hidden", 1);
    fixedMoved->getAttributes("itemFixed")->setIntAttribute("Hidden", 1);
    // The result speaks for the order alone; false does not mean that nothing in the list was
    // taken over.
    EXPECT_FALSE(settings->applyState(*fixedMoved));
    fixedMoved->release();
    EXPECT_EQ(order(settings), (std::vector<std::string> { "itemB", "itemC", "itemFixed", "itemA" }));
    // The hidden flags apply all the same; a fixed item never hides.
    EXPECT_TRUE(settings->findItem("itemC")->isHidden());
    EXPECT_FALSE(settings->findItem("itemFixed")->isHidden());

    struct Damage
    {
        const char* what;
        std::vector<std::pair<const char*, int64_t>> entries;
    };
    // In the last two lists itemFixed keeps slot 3, so they fail for the named damage and not for
    // a moved fixed item. 1LL << 40 does not fit in 32 bits and needs the 64-bit literal.
    for (const Damage& d : { Damage { "missing item", { { "itemA", 1 }, { "itemB", 0 } } },
                             Damage { "two in one slot", { { "itemA", 1 }, { "itemB", 1 }, { "itemC", 0 }, { "itemFixed", 3 } } },
                             Damage { "slot far beyond", { { "itemA", 1 }, { "itemB", 1LL << 40 }, { "itemC", 0 }, { "itemFixed", 3 } } } }) {
        FAttributes* list = orders(d.entries);
        EXPECT_FALSE(settings->applyState(*list)) << d.what;
        list->release();
        // A refused list must leave the last accepted order whole, not partly rearranged.
        EXPECT_EQ(order(settings), (std::vector<std::string> { "itemB", "itemC", "itemFixed", "itemA" })) << d.what;
    }
    settings->release();
}

TEST_F(CustomViewTest, DefaultRestoresTheDeclaredStateAndPresetsRoundTrip)
{
    UCustomViewSettings* settings = UCustomViewSettings::createFromDescription(
        UIWizard::getCurrentDescription(), "Bar");
    FAttributes* moved = orders({ { "itemA", 2 }, { "itemB", 0 }, { "itemC", 1 }, { "itemFixed", 3 } });
    settings->applyState(*moved);
    moved->release();
    // Both flags are now the reverse of what the skin declares, so restoreDefaults() and
    // loadPreset() each have a visible change to make.
    settings->findItem("itemB")->setHidden(false);
    settings->findItem("itemC")->setHidden(true);
    FAttributes* preset = settings->storePreset(nullptr);

    settings->restoreDefaults();
    EXPECT_EQ(order(settings), (std::vector<std::string> { "itemA", "itemB", "itemC", "itemFixed" }));
    EXPECT_TRUE(settings->findItem("itemB")->isHidden());
    EXPECT_FALSE(settings->findItem("itemC")->isHidden());

    // Set away from -1 beforehand, so that the check below shows loadPreset() itself putting it
    // back.
    settings->currentVariant = 0;
    EXPECT_TRUE(settings->loadPreset(nullptr, preset));
    preset->release();
    EXPECT_EQ(order(settings), (std::vector<std::string> { "itemB", "itemC", "itemA", "itemFixed" }));
    EXPECT_TRUE(settings->findItem("itemC")->isHidden());
    EXPECT_EQ(settings->getCurrentVariant(), -1);
    settings->release();
}

TEST_F(CustomViewTest, SettingsWithoutANameNeverTouchTheSettingsFile)
{
    UCustomViewSettings settings;
    // An item is added so that saveState() has something it could write.
    settings.addItem(new UCustomSettingsItem("x", "X", "", 0, 0));
    settings.saveState();
    EXPECT_EQ(gDefaultPool->getObject("", "Setup", nullptr, 0), nullptr);
}

} // namespace
