/*
 * Tests the window browser, the informer behind its tree, and the window factories that components
 * register. BrowserFixture starts the application in mode 0, where the browser runs as a modal
 * dialog; BrowserWindowFixture derives from it and asks for mode 1, where the browser is an
 * ordinary window. The tests open small named documents, press the browser's buttons through their
 * tags and then look at the windows that remain. Stacking matters throughout, because a document
 * opened later lies in front of the earlier ones.
 */
#include "windows_test_support.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fhostclasses.h"
#include "framework/editor/gtree.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/gui/windows/gwindowsbrowser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// An application of mode 0, where the browser is a modal dialog.
class BrowserFixture : public WindowsFixture
{
protected:
    UApplication* makeApplication() override { return new UApplication(0, "WindowsTest"); }

    // Shows the window and pumps before returning, so the caller finds it already open and in
    // front of those opened earlier.
    UDocWindow* openDocument(const char* name, const FTypes::Rect& frame)
    {
        auto* window = new UDocWindow(frame, UWindow::kWindowStyle, name);
        window->show();
        pump();
        return window;
    }

    // The entries below the root as "name@depth", in walk order.
    static std::vector<std::string> treeLines(GWindowsInformer* informer)
    {
        std::vector<std::string> lines;
        GTreeIterator it(informer->getTree(), 9);
        while (GTreeEntry* entry = it.next()) {
            auto* window = cmCast<UWindow>(entry->getObject());
            // The iterator can also return the root, whose object is the desktop; it is left out
            // of the lines.
            if (!window || window == gDesktop)
                continue;
            // Depth is the number of ancestors. A top-level window has just the root above it and
            // gets 1, a child window of it gets 2.
            int32_t depth = 0;
            for (GTreeEntry* up = entry->getParentEntry(); up; up = up->getParentEntry())
                ++depth;
            lines.push_back(std::string(window->getName()) + "@" + std::to_string(depth));
        }
        return lines;
    }

    static void press(UView* view, int32_t tag)
    {
        // Setting the value with notification makes the view react as it does to a click. A failed
        // ASSERT leaves this helper alone, so the calling test still runs on.
        UControl* control = UModalDialog::findControl(view, tag);
        ASSERT_NE(control, nullptr) << tag;
        control->getValue()->setValueNotify(1);
    }
};

TEST_F(BrowserFixture, TheTreeListsOpenWindowsWithTheirChildWindows)
{
    UDocWindow* a = openDocument("A", FTypes::Rect(100, 100, 300, 300));
    openDocument("B", FTypes::Rect(150, 150, 350, 350));
    UDocWindow* c = openDocument("C", FTypes::Rect(200, 200, 300, 300));
    // With an owner, C no longer counts as a top-level window and must show up under A, although
    // it was opened last.
    a->addChildWindow(c);
    auto* informer = new GWindowsInformer;
    std::vector<std::string> lines = treeLines(informer);
    // Top-level windows front first; the child below its owner.
    EXPECT_EQ(lines, (std::vector<std::string> { "B@1", "A@1", "C@2" }));

    FString name;
    EXPECT_TRUE(informer->getObjectName(a, name));
    EXPECT_STREQ(name.text(), "A");
    // The informer is itself a CmObject but no window, so it has no name to give.
    EXPECT_FALSE(informer->getObjectName(informer, name));

    // A window that goes leaves the tree when the desktop tells of it.
    c->close();
    // The notice is sent by hand. What triggers the rebuild is the sender being gDesktop; the 1
    // has no influence.
    informer->update(gDesktop, 1);
    EXPECT_EQ(treeLines(informer), (std::vector<std::string> { "B@1", "A@1" }));
    informer->release();
}

TEST_F(BrowserFixture, MinimizeInModeAllAlsoMinimizesChildWindows)
{
    UDocWindow* a = openDocument("A", FTypes::Rect(100, 100, 300, 300));
    UDocWindow* b = openDocument("B", FTypes::Rect(150, 150, 350, 350));
    UDocWindow* c = openDocument("C", FTypes::Rect(200, 200, 300, 300));
    a->addChildWindow(c);
    // The view is used on its own, without a dialog or window around it, since its buttons work on
    // the desktop's windows.
    auto* view = new GWindowsBrowserView(FTypes::Rect(0, 0, 450, 350));
    // The mode is chosen before the button is pressed, because the press acts at once on the
    // windows the mode covers.
    view->getModeValue()->setValue(GWindowsBrowserView::kAll);
    press(view, GWindowsBrowserView::kTagMinimize);
    EXPECT_TRUE(a->isMinimized());
    EXPECT_TRUE(b->isMinimized());
    // C is a child window of A, so this is the check that the mode reaches beyond the top-level
    // windows.
    EXPECT_TRUE(c->isMinimized());
    // The cascade option is as it was before.
    EXPECT_FALSE(UWindow::getMinimizeChildren());
    press(view, GWindowsBrowserView::kTagRestore);
    EXPECT_FALSE(a->isMinimized());
    EXPECT_FALSE(c->isMinimized());
    view->release();
}

TEST_F(BrowserFixture, CloseInModeAllAsksOnlyTheTopLevelWindows)
{
    UDocWindow* a = openDocument("A", FTypes::Rect(100, 100, 300, 300));
    openDocument("B", FTypes::Rect(150, 150, 350, 350));
    UDocWindow* c = openDocument("C", FTypes::Rect(200, 200, 300, 300));
    a->addChildWindow(c);
    auto* view = new GWindowsBrowserView(FTypes::Rect(0, 0, 450, 350));
    view->getModeValue()->setValue(GWindowsBrowserView::kAll);
    press(view, GWindowsBrowserView::kTagClose);
    // Pumping lets the closing finish before the remaining windows are counted.
    pump();
    EXPECT_TRUE(documentWindows().empty());
    // The switch is static in UWindow and shared by all windows, so it has to be off again once
    // the press is done.
    EXPECT_FALSE(UWindow::getCloseWhileModal());
    view->release();
}

TEST_F(BrowserFixture, InModeZeroTheBrowserRunsAsAModalDialogWithActivate)
{
    openDocument("A", FTypes::Rect(100, 100, 300, 300));
    std::string shown;
    bool activate = false;
    // The runner takes the place of the modal loop and is called from within openWindowsBrowser().
    // It notes what it needs while the dialog is alive, since the dialog may be gone when the call
    // returns.
    UController::setModalLoopRunner([&](UWindow* w) {
        shown = w->getClassName();
        activate = UModalDialog::findControl(w, GWindowsBrowserView::kTagActivate) != nullptr;
        press(w, GWindowsBrowserView::kTagOk);
        // If OK has not hidden the dialog, the modal state is ended here, so that
        // openWindowsBrowser() can return.
        if (w->isVisible())
            gController->endModal(w);
    });
    ASSERT_EQ(UWindowServices::get().getApplicationMode(), 0);
    openWindowsBrowser();
    EXPECT_EQ(shown, "GWindowsBrowserDialog");
    EXPECT_TRUE(activate);
}

class BrowserWindowFixture : public BrowserFixture
{
protected:
    UApplication* makeApplication() override { return new UApplication(1, "WindowsTest"); }
};

TEST_F(BrowserWindowFixture, InAnyOtherModeTheBrowserIsAWindowWithoutActivate)
{
    // The mode is read back from the services and not taken from the constructor argument; if it
    // still reads 0, the browser would be a dialog and the checks below would not apply.
    if (UWindowServices::get().getApplicationMode() == 0)
        GTEST_SKIP() << "the application runs in mode 0";
    openWindowsBrowser();
    pump();
    UWindow* browser = gDesktop->findWindow("GWindowsBrowserWindow");
    ASSERT_NE(browser, nullptr);
    // The Activate button belongs to the dialog form; finding Minimize proves that the search
    // itself works on this window.
    EXPECT_EQ(UModalDialog::findControl(browser, GWindowsBrowserView::kTagActivate), nullptr);
    EXPECT_NE(UModalDialog::findControl(browser, GWindowsBrowserView::kTagMinimize), nullptr);
    // A second call brings the same window to the front.
    openWindowsBrowser();
    // The count runs over all windows by class, so a second browser would be noticed even if it
    // lay behind the first.
    std::vector<UWindow*> all = gDesktop->getAllWindows();
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](UWindow* w) { return w->isKindOf("GWindowsBrowserWindow"); }),
              1);
    browser->requestClose();
}

TEST_F(BrowserFixture, ADoubleClickOnAnEntryBringsItsWindowToTheFront)
{
    openDocument("A", FTypes::Rect(100, 100, 300, 300));
    openDocument("B", FTypes::Rect(150, 150, 350, 350));
    auto* informer = new GWindowsInformer;
    GTreeEntry* entryA = nullptr;
    GTreeIterator it(informer->getTree(), 9);
    // Entries are matched by the window they stand for, not by their position, so the test does
    // not depend on the stacking.
    while (GTreeEntry* entry = it.next())
        if (entry->getObject() == findWindow("A"))
            entryA = entry;
    ASSERT_NE(entryA, nullptr);
    // A single click (or a second bit) does nothing.
    EXPECT_FALSE(informer->editCell(entryA, FTypes::Rect(), 0, nullptr, 0));
    // 3 contains the accepted bit 1, but bit 2 is set as well and rules it out.
    EXPECT_FALSE(informer->editCell(entryA, FTypes::Rect(), 0, nullptr, 3));
    EXPECT_EQ(documentWindows().front(), "B");
    EXPECT_TRUE(informer->editCell(entryA, FTypes::Rect(), 0, nullptr, 1));
    pump();
    EXPECT_EQ(documentWindows().front(), "A");
    informer->release();
}

TEST_F(BrowserWindowFixture, TheBrowserWindowRemembersItsPlace)
{
    if (UWindowServices::get().getApplicationMode() == 0)
        GTEST_SKIP() << "the application runs in mode 0";
    // The window's own memory of an earlier browser in this process would win when it is shown.
    if (FDefaults* own = gDefaultPool->getDefaults("GWindowsBrowserWindow", 0, false)) {
        own->remove("Location");
        own->remove("Size");
    }
    FDefaults* group = gDefaultPool->getDefaults("GWindowsBrowser", 0, true);
    // These values must be in the defaults before the window is constructed, because the
    // constructor is what picks them up here; the window is not shown in this test.
    group->setInt("XPos", 120);
    group->setInt("YPos", 140);
    group->setInt("Width", 400);
    group->setInt("Height", 380);
    auto* browser = new GWindowsBrowserWindow;
    FTypes::Point where;
    FTypes::Point size;
    browser->getPosition(where);
    browser->getSize(size);
    EXPECT_EQ(where, FTypes::Point(120, 140));
    EXPECT_EQ(size, FTypes::Point(400, 380));
    // The new place differs from the stored one in both coordinates, so the values read back below
    // must have been written by the close.
    browser->setPosition(FTypes::Point(200, 210));
    browser->close();
    pump();
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(group->getInt("XPos", x));
    ASSERT_TRUE(group->getInt("YPos", y));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 210);
}

// A component's factory: claims windows named by its id.
class PlugTestFactory : public IPlugWindowFactory
{
public:
    explicit PlugTestFactory(const char* id)
        : id(id)
    {
    }
    int32_t queryInterface(const FUID&, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is kept for the tests to read; reaching zero deletes nothing, because the
    // factories live on the test's stack.
    int32_t addRef() override { return ++count; }
    int32_t release() override { return --count; }
    const char* getFactoryId() override { return id.c_str(); }
    int32_t isManaged(IWindow* window, FUnknown*) override
    {
        // Each query is recorded, including one with a null window, so a test can see what the
        // component was asked. The answer 0 means managed, 1 not managed.
        askedWith.push_back(window);
        return managed ? 0 : 1;
    }
    FUnknown* createWindow(FUnknown*) override
    {
        auto* window = new UDocWindow(FTypes::Rect(0, 0, 100, 100), UWindow::kWindowStyle, id.c_str());
        return static_cast<IWindow*>(window);
    }

    std::string id;
    bool managed = true;
    // Starts at 1 for the creator's own reference; a registered factory therefore reads 2.
    std::atomic<int32_t> count { 1 };
    std::vector<IWindow*> askedWith;
};

TEST_F(BrowserFixture, ComponentFactoriesRegisterThroughThePlugInFace)
{
    FUnknown* made = FHostClasses::createInstance(IWindowManager::iid);
    ASSERT_NE(made, nullptr);
    IWindowManager* plug = nullptr;
    ASSERT_EQ(made->queryInterface(IWindowManager::iid, reinterpret_cast<void**>(&plug)), kResultOk);
    // The interface obtained by the query has its own reference, so the first one can go now; plug
    // is released at the end.
    made->release();
    PlugTestFactory first("Plug");
    PlugTestFactory second("Plug");
    // Other factories may be registered already, so the checks compare against this count and not
    // against zero.
    int32_t before = manager->countFactories();
    EXPECT_EQ(plug->addWindowFactory(&first), kResultOk);
    EXPECT_EQ(plug->addWindowFactory(&second), kResultOk);
    EXPECT_EQ(manager->countFactories(), before + 2);
    EXPECT_EQ(first.count, 2);
    // Two factories share the id "Plug"; the lookup answers with the one added first.
    auto* found = cmCast<UPlugWindowFactory>(manager->findFactory("Plug"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->getPlugFactory(), &first);

    // Only a window named by the id is the factory's; no window reaches the component as null.
    auto* named = new UDocWindow(FTypes::Rect(0, 0, 50, 50), UWindow::kWindowStyle, "Plug");
    auto* other = new UDocWindow(FTypes::Rect(0, 0, 50, 50), UWindow::kWindowStyle, "Other");
    EXPECT_TRUE(found->isFactoryOf(named));
    EXPECT_FALSE(found->isFactoryOf(other));
    EXPECT_TRUE(found->includeInLayouts(nullptr, nullptr));
    ASSERT_FALSE(first.askedWith.empty());
    EXPECT_EQ(first.askedWith.back(), nullptr);
    // From here the component disowns its windows. Storing must then fail and leave the attributes
    // empty, even though the name still matches the id.
    first.managed = false;
    FAttributes state;
    EXPECT_FALSE(found->storeWindowState(named, state, nullptr));
    EXPECT_EQ(state.getMemberCount(), 0);
    named->close();
    other->close();

    // The earliest of one id goes first; an unknown id answers 1.
    EXPECT_EQ(plug->removeWindowFactory(&second), kResultOk);
    // Removal goes by id and not by pointer: second was passed in, yet first is the one dropped,
    // and its count falls from 2 to 1.
    EXPECT_EQ(first.count, 1);
    auto* left = cmCast<UPlugWindowFactory>(manager->findFactory("Plug"));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->getPlugFactory(), &second);
    // The same in reverse: first is passed in, and second, the last one left under the id, goes.
    EXPECT_EQ(plug->removeWindowFactory(&first), kResultOk);
    EXPECT_EQ(second.count, 1);
    PlugTestFactory stranger("Nobody");
    EXPECT_EQ(plug->removeWindowFactory(&stranger), 1);
    EXPECT_EQ(manager->countFactories(), before);
    plug->release();
}

TEST_F(BrowserFixture, ARestoredWindowThatDefersUpdatesStaysDeferredAndIsShown)
{
    class DeferringFactory : public WindowsTestFactory
    {
    public:
        using WindowsTestFactory::WindowsTestFactory;
        UWindow* createWindow(CmObject* context) override
        {
            UWindow* window = WindowsTestFactory::createWindow(context);
            // Deferral is switched on inside the creation, so the window is already deferred when
            // restoreWindow() gets it.
            window->setUpdateDeferred(true);
            return window;
        }
    };
    auto* factory = new DeferringFactory("Deferring");
    factory->release();
    FAttributes state;
    UWindow* window = factory->restoreWindow(state, nullptr);
    ASSERT_NE(window, nullptr);
    // The state is empty, so showing the window cannot depend on any stored value.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->getState() & UWindow::kStateApplied);
    window->close();
}

} // namespace
