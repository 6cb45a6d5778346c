/*
 * Puts a multi pane under a root that reports itself attached and checks which pane is showing.
 * Only the active pane is a subview; the others are held aside, so the subview count tells whether
 * a switch was complete. Switches come from the keyboard, a tab click, an integer value or the
 * removal of a pane, and logging panes record the message that goes with them. A removed view's
 * reference passes to the test, which has to release it.
 */
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umultipane.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uscheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MultiPaneRoot : public ViewsRoot
{
public:
    using ViewsRoot::ViewsRoot;
    // Lets views added to this root take the path of an open window, which the "attach" message
    // below depends on.
    bool isAttached() const override { return true; }
};

// A pane that logs the "SetActivePane" messages it gets.
class LoggingPane : public UView
{
public:
    LoggingPane(const char* name, std::vector<std::string>& log)
        : UView(FTypes::Rect(0, 0, 50, 50), name)
        , log(log)
    {
    }
    // Writes the pane's name and the index, with " attach" added when onAttach is set: pane "two"
    // at index 1 gives "two 1 attach". Other messages are accepted without a log entry.
    int32_t receiveMessage(FMessage* m) override
    {
        if (m->isName("SetActivePane"))
            log.push_back(std::string(getName()) + " " + std::to_string(m->getInt("Index"))
                          + (m->getInt("onAttach") ? " attach" : ""));
        return 1;
    }
    std::vector<std::string>& log;
};

// Has to measure in the font the tabs use, or the expected tab widths would not hold.
int32_t tabNameWidth(const std::string& text)
{
    UFont font = UScheme::getCurrent()->getFont(10);
    font.setStyle(UFont::kBold);
    return font.getStringWidth(text.c_str());
}

// A name of exactly that width in the tab font, or "" when none is found.
std::string nameOfWidth(int32_t width)
{
    // The wide letters move the width in large steps and the narrow ones fill in, with up to 11
    // and 39 of them.
    for (int32_t wide = 0; wide < 12; wide++)
        for (int32_t narrow = 0; narrow < 40; narrow++) {
            std::string s = std::string(size_t(wide), 'W') + std::string(size_t(narrow), 'i');
            if (!s.empty() && tabNameWidth(s) == width)
                return s;
        }
    return "";
}

// Immediate notification makes the pane follow within setValue(), so a test can check it on the
// next line.
UIntValue* paneValue(int32_t minimum, int32_t maximum)
{
    auto* v = new UIntValue(minimum, maximum);
    v->setImmediateNotify(true);
    return v;
}

class MultiPaneTest : public ::testing::Test
{
protected:
    // The multi pane joins the root before it has panes, so the first pane becomes active while
    // already attached.
    UMultiPane* make(int32_t width, int32_t style, std::initializer_list<const char*> names)
    {
        auto* pane = new UMultiPane(FTypes::Rect(0, 0, width, 200), style);
        root.addView(pane);
        for (const char* name : names)
            pane->addView(new LoggingPane(name, log));
        return pane;
    }
    static UKeyCode commandTab(bool shift)
    {
        return UKeyCode(0, 2, uint8_t(UKeyCode::kCommand | (shift ? UKeyCode::kShift : 0)));
    }
    // Declared before root and so destroyed after it: panes still under root refer to this vector.
    std::vector<std::string> log;
    MultiPaneRoot root { FTypes::Rect(0, 0, 800, 600) };
};

TEST_F(MultiPaneTest, TabsTakeTheWidestNameAnd18OrShareTheFrame)
{
    std::string names[3] = { nameOfWidth(40), nameOfWidth(60), nameOfWidth(50) };
    for (const std::string& n : names)
        if (n.empty())
            GTEST_SKIP() << "no name of the widths in this font";
    // The widest name is 60, so a tab wants 60 + 18 = 78. Three of them fill 234 exactly and leave
    // room in 400, but not in 200, where each gets 200 / 3 = 66 and the strip ends at 198.
    struct Case
    {
        int32_t frame, tab;
    } cases[] = { { 234, 78 }, { 400, 78 }, { 200, 66 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        UMultiPane* pane = make(c.frame, UMultiPane::kTabsTop, {});
        for (const std::string& n : names)
            pane->addView(new LoggingPane(n.c_str(), log));
        EXPECT_EQ(pane->getTabWidth(), c.tab);
        FTypes::Rect r;
        pane->getTabRect(1, r);
        EXPECT_EQ(r.getWidth(), c.tab);
        EXPECT_EQ(pane->getTabStrip().getWidth(), 3 * c.tab);
        root.removeView(pane);
        pane->release();
    }
}

TEST_F(MultiPaneTest, TheFirstPaneShowsAndCommandTabWrapsAround)
{
    UMultiPane* pane = make(300, UMultiPane::kTabsTop, { "one", "two", "three" });
    EXPECT_EQ(pane->getActivePane(), 0);
    EXPECT_EQ(pane->getFirstSubview(), pane->getPane(0));
    EXPECT_EQ(pane->getSubviewCount(), 1);
    // Three panes were added but one message was sent; adding the later panes does not switch.
    EXPECT_EQ(log, (std::vector<std::string> { "one 0" }));
    EXPECT_TRUE(pane->onKeyDown(commandTab(false)));
    EXPECT_TRUE(pane->onKeyDown(commandTab(false)));
    EXPECT_EQ(pane->getActivePane(), 2);
    // From the last pane forward leads to pane 0, and with Shift from pane 0 back to the last.
    EXPECT_TRUE(pane->onKeyDown(commandTab(false)));
    EXPECT_EQ(pane->getActivePane(), 0);
    EXPECT_TRUE(pane->onKeyDown(commandTab(true)));
    EXPECT_EQ(pane->getActivePane(), 2);
    EXPECT_EQ(pane->getFirstSubview(), pane->getPane(2));
}

TEST_F(MultiPaneTest, RemovingTheActivePaneShowsPaneZero)
{
    UMultiPane* pane = make(300, UMultiPane::kTabsTop, { "one", "two", "three" });
    pane->setActivePane(1);
    // Both pointers are fetched first, because a removed pane can no longer be asked for by index.
    UView* second = pane->getPane(1);
    UView* third = pane->getPane(2);
    pane->removeView(third);
    // The removed pane came after the active one, so the active index stays right as it is.
    EXPECT_EQ(pane->getActivePane(), 1);
    EXPECT_EQ(pane->getFirstSubview(), second);
    EXPECT_EQ(pane->getPaneCount(), 2);
    third->release();
    pane->removeView(second);
    EXPECT_EQ(pane->getActivePane(), 0);
    EXPECT_EQ(pane->getFirstSubview(), pane->getPane(0));
    EXPECT_EQ(pane->getSubviewCount(), 1);
    second->release();
}

TEST_F(MultiPaneTest, TheValueFollowsAndSwitchesThePane)
{
    UIntValue* v = paneValue(0, 0);
    UMultiPane* pane = make(300, UMultiPane::kTabsTop, { "one", "two" });
    pane->setValue(v);
    // The pane sets the value's range to its last index: two panes turn 0..0 into 0..1, and a
    // third makes it 0..2.
    EXPECT_EQ(v->getMax(), 1);
    pane->addView(new LoggingPane("three", log));
    EXPECT_EQ(v->getMax(), 2);
    v->setValue(2);
    EXPECT_EQ(pane->getActivePane(), 2);
    FTypes::Rect r;
    pane->getTabRect(0, r);
    EXPECT_TRUE(pane->onMouseDownInFrame(FTypes::Point(r.left + 1, r.top + 1)));
    // The click goes through to the value, so the two cannot disagree.
    EXPECT_EQ(v->getValue(), 0);
    pane->getTabRect(1, r);
    v->setEnabled(false);
    // A disabled value blocks the switch, but the tab still uses up the click.
    EXPECT_TRUE(pane->onMouseDownInFrame(FTypes::Point(r.left + 1, r.top + 1)));
    EXPECT_EQ(pane->getActivePane(), 0);
    v->setEnabled(true);
    // The same x far below the strip hits no tab, so the click is left for others.
    EXPECT_FALSE(pane->onMouseDownInFrame(FTypes::Point(r.left + 1, 150)));
    v->release();
}

TEST_F(MultiPaneTest, ValueSelectsWaitsForTheValueAndNoTabsHitsNothing)
{
    // Built by hand instead of with make(), since here the panes and the value must be in place
    // before the view is attached.
    auto* pane = new UMultiPane(FTypes::Rect(0, 0, 300, 200), UMultiPane::kTabsTop | UMultiPane::kValueSelects);
    for (const char* name : { "one", "two" })
        pane->addView(new LoggingPane(name, log));
    EXPECT_EQ(pane->getActivePane(), -1);
    EXPECT_EQ(pane->getSubviewCount(), 0);
    UIntValue* v = paneValue(0, 1);
    v->setValue(1);
    pane->setValue(v);
    log.clear();
    root.addView(pane);
    EXPECT_EQ(pane->getActivePane(), 1);
    // Attaching causes both messages: first the switch to the value's pane 1, then a second one
    // with onAttach set.
    EXPECT_EQ(log, (std::vector<std::string> { "two 1", "two 1 attach" }));

    UMultiPane* bare = make(300, UMultiPane::kNoTabs, { "a", "b" });
    for (int32_t x = 0; x < 300; x += 20)
        for (int32_t y = 0; y < 200; y += 20)
            EXPECT_FALSE(bare->onMouseDownInFrame(FTypes::Point(x, y)));
    EXPECT_EQ(bare->getActivePane(), 0);
    v->release();
}

TEST_F(MultiPaneTest, ACloneHoldsItsOwnReferences)
{
    UMultiPane* pane = make(300, UMultiPane::kTabsTop, { "one", "two" });
    UMultiPane* copy = pane->clone();
    EXPECT_STREQ(copy->getClassName(), "UMultiPane");
    // The copy shares the pane objects and does not duplicate them, so each pane gains one
    // reference until the copy is released.
    EXPECT_EQ(copy->getPane(1), pane->getPane(1));
    EXPECT_EQ(pane->getPane(1)->getRefCount(), 2);
    copy->release();
    EXPECT_EQ(pane->getPane(1)->getRefCount(), 1);
    EXPECT_TRUE(pane->drawBackground(FTypes::Rect(0, 0, 300, 200)));
}

} // namespace
