// The UI event runtime: handlers per view and event, clicks and moves from
// the shell, switches turned on and off, modal windows, destroyed views, and
// what the builder attaches to a switch.
#include "description_builder_support.h"

#include "framework/core/fcomponentregistry.h"
#include "framework/core/fscriptobject.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/uieventhook.h"
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/description/uieventcollection.h"
#include "framework/gui/description/uiscriptcontext.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uanimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by all recorders. A test that clears it compares only the calls made since then.
std::vector<std::string> gUIEventLog;

// Logs its starts and stops under its name.
class UIEventsRecorder : public UIEventHandler
{
public:
    explicit UIEventsRecorder(std::string n)
        : name(std::move(n))
    {
    }
    // A recorder never reports that it has finished, so the collection goes on treating it as the
    // running handler. The stop entries expected in the tests depend on that.
    void start() override { gUIEventLog.push_back("start " + name); }
    void stop(bool immediate) override { gUIEventLog.push_back((immediate ? "stop now " : "stop later ") + name); }
    std::string name;
};

class UIEvents : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1);
        gUIEventLog.clear();
    }
    void TearDown() override
    {
        // The handlers go first, while the windows and views they are bound to still exist. The
        // collection is global, so anything left in it would reach the next test.
        gEventCollection.clear();
        UIScriptContext::deleteGlobal();
        AppFixture::TearDown();
        UIWizard::destroyInstance();
    }

    // The parent takes over the new view, so a test releases it only after removing it from the
    // parent.
    UView* addView(UView* parent, const FTypes::Rect& r, const char* name)
    {
        auto* v = new UView(r, name);
        parent->addView(v);
        return v;
    }

    void handle(UView* view, int32_t index, const char* name)
    {
        gEventCollection.setHandler(view, index, new UIEventsRecorder(name));
    }
};

} // namespace

TEST_F(UIEvents, AClickFiresTheLowestOfOverlappingSiblingsAndASubviewBeforeItsParent)
{
    UView* lower = addView(window, FTypes::Rect(10, 10, 60, 60), "lower");
    UView* upper = addView(window, FTypes::Rect(30, 30, 90, 90), "upper");
    UView* inner = addView(lower, FTypes::Rect(0, 0, 10, 10), "inner");
    handle(lower, kUIEventMouseDown, "lower");
    handle(upper, kUIEventMouseDown, "upper");
    handle(inner, kUIEventMouseDown, "inner");

    // Point 40,40 lies in both siblings (10 to 60 and 30 to 90) and the lower one gets it; 80,80
    // lies in the upper one only. Point 12,12 is 2,2 within "lower", which is inside "inner".
    gEventCollection.onMouseDown(window, FTypes::Point(40, 40));
    gEventCollection.onMouseDown(window, FTypes::Point(80, 80));
    gEventCollection.onMouseDown(window, FTypes::Point(12, 12));
    // No stop is logged between the starts, because a running handler is kept per view: starting
    // one on "upper" leaves the one on "lower" alone.
    EXPECT_EQ(gUIEventLog, (std::vector<std::string> { "start lower", "start upper", "start inner" }));

    // No handler for the event: the running one is asked to stop, not stopped.
    gUIEventLog.clear();
    gEventCollection.onMouseUp(window, FTypes::Point(12, 12));
    EXPECT_EQ(gUIEventLog, (std::vector<std::string> { "stop later inner" }));
}

TEST_F(UIEvents, WhileAModalWindowIsOpenOtherWindowsFireNothing)
{
    UView* target = addView(window, FTypes::Rect(0, 0, 50, 50), "target");
    handle(target, kUIEventMouseDown, "down");
    handle(target, kUIEventMouseOver, "over");
    auto* dialog = new AppShownWindow(FTypes::Rect(0, 0, 100, 100), "dialog", 0);
    ASSERT_NE(gDesktop, nullptr);
    // Being in the modal plane is what blocks the other windows; the dialog needs no further call.
    gDesktop->getModalPlane()->addView(dialog);
    gEventCollection.onMouseDown(window, FTypes::Point(5, 5));
    gEventCollection.onMouseMove(window, FTypes::Point(5, 5));
    EXPECT_TRUE(gUIEventLog.empty());
    gDesktop->getModalPlane()->removeView(dialog);
    dialog->release();
    // Removing the dialog is enough to let clicks through again. The move made in the meantime is
    // dropped and not made up for, so "over" does not appear.
    gEventCollection.onMouseDown(window, FTypes::Point(5, 5));
    EXPECT_EQ(gUIEventLog, (std::vector<std::string> { "start down" }));
}

TEST_F(UIEvents, MovesFireOverAndOutOnceEach)
{
    UView* a = addView(window, FTypes::Rect(0, 0, 50, 50), "a");
    UView* plain = addView(window, FTypes::Rect(60, 0, 100, 50), "plain");
    handle(a, kUIEventMouseOver, "a over");
    handle(a, kUIEventMouseOut, "a out");
    gEventCollection.onMouseMove(window, FTypes::Point(5, 5));
    gEventCollection.onMouseMove(window, FTypes::Point(6, 6));
    gEventCollection.onMouseMove(window, FTypes::Point(70, 5));
    // The move to 6,6 stays inside "a" and logs nothing. Leaving starts "a out", and since a view
    // runs one handler at a time, "a over" is stopped first.
    EXPECT_EQ(gUIEventLog, (std::vector<std::string> { "start a over", "stop now a over", "start a out" }));
    // A view without handlers still becomes the hover view; otherwise "a" would not count as left.
    EXPECT_EQ(gEventCollection.getHoverView(), plain);

    // The hover view's end clears the hover state.
    window->removeView(plain);
    plain->release();
    EXPECT_EQ(gEventCollection.getHoverView(), nullptr);
    gUIEventLog.clear();
    gEventCollection.onMouseMove(window, FTypes::Point(5, 5));
    // Over again: the "out" handler still running is stopped at once.
    EXPECT_EQ(gUIEventLog, (std::vector<std::string> { "stop now a out", "start a over" }));
}

TEST_F(UIEvents, ADestroyedViewsBindingsAreGone)
{
    UView* doomed = addView(window, FTypes::Rect(0, 0, 50, 50), "doomed");
    handle(doomed, kUIEventSwitchOn, "on");
    EXPECT_TRUE(gEventCollection.hasEntry(doomed));
    window->removeView(doomed);
    doomed->release();
    // The pointer no longer leads to a view and serves as a lookup key only. The collection must
    // not follow it, here or in fireEvent, which answers 0 when it starts nothing.
    EXPECT_FALSE(gEventCollection.hasEntry(doomed));
    EXPECT_EQ(gEventCollection.fireEvent(doomed, kUIEventSwitchOn), 0);
    EXPECT_TRUE(gUIEventLog.empty());
}

TEST_F(UIEvents, TheFirstHandlerConnectsTheShellAndTheSwitches)
{
    UView* target = addView(window, FTypes::Rect(0, 0, 50, 50), "target");
    handle(target, kUIEventMouseDown, "down");
    handle(target, kUIEventSwitchOn, "on");
    // The test installs neither hook itself; both have to be in place once handlers have been set.
    ASSERT_NE(IUIEventHook::get(), nullptr);
    ASSERT_NE(ISwitchServices::get(), nullptr);
    // These calls go through the two interfaces and not straight to the collection. Both events
    // belong to one view, so the second stops the first handler at once.
    IUIEventHook::get()->onMouseDown(window, FTypes::Point(5, 5));
    ISwitchServices::get()->fireEvent(target, kUIEventSwitchOn, "onSwitchon");
    EXPECT_EQ(gUIEventLog, (std::vector<std::string> { "start down", "stop now down", "start on" }));
}

namespace {

// The events show the forms a handler can take: a bare name is an animation, "script:" names an
// entry of the scripts section and "inline:" carries the code itself. "rotate" and "blend" are
// known without being declared in the skin; "nosuch" is not known.
const char kUIEventsSwitchSkin[] =
    "<skin>"
    "<scripts><script name=\"say\">view.title = 'said'</script></scripts>"
    "<template name=\"t\" size=\"0,0,100,100\">"
    "<switch name=\"s\" size=\"0,0,20,20\" style=\"\" bitmap=\"sw\" onSwitchon=\"rotate\" onSwitchoff=\"blend\""
    " onMousedown=\"script:say\" onMouseup=\"inline:view.title = 'inline'\" onMouseover=\"nosuch\"/>"
    "</template></skin>";

// The switch's two-state bitmap, made rather than read.
void uiEventsAddSwitchBitmap()
{
    // At 20 by 40 the bitmap holds two pictures of the switch's 20 by 20, one above the other. The
    // node goes into the loaded description, so this has to run after builderLoad and before
    // createView, which looks up "sw".
    auto* node = new FBitmapNode;
    node->setName("sw");
    node->setBitmap(new UDIBitmap(UPoint(20, 40), 32));
    UIWizard::getInstance()->getDescription()->getRoot()->getResources()->addChildSorted(node);
}

} // namespace

TEST_F(UIEvents, ASwitchsAnimationsReplaceEachOtherAtOnce)
{
    BuilderController controller;
    // The value is found by the switch's name, "s".
    controller.addValue("s", new UIntValue(0, 1));
    builderLoad(kUIEventsSwitchSkin);
    uiEventsAddSwitchBitmap();
    UView* built = UIWizard::getInstance()->createView("t", &controller, nullptr);
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(built->getSubviewCount(), 1);
    UView* sw = built->getSubviews()->front();
    // The cast gives null both for a missing handler and for one of another class, so the asserts
    // below cover the two cases.
    auto* on = dynamic_cast<UAnimationExecutor*>(gEventCollection.getHandler(sw, kUIEventSwitchOn));
    auto* off = dynamic_cast<UAnimationExecutor*>(gEventCollection.getHandler(sw, kUIEventSwitchOff));
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    // No animation of that name, and no scripts without a context.
    EXPECT_EQ(gEventCollection.getHandler(sw, kUIEventMouseOver), nullptr);
    EXPECT_EQ(gEventCollection.getHandler(sw, kUIEventMouseDown), nullptr);
    EXPECT_EQ(gEventCollection.getHandler(sw, kUIEventMouseUp), nullptr);

    EXPECT_EQ(gEventCollection.fireEvent(sw, kUIEventSwitchOn), 1);
    EXPECT_TRUE(on->getAnimation()->isRunning());
    gEventCollection.fireEvent(sw, kUIEventSwitchOff);
    EXPECT_FALSE(on->getAnimation()->isRunning()) << "stopped at once";
    EXPECT_TRUE(off->getAnimation()->isRunning());
    // Both handlers belong to the one entry of the view, and that entry names the handler started
    // last as the active one.
    EXPECT_EQ(off->getEntry()->getActive(), off);
    built->release();
    EXPECT_FALSE(gEventCollection.hasEntry(sw));
}

TEST_F(UIEvents, ScriptHandlersNeedTheScriptContext)
{
    // The test's own registry takes the place of the global one, which is put back at the end.
    FComponentRegistry* savedRegistry = gComponentRegistry;
    auto* registry = new FComponentRegistry;
    auto* engines = new FScriptEngineList;
    // Scripts have to be enabled before createView, because the handlers are attached during
    // building. Without a context, as in the test above, the same skin gets none for these events.
    ASSERT_TRUE(UIScriptContext::enableScripts());
    BuilderController controller;
    controller.addValue("s", new UIntValue(0, 1));
    builderLoad(kUIEventsSwitchSkin);
    uiEventsAddSwitchBitmap();
    UView* built = UIWizard::getInstance()->createView("t", &controller, nullptr);
    ASSERT_NE(built, nullptr);
    UView* sw = built->getSubviews()->front();
    ASSERT_NE(gEventCollection.getHandler(sw, kUIEventMouseDown), nullptr);
    ASSERT_NE(gEventCollection.getHandler(sw, kUIEventMouseUp), nullptr);
    gEventCollection.fireEvent(sw, kUIEventMouseDown);
    // A script's view.title is the view's name.
    EXPECT_STREQ(sw->getName(), "said");
    gEventCollection.fireEvent(sw, kUIEventMouseUp);
    EXPECT_STREQ(sw->getName(), "inline");
    // Taken down from user to provider: the view, the handlers, the builder, the script context,
    // then the engines and the registry. TearDown repeats three of these calls, so they must bear
    // being called twice.
    built->release();
    gEventCollection.clear();
    UIWizard::destroyInstance();
    UIScriptContext::deleteGlobal();
    delete engines;
    delete registry;
    gComponentRegistry = savedRegistry;
}
