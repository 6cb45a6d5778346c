/*
 * Checks how a context menu is gathered from nested views and how the chosen item finds its way
 * back. A popup on the leaf sends "ContextMenu" to the leaf, then to its parents, and each view
 * notes what it heard, adds its items and answers whether the chain goes on. A choice returns as
 * "MenuSelect" to the view that added the item. The last test leaves the views out and has action
 * items interpreted by the menu's target.
 */
#include "framework/gui/lists/tests/menu_test_support.h"

#include "framework/base/upoint.h"
#include "framework/core/fmessage.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/views/uview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One "ContextMenu" message as a view got it: the receiver's name, the name of the view the popup
// began at, and the point in the receiver's own coordinates. A missing base gives an empty name, a
// missing point a default one.
struct Heard
{
    std::string view;
    std::string base;
    FTypes::Point where;
};

// A view that adds its own items (or none) and gives a set answer.
class OfferingView : public UView
{
public:
    OfferingView(const FTypes::Rect& frame, const char* name, std::vector<std::string> titles, int32_t answer,
                 std::vector<Heard>& heard)
        : UView(frame, name)
        , titles(std::move(titles))
        , answer(answer)
        , heard(heard)
    {
    }
    // In these tests the answers 0 and 2 let the chain go on to the parent, 1 ends it as handled,
    // and -1 ends it with no menu shown.
    int32_t receiveMessage(FMessage* message) override
    {
        if (message->isName("MenuSelect")) {
            selected.push_back(int32_t(message->getInt("Tag")));
            return 1;
        }
        if (!message->isName("ContextMenu"))
            return 0;
        auto* where = cmCast<UPoint>(message->getObject("Where"));
        auto* base = cmCast<UView>(message->getObject("BaseView"));
        heard.push_back({ getName(), base ? base->getName() : "", where ? FTypes::Point(*where) : FTypes::Point() });
        auto* menu = cmCast<UContextMenu>(message->getObject("ContextMenu"));
        // Tags start at 1 in each view, so items of two views can share a tag; `this` as the
        // item's target keeps them apart.
        int32_t tag = 0;
        for (const std::string& title : titles)
            menu->addItem(title.c_str(), ++tag, this);
        return answer;
    }
    std::vector<std::string> titles;
    int32_t answer;
    // Shared by all views of a tree, so the entries stand in the order in which the views were
    // asked.
    std::vector<Heard>& heard;
    std::vector<int32_t> selected;
};

class ContextMenuTest : public RecordingMenuFixture
{
protected:
    // root (0,0) > middle at (10,20) > leaf at (5,5) within it.
    void build(std::vector<std::string> rootTitles, std::vector<std::string> middleTitles,
               std::vector<std::string> leafTitles, int32_t middleAnswer = 0)
    {
        // Overwrites the three pointers, so a test that builds twice has to release the first root
        // itself.
        root = new OfferingView(FTypes::Rect(0, 0, 300, 300), "root", rootTitles, 2, heard);
        middle = new OfferingView(FTypes::Rect(10, 20, 200, 200), "middle", middleTitles, middleAnswer, heard);
        leaf = new OfferingView(FTypes::Rect(5, 5, 50, 50), "leaf", leafTitles, 2, heard);
        root->addView(middle);
        middle->addView(leaf);
    }
    void TearDown() override
    {
        // Root stays null in a test that never calls build.
        if (root)
            root->release();
        RecordingMenuFixture::TearDown();
    }
    // Leaves hidden items out, while countItems still counts them. A separator appears under the
    // title "~-~".
    std::vector<std::string> visibleTitles(UContextMenu& menu)
    {
        std::vector<std::string> titles;
        for (int32_t i = 0; i < menu.countItems(); ++i) {
            UMenuItem* item = menu.getMenu()->getItem(i);
            if (!item->isHidden())
                titles.push_back(item->getTitle());
        }
        return titles;
    }

    std::vector<Heard> heard;
    OfferingView* root = nullptr;
    OfferingView* middle = nullptr;
    OfferingView* leaf = nullptr;
};

TEST_F(ContextMenuTest, GroupsArePartedByOneSeparatorAndNoneAtTheEnd)
{
    build({ "Root" }, {}, { "Leaf A", "Leaf B" });
    UContextMenu menu("Popup Menu", nullptr);
    EXPECT_TRUE(menu.popup(leaf, false));
    EXPECT_EQ(visibleTitles(menu), (std::vector<std::string> { "Leaf A", "Leaf B", "~-~", "Root" }));
    // Two leaf items, one separator and the root's item. A separator that was added and merely
    // hidden would make this 5.
    EXPECT_EQ(menu.countItems(), 4) << "the silent middle view added no separator";

    root->release();
    heard.clear();
    build({}, {}, { "Only" });
    UContextMenu single("Popup Menu", nullptr);
    EXPECT_TRUE(single.popup(leaf, false));
    EXPECT_EQ(visibleTitles(single), std::vector<std::string> { "Only" });
}

TEST_F(ContextMenuTest, EachViewHearsWhereInItsOwnCoordinates)
{
    build({ "Root" }, { "Middle" }, { "Leaf" });
    UContextMenu menu("Popup Menu", nullptr);
    menu.popup(leaf, false);
    ASSERT_EQ(heard.size(), 3u);
    const char* names[] = { "leaf", "middle", "root" };
    // The point starts as (0, 0) in the leaf. Adding the leaf's origin (5, 5) gives the middle's
    // point, and adding the middle's origin (10, 20) gives (15, 25) for the root, which is also
    // where the popup is logged.
    const FTypes::Point points[] = { { 0, 0 }, { 5, 5 }, { 15, 25 } };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(heard[i].view, names[i]);
        EXPECT_EQ(heard[i].base, "leaf") << "always the clicked view";
        EXPECT_EQ(heard[i].where.x, points[i].x) << names[i];
        EXPECT_EQ(heard[i].where.y, points[i].y) << names[i];
    }
    EXPECT_NE(std::find(log.begin(), log.end(), "popup at 15,25"), log.end());
}

TEST_F(ContextMenuTest, AnswersStopTheChain)
{
    build({ "Root" }, {}, { "Leaf" }, -1);
    UContextMenu suppressed("Popup Menu", nullptr);
    EXPECT_FALSE(suppressed.popup(leaf, false)) << "-1 shows nothing";
    // rfind with position 0 matches only at the start, so this says that no log entry begins with
    // "popup".
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) { return l.rfind("popup", 0) == 0; }));

    root->release();
    heard.clear();
    build({ "Root" }, {}, {}, 1);
    UContextMenu handled("Popup Menu", nullptr);
    EXPECT_TRUE(handled.popup(leaf, false)) << "handled, though the menu stays empty";
    // The leaf offers nothing but lets the chain go on; the middle then answers 1, so two views
    // were heard.
    EXPECT_EQ(heard.size(), 2u) << "the root is not asked";
    EXPECT_EQ(handled.countItems(), 0);
}

TEST_F(ContextMenuTest, TheChosenItemGoesBackToItsView)
{
    build({ "Root" }, {}, { "Leaf A", "Leaf B" });
    UContextMenu menu("Popup Menu", nullptr);
    // Set before the popup, so that the recording menu picks this title. It is the leaf's second
    // item and so comes back as tag 2.
    pick = "Leaf B";
    EXPECT_TRUE(menu.popup(leaf, false));
    EXPECT_EQ(leaf->selected, std::vector<int32_t> { 2 });
    EXPECT_TRUE(root->selected.empty());
}

// Records the actions it is asked to interpret.
class Interpreter : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        if (!message->isName("Interpret"))
            return 0;
        actions.push_back(message->getObject("Action"));
        return 1;
    }
    // Plain pointers with no reference taken, so they serve for comparing while the test keeps the
    // actions alive.
    std::vector<CmObject*> actions;
};

TEST_F(ContextMenuTest, ActionItemsAreInterpretedByTheTarget)
{
    Interpreter target;
    UContextMenu menu("Actions", &target);
    auto* first = new CmObject;
    auto* second = new CmObject;
    UMenuItem* a = menu.addActionItem(first, "First");
    UMenuItem* b = menu.addActionItem(second, "Second");
    // Action tags count from 0, unlike the views' own tags above.
    EXPECT_EQ(a->getTag(), 0);
    EXPECT_EQ(b->getTag(), 1);
    // One reference is the test's own, the other was taken when the item was added.
    EXPECT_EQ(first->getRefCount(), 2);
    b->select();
    EXPECT_EQ(target.actions, std::vector<CmObject*> { second });
    // Two actions leave 0 and 1 as the valid tags. Each of these lies outside, 2 being the first
    // past the end, and must be answered with 0 without reaching the target.
    for (int64_t tag : { int64_t(65535), int64_t(2), int64_t(-1) }) {
        FMessage message("MenuSelect");
        message.setInt("Tag", tag);
        EXPECT_EQ(menu.receiveMessage(&message), 0) << tag;
    }
    EXPECT_EQ(target.actions.size(), 1u);
    first->release();
    second->release();
}

} // namespace
