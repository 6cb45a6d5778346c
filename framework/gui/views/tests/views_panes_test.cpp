/*
 * Checks the tab view, the extensible view and the class names that views answer with, plus the
 * translation of literals on first use. Views are laid out in a root that claims to be attached,
 * and are driven by changing an integer value or by mouse calls made directly on them. For
 * extensible views a value of 1 opens the extension through a template builder installed by the
 * fixture, and 0 closes it again. Objects are reference counted: a view handed to addView()
 * belongs to its parent, while values are released by whoever made them.
 */
#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/ucontrolclasses.h"
#include "framework/gui/views/uextensibleview.h"
#include "framework/gui/views/uinvisibleview.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/useparatorview.h"
#include "framework/gui/views/utabview.h"
#include "views_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A root in a shown window: its views lay out as attached ones do.
class PanesRoot : public ViewsRoot
{
public:
    using ViewsRoot::ViewsRoot;
    bool isAttached() const override { return true; }
};

// Changes reach the dependents at once.
UIntValue* panesValue(int32_t v, int32_t minimum, int32_t maximum)
{
    // The caller receives the first reference and has to release it. Immediate notification is set
    // before the value is used, so tests can check the effect on the line after a change.
    auto* value = new UIntValue(minimum, maximum);
    value->setImmediateNotify(true);
    value->setValue(v);
    return value;
}

UView* namedView(const char* name)
{
    return new UView(FTypes::Rect(0, 0, 10, 10), name);
}

// Repeats the measurement the tab width is based on, with the scheme's font made bold. A change of
// font in the tab view has to be made here too, or the expected widths drift.
int32_t tabTextWidth(const char* text)
{
    UFont font = UScheme::getCurrent()->getFont(10);
    font.setStyle(UFont::kBold);
    return font.getStringWidth(text);
}

class TabViewTest : public ::testing::Test
{
protected:
    // The root takes over the new view, so tests leave it there. One that removes it has to
    // release it as well.
    UTabView* make(int32_t width, int32_t style = 0)
    {
        auto* tabs = new UTabView(FTypes::Rect(0, 0, width, 40), style);
        root.addView(tabs);
        return tabs;
    }
    PanesRoot root { FTypes::Rect(0, 0, 1000, 300) };
};

TEST_F(TabViewTest, TabsAreTheWidestNameAnd18OrAnEqualShareOfTheView)
{
    struct Case
    {
        const char* names[3];
    } cases[] = { { { "One", "", "Three" } }, { { "A rather long tab name", nullptr, "Another long tab name" } } };
    for (const Case& c : cases) {
        UTabView* tabs = make(300);
        int32_t widest = 0;
        for (const char* name : c.names) {
            tabs->addView(namedView(name));
            widest = std::max(widest, tabTextWidth(name ? name : ""));
        }
        // The natural width is the widest name plus 18. If three such tabs exceed the 300 pixels
        // of the view, each gets an equal share: 300 / 3 = 100. A null name is measured as empty
        // text.
        int32_t expected = widest + 18;
        if (expected * 3 > 300)
            expected = 100;
        SCOPED_TRACE(c.names[0]);
        EXPECT_EQ(tabs->getTabWidth(), expected);
        FTypes::Rect r;
        // The third tab is checked because its left edge, twice the tab width, would show up an
        // error in the width that the first tab, starting at 0, would hide.
        ASSERT_TRUE(tabs->getTabRect(2, r));
        EXPECT_TRUE(viewsRectIs(r, 2 * expected, 0, 3 * expected, UScheme::getCurrent()->getMetric(12)));
        root.removeView(tabs);
        tabs->release();
    }
}

// Made narrower the tabs share the view's width; made wider again they take
// their own.
TEST_F(TabViewTest, AResizedTabViewLaysItsTabsOutAnew)
{
    UTabView* tabs = make(1000);
    for (const char* name : { "A rather long tab name", "Another long tab name", "Third" })
        tabs->addView(namedView(name));
    const int32_t own = tabTextWidth("A rather long tab name") + 18;
    // These two guards make sure the names fit at 1000 pixels and don't fit at 300. With other
    // fonts the test could otherwise pass without a change of layout ever taking place.
    ASSERT_LT(own * 3, 1000);
    ASSERT_GT(own * 3, 300);
    EXPECT_EQ(tabs->getTabWidth(), own);
    tabs->setFrame(FTypes::Rect(0, 0, 300, 40), true);
    EXPECT_EQ(tabs->getTabWidth(), 100);
    EXPECT_EQ(tabs->getTabBar().getWidth(), 300);
    tabs->setFrame(FTypes::Rect(0, 0, 1000, 40), true);
    EXPECT_EQ(tabs->getTabWidth(), own);
    EXPECT_EQ(tabs->getTabBar().getWidth(), 1000);
}

TEST_F(TabViewTest, AClickSelectsATabAndRightOfTheLastIsNotHandled)
{
    UTabView* tabs = make(600);
    // The value starts with the range 0 to 0 and is attached before there are tabs. The tab view
    // has to raise the maximum to the last index, 2 for three tabs and 3 after a fourth.
    auto* value = panesValue(0, 0, 0);
    tabs->setValue(value);
    for (const char* name : { "Alpha", "Beta", "Gamma" })
        tabs->addView(namedView(name));
    EXPECT_EQ(value->getMax(), 2);
    int32_t w = tabs->getTabWidth();
    ASSERT_GT(w, 0);
    // The point w + w / 2 is the middle of the second tab, so index 1 becomes active and is
    // written to the value.
    EXPECT_TRUE(tabs->onMouseDown(FTypes::Point(w + w / 2, 5)));
    EXPECT_EQ(tabs->getActiveIndex(), 1);
    EXPECT_EQ(value->getValue(), 1);
    // One pixel past the end of the third tab. The click is reported as not handled, and the
    // selection stays where it was.
    EXPECT_FALSE(tabs->onMouseDown(FTypes::Point(3 * w + 1, 5)));
    EXPECT_EQ(tabs->getActiveIndex(), 1);

    tabs->addView(namedView("Delta"));
    EXPECT_EQ(value->getMax(), 3);

    // A value set elsewhere selects the tab; a disabled value swallows clicks.
    value->setValue(3);
    EXPECT_EQ(tabs->getActiveIndex(), 3);
    value->setEnabled(false);
    // The click on the first tab is reported as handled although nothing changes, so it doesn't
    // travel on to another view.
    EXPECT_TRUE(tabs->onMouseDown(FTypes::Point(w / 2, 5)));
    EXPECT_EQ(tabs->getActiveIndex(), 3);
    value->release();
}

TEST_F(TabViewTest, WithoutTabsNothingIsHandled)
{
    UTabView* tabs = make(300);
    // Without tabs there's no tab width to divide a click by, so the empty case is checked for
    // mouse and drawing alike.
    EXPECT_FALSE(tabs->onMouseDown(FTypes::Point(5, 5)));
    EXPECT_TRUE(tabs->draw(FTypes::Rect(0, 0, 300, 40)));
}

TEST_F(TabViewTest, TheValueSelectsOnAttachOrTakesTheActiveTab)
{
    // With this flag the value wins: it holds 2 when the view is added to the root, and the third
    // tab becomes active.
    auto* tabs = new UTabView(FTypes::Rect(0, 0, 300, 40), UTabView::kValueSelects);
    for (const char* name : { "A", "B", "C" })
        tabs->addView(namedView(name));
    auto* value = panesValue(2, 0, 2);
    tabs->setValue(value);
    root.addView(tabs);
    EXPECT_EQ(tabs->getActiveIndex(), 2);

    auto* plain = new UTabView(FTypes::Rect(0, 50, 300, 90), 0);
    for (const char* name : { "A", "B" })
        plain->addView(namedView(name));
    auto* other = panesValue(1, 0, 1);
    // Without the flag the tab view wins: its active tab 0 overwrites the value's 1 as soon as the
    // value is set, even though the view is in no root.
    plain->setValue(other);
    EXPECT_EQ(other->getValue(), 0);
    // This view was not added to the root, so the test still owns it.
    plain->release();
    value->release();
    other->release();
}

TEST_F(TabViewTest, ACloneHoldsItsOwnReferencesToTabsAndValue)
{
    UTabView* tabs = make(300);
    UView* tab = namedView("A");
    tabs->addView(tab);
    auto* value = panesValue(0, 0, 0);
    tabs->setValue(value);
    UTabView* copy = tabs->clone();
    EXPECT_EQ(copy->getTab(0), tab);
    EXPECT_EQ(copy->getValue(), value);
    // One reference belongs to the original tab view, which took it over in addView(), and one to
    // the clone. The tab itself is shared, not copied.
    EXPECT_EQ(tab->getRefCount(), 2);
    copy->release();
    EXPECT_EQ(tab->getRefCount(), 1);
    value->release();
}

TEST(ViewIdentity, AnInvisibleViewAnswersAsAPlainViewAndNeverShows)
{
    auto* v = new UInvisibleView(FTypes::Rect(0, 0, 10, 10));
    EXPECT_STREQ(v->getClassName(), "UView");
    EXPECT_FALSE(v->isTypeOf("UInvisibleView"));
    EXPECT_TRUE(v->isTypeOf("UView"));
    EXPECT_TRUE(v->isKindOf("CmObject"));
    EXPECT_FALSE(v->getFlags() & UView::kVisible);
    // Reports success yet leaves the visible flag off, so callers can't tell from the result that
    // the view stays hidden.
    EXPECT_TRUE(v->show());
    EXPECT_FALSE(v->getFlags() & UView::kVisible);
    FMessage wheel("WantsWheel");
    EXPECT_EQ(v->receiveMessage(&wheel), -1);
    // Even a clone answers with the plain view's name, so code that asks for names can't single
    // out this class at all.
    UView* copy = v->clone();
    EXPECT_STREQ(copy->getClassName(), "UView");
    copy->release();
    v->release();
}

TEST(ViewIdentity, TheViewClassesAnswerTheirNamesAndChains)
{
    struct Case
    {
        CmObject* object;
        const char* name;
        std::vector<const char*> chain;
    } cases[] = {
        { new UTabView(FTypes::Rect(0, 0, 10, 10), 0), "UTabView", { "UTabView", "UView", "CmObject" } },
        { new UExtensibleView(), "UExtensibleView", { "UExtensibleView", "UView", "CmObject" } },
        { new UView(), "UView", { "UView", "CmObject" } },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.object->getClassName(), c.name);
        for (const char* k : c.chain)
            EXPECT_TRUE(c.object->isKindOf(k)) << k;
        // The counterpart to the chain check: an answer of true to just any name would pass the
        // loop above but fail here.
        EXPECT_FALSE(c.object->isKindOf("UControl"));
        CmObject* copy = c.object->clone();
        EXPECT_STREQ(copy->getClassName(), c.name);
        copy->release();
        c.object->release();
    }
}

// ---- extensible views, with a template builder of the test's own

class RecordingController : public IController
{
public:
    CmObject* findValue(const char*) override { return nullptr; }
    int32_t notify(FMessage* message) override
    {
        // Stores a copy of the name, since the message itself needn't live longer than the call.
        messages.push_back(message->getName());
        return 0;
    }
    void attach() override { ++attached; }
    void detach() override { --attached; }
    std::vector<std::string> messages;
    int attached = 0;
};

// Size of the next extension to be built. It's global because the builder is a plain function that
// can't see the fixture; tests change it before opening, and TearDown restores it.
FTypes::Rect gExtensionFrame(0, 0, 60, 40);

// Builds a fresh view for the name "ext" and returns null for others, which is how a missing
// template is played. The caller receives the new view's reference.
UView* extensionTemplate(const char* name, IController*, UView*)
{
    if (std::string(name) != "ext")
        return nullptr;
    auto* v = new UView(gExtensionFrame, "extension");
    v->addView(new UView(FTypes::Rect(0, 0, 5, 5), "inner"));
    return v;
}

class ExtensibleViewTest : public ::testing::Test
{
protected:
    void SetUp() override { UViewTemplates::setBuilder(&extensionTemplate); }
    void TearDown() override
    {
        // The builder is global state, so it's taken out again to keep later tests from getting
        // this template.
        UViewTemplates::setBuilder(nullptr);
        gExtensionFrame = FTypes::Rect(0, 0, 60, 40);
    }
    UExtensibleView* make(int32_t style, const FTypes::Rect& frame = FTypes::Rect(0, 0, 200, 100))
    {
        value = panesValue(0, 0, 1);
        auto* v = new UExtensibleView(frame, value, style, new UView(FTypes::Rect(), "base"), &controller,
                                      "ext");
        root.addView(v);
        // The view keeps its own reference, so the test's can go at once. The member pointer is
        // then borrowed: it's valid while the view lives, and the next make() replaces it.
        value->release();
        return v;
    }
    RecordingController controller;
    PanesRoot root { FTypes::Rect(0, 0, 600, 400) };
    UIntValue* value = nullptr;
};

TEST_F(ExtensibleViewTest, TheExtensionTakesItsSideAndTheBaseTheRest)
{
    // With a frame of 200 x 100 and an extension of 60 x 40, left and right use just the width and
    // stretch the height to 100; top and bottom use just the height. On the right the split is at
    // 200 - 60 = 140, at the bottom at 100 - 40 = 60.
    struct Case
    {
        int32_t side;
        FTypes::Rect extension, base;
    } cases[] = {
        { UExtensibleView::kLeft, { 0, 0, 60, 100 }, { 60, 0, 200, 100 } },
        { UExtensibleView::kRight, { 140, 0, 200, 100 }, { 0, 0, 140, 100 } },
        { UExtensibleView::kBottom, { 0, 60, 200, 100 }, { 0, 0, 200, 60 } },
        { UExtensibleView::kTop, { 0, 0, 200, 40 }, { 0, 40, 200, 100 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        UExtensibleView* v = make(c.side);
        value->setValueNotify(1);
        ASSERT_NE(v->getExtension(), nullptr);
        EXPECT_TRUE(viewsRectIs(v->getExtension()->getFrame(), c.extension.left, c.extension.top,
                                c.extension.right, c.extension.bottom));
        EXPECT_TRUE(viewsRectIs(v->getBaseView()->getFrame(), c.base.left, c.base.top, c.base.right,
                                c.base.bottom));
        // Closing removes the extension and gives the base the full frame back. Doing so within
        // each pass also lets the next side start from the same state.
        value->setValueNotify(0);
        EXPECT_EQ(v->getExtension(), nullptr);
        EXPECT_TRUE(viewsRectIs(v->getBaseView()->getFrame(), 0, 0, 200, 100));
        root.removeView(v);
        v->release();
    }
    EXPECT_NE(std::find(controller.messages.begin(), controller.messages.end(), "View Added"),
              controller.messages.end());
    EXPECT_NE(std::find(controller.messages.begin(), controller.messages.end(), "Reset State"),
              controller.messages.end());
    // Checked after the loop, so attach and detach must balance over the four views together.
    EXPECT_EQ(controller.attached, 0);
}

TEST_F(ExtensibleViewTest, AWideExtensionLeavesTheBaseTenPixels)
{
    // An extension of 500 can't fit into 200. It's cut to 190, and the base keeps the first 10
    // pixels instead of ending up with a negative width.
    gExtensionFrame = FTypes::Rect(0, 0, 500, 40);
    UExtensibleView* v = make(UExtensibleView::kRight);
    value->setValueNotify(1);
    EXPECT_TRUE(viewsRectIs(v->getExtension()->getFrame(), 10, 0, 200, 100));
    EXPECT_TRUE(viewsRectIs(v->getBaseView()->getFrame(), 0, 0, 10, 100));
}

TEST_F(ExtensibleViewTest, WithResizeTheViewGrowsByTheExtensionAndShrinksBack)
{
    UExtensibleView* v = make(UExtensibleView::kRight | UExtensibleView::kResize);
    value->setValueNotify(1);
    // The view grows from 200 to 260, so the base keeps its size and the extension gets the added
    // strip. The growth is passed up: the root goes from 600 to 660.
    EXPECT_TRUE(viewsRectIs(v->getFrame(), 0, 0, 260, 100));
    EXPECT_TRUE(viewsRectIs(v->getExtension()->getFrame(), 200, 0, 260, 100));
    EXPECT_TRUE(viewsRectIs(root.getFrame(), 0, 0, 660, 400));
    value->setValueNotify(0);
    EXPECT_TRUE(viewsRectIs(v->getFrame(), 0, 0, 200, 100));
    EXPECT_TRUE(viewsRectIs(v->getBaseView()->getFrame(), 0, 0, 200, 100));
}

// A skin's "*" size is 2147483647: a view that large growing by its extension
// stays at that bound on every side.
TEST_F(ExtensibleViewTest, AnUnboundedViewGrowsToItsBoundAndNoFurther)
{
    const int32_t unbounded = 0x7FFFFFFF;
    gExtensionFrame = FTypes::Rect(0, 0, 50, 50);
    for (int32_t side : { UExtensibleView::kLeft, UExtensibleView::kRight, UExtensibleView::kTop,
                          UExtensibleView::kBottom }) {
        SCOPED_TRACE(side);
        // Adding 50 to the largest 32-bit integer would overflow and could give a right edge left
        // of the left one. The checks below therefore ask for ordered edges and not for exact
        // numbers.
        UExtensibleView* v = make(side | UExtensibleView::kResize, FTypes::Rect(0, 0, unbounded, unbounded));
        value->setValueNotify(1);
        ASSERT_NE(v->getExtension(), nullptr);
        // These are references into the views, so they may be read just until the value goes back
        // to 0 and the extension is removed.
        const FTypes::Rect& e = v->getExtension()->getFrame();
        const FTypes::Rect& b = v->getBaseView()->getFrame();
        EXPECT_GE(e.right, e.left);
        EXPECT_GE(e.bottom, e.top);
        EXPECT_GE(b.right, b.left);
        EXPECT_GE(b.bottom, b.top);
        EXPECT_GE(v->getFrame().right, v->getFrame().left);
        value->setValueNotify(0);
        EXPECT_EQ(v->getExtension(), nullptr);
        root.removeView(v);
        v->release();
    }
}

TEST_F(ExtensibleViewTest, ASeparatorWithInvKeepsTheBaseStretchingAndRemembersTheSize)
{
    UExtensibleView* v = make(UExtensibleView::kBottom | UExtensibleView::kSeparator | UExtensibleView::kInverse
                              | UExtensibleView::kRememberExtension);
    value->setValueNotify(1);
    auto* separator = dynamic_cast<USeparatorView*>(v->getSeparator());
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(v->getBaseView()->getAttachment(), UView::kAttachMask);
    EXPECT_EQ(v->getExtension()->getAttachment(), 0xd00);
    int32_t before = v->getExtension()->getFrame().getHeight();
    // Moves the separator as a user would. The resulting height is measured rather than computed,
    // and it must differ from the old one, or the later comparison would prove nothing.
    separator->moveBy(-10, false);
    int32_t moved = v->getExtension()->getFrame().getHeight();
    ASSERT_NE(moved, before);
    value->setValueNotify(0);
    int32_t last = 0;
    // Closing stores the extension's current height under this key. Reopening uses it in place of
    // the template's height and removes the key, so it's held just while the extension is closed.
    EXPECT_TRUE(v->getRemembered().getInt("lastExtendedSize", last));
    EXPECT_EQ(last, moved);
    value->setValueNotify(1);
    EXPECT_EQ(v->getExtension()->getFrame().getHeight(), moved);
    EXPECT_FALSE(v->getRemembered().contains("lastExtendedSize"));
}

TEST_F(ExtensibleViewTest, NoControllerOrTemplateNoExtension)
{
    auto* v = new UExtensibleView(FTypes::Rect(0, 0, 100, 50), nullptr, UExtensibleView::kLeft,
                                  new UView(FTypes::Rect(), "base"), nullptr, "ext");
    root.addView(v);
    auto* other = panesValue(1, 0, 1);
    // Here the value is already 1 and a controller is present, so the unknown template name is the
    // sole reason for having no extension. The view above lacks both value and controller.
    auto* w = new UExtensibleView(FTypes::Rect(0, 0, 100, 50), other, UExtensibleView::kLeft,
                                  new UView(FTypes::Rect(), "base"), &controller, "missing");
    root.addView(w);
    EXPECT_EQ(v->getExtension(), nullptr);
    EXPECT_EQ(w->getExtension(), nullptr);
    other->release();
}

} // namespace

#include "framework/gui/draw/utranslator.h"

namespace {

// Logs every text it is asked to translate.
class PanesLoggingTranslator : public UTranslator
{
public:
    // Logs a null text as an empty one, because a string can't be made from null, and leaves the
    // result to the base class.
    const char* translate(const char* text) override
    {
        log.push_back(text ? text : "");
        return UTranslator::translate(text);
    }
    std::vector<std::string> log;
};

TEST(LiteralCells, ACellIsTranslatedOnFirstShowAndNeverWhenNeverShown)
{
    PanesLoggingTranslator translator;
    UTranslator* saved = gTranslator;
    // The translator lives on this test's stack, so the saved pointer has to be put back before
    // the function ends.
    gTranslator = &translator;
    static ULiteral unused { "Never Shown Text" };
    static ULiteral shown { "Shown Text" };
    EXPECT_STREQ(translateLiteral(shown), "Shown Text");
    // The second call has to be answered from the cell itself: the log still holds one entry
    // afterwards.
    EXPECT_STREQ(translateLiteral(shown), "Shown Text");
    EXPECT_EQ(translator.log, (std::vector<std::string> { "Shown Text" }));
    EXPECT_FALSE(unused.translated);

    // A separator without the double-click reset shows no tooltip and translates nothing.
    PanesRoot root { FTypes::Rect(0, 0, 200, 100) };
    auto* a = new UView(FTypes::Rect(0, 0, 100, 100));
    auto* b = new UView(FTypes::Rect(102, 0, 200, 100));
    root.addView(a);
    root.addView(b);
    // The separator sits in the gap between 100 and 102. Its style of 0 leaves out the
    // double-click reset, so creating it may not add to the log.
    root.addView(new USeparatorView(a, b, 0));
    EXPECT_EQ(translator.log.size(), 1u);
    gTranslator = saved;
}

} // namespace

#include "framework/gui/views/urubberband.h"

namespace {

TEST(ViewIdentity, ARubberBandsRectAnswersItsBottomEdge)
{
    auto* band = new URubberBand(nullptr, FTypes::Rect(10, 20, 50, 60), FTypes::Point(), URubberBand::kRight);
    FTypes::Rect r;
    // The call fills the rectangle and also returns its bottom edge, 60. No tracking has taken
    // place, so the rectangle is the one given at construction.
    EXPECT_EQ(band->getRect(r), 60);
    EXPECT_TRUE(viewsRectIs(r, 10, 20, 50, 60));
    EXPECT_STREQ(band->getClassName(), "URubberBand");
    band->release();
}

} // namespace
