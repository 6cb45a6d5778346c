/*
 * Exercises the services an application shell offers to plug-ins and to its own windows: the
 * plug-in context, menu bar, comparer, about box, startup status, stop request, wait cursor,
 * floating windows and the links of the services table. Most tests start one application through
 * the fixture and call the service directly, then read back the result code and the state it left.
 * Several of these services are shared objects or globals, so a test that plugs in its own
 * handler, remover or browser takes it out again before its locals end.
 */
#include "app_test_support.h"
#include "framework/base/cmstring.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/tests/modules_service_support.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ghtmlbrowser.h"
#include "framework/gui/app/uaboutdialog.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/uhostservices.h"
#include "framework/gui/app/ushellhelpers.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/app/utooltips.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/lists/uservicesmatrixdef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

class ShellServices : public AppFixture
{
protected:
    void SetUp() override { startApp(1, "ServicesTest"); }
    void TearDown() override
    {
        // A test's runner may refer to its locals, so it is removed before the application is torn
        // down.
        UController::setModalLoopRunner(nullptr);
        AppFixture::TearDown();
    }
};

// An application that opens documents by logging them.
class ServicesApplication : public UApplication
{
public:
    using UApplication::UApplication;
    bool openDocument(const std::string& path, bool) override
    {
        opened.push_back(path);
        return true;
    }
    std::vector<std::string> opened;
};

} // namespace

// ---- Host services ----

TEST_F(ShellServices, TheContextAnswersItsFacesAndNothingElse)
{
    UPluginContext& context = UPluginContext::get();
    struct Case
    {
        FUID id;
        bool answered;
    };
    const Case cases[] = {
        { FUnknown::iid, true },           { IHostApplication::iid, true }, { IHostApplication::iid2, true },
        { IHostApplication2::iid, true },  { ISplashDisplay::iid, true },   { IHostClasses::iid, true },
        { IHostMenuBar::iid, false },
    };
    for (const Case& c : cases) {
        // The pointer starts out non-null, so a refusal must actively clear it; leaving it alone
        // would fail the check.
        void* face = reinterpret_cast<void*>(1);
        int32_t answer = context.queryInterface(c.id, &face);
        EXPECT_EQ(answer == kResultOk, c.answered);
        EXPECT_EQ(face != nullptr, c.answered);
    }
    void* primary = nullptr;
    context.queryInterface(IHostApplication::iid2, &primary);
    char name[64] = {};
    // The second id leads to the older interface, so the raw pointer has to be cast to that type
    // before it is used.
    EXPECT_EQ(static_cast<IHostApplicationObsolete*>(primary)->getApplicationName(name), kResultOk);
    EXPECT_STREQ(name, "ServicesTest");
    // Static: the counts count nothing.
    EXPECT_EQ(context.addRef(), 1);
    EXPECT_EQ(context.release(), 1);
}

TEST_F(ShellServices, TranslateCopiesOnlyWhatFitsBelowTheLength)
{
    IHostApplication& host = UPluginContext::get();
    char buffer[16];
    std::memset(buffer, 'x', sizeof(buffer));
    // "Cancel" needs six letters and a closing zero. A length of 7 just holds it; with 6 the
    // buffer is emptied instead of getting a shortened text.
    EXPECT_EQ(host.translate("Cancel", buffer, 7), kResultOk);
    EXPECT_STREQ(buffer, "Cancel");
    EXPECT_EQ(host.translate("Cancel", buffer, 6), kResultOk);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(host.translate(nullptr, buffer, 6), kInvalidArgument);
    // A length of zero is an invalid argument, because not even the closing zero would fit.
    EXPECT_EQ(host.translate("Cancel", buffer, 0), kInvalidArgument);
    int32_t reserved = 5;
    EXPECT_EQ(host.getReserved(&reserved), kResultOk);
    EXPECT_EQ(reserved, 0);
    char language[64] = {};
    host.getLanguage(language);
    EXPECT_NE(language[0], 0);
}

TEST_F(ShellServices, OpenFilePathsTakesOnlyPathsAndOpensThemOnTheMainThread)
{
    app->release();
    auto* services = new ServicesApplication(1, "ServicesTest");
    // The fixture's pointer is moved to the new application, since the one it held has just been
    // released.
    app = services;
    UPluginContext& context = UPluginContext::get();
    auto* text = new CmString("not a path");
    // An object that is not a path is turned down with kResultFalse, and the application is not
    // asked to open it.
    EXPECT_EQ(context.openFilePaths(text, nullptr), kResultFalse);
    text->release();
    EXPECT_TRUE(services->opened.empty());
    FNPath path("/tmp/song.wav", FPath::kFile);
    EXPECT_EQ(context.openFilePaths(&path, nullptr), kResultOk);
    EXPECT_EQ(services->opened, (std::vector<std::string> { "/tmp/song.wav" }));
}

TEST_F(ShellServices, TheMenuBarServiceDeclinesWithoutAnEditorApplication)
{
    // A menu bar is put in place first, so the failures below do not come from the lack of one.
    gController->setMenuBar(app->createMenuBar());
    FUnknown* made = FHostClasses::createInstance(IHostMenuBar::iid);
    ASSERT_NE(made, nullptr);
    IHostMenuBar* bar = nullptr;
    ASSERT_EQ(made->queryInterface(IHostMenuBar::iid, reinterpret_cast<void**>(&bar)), kResultOk);
    EXPECT_EQ(bar->addMenuItem(7, "File", 0, 1, "File", "Export"), kResultFailed);
    EXPECT_EQ(bar->removeMenuItems(7), kResultFailed);
    // The interface query added a reference to the one from createInstance, so both are given
    // back.
    bar->release();
    made->release();
    // Where the item would go: the p-th separator, or the end.
    UMenu* file = app->getFileMenu();
    // Separators are counted from 0: the first is at entry 3 and the second at entry 7. There is
    // no sixth, so 5 gives -1, which means the end of the menu.
    EXPECT_EQ(UHostMenuBar::separatorIndex(file, 0), 3);
    EXPECT_EQ(UHostMenuBar::separatorIndex(file, 1), 7);
    EXPECT_EQ(UHostMenuBar::separatorIndex(file, 5), -1);
}

TEST_F(ShellServices, TheComparerTellsIdentityAndOrder)
{
    FUnknown* made = FHostClasses::createInstance(IComparer::iid);
    // The factory hands out the one shared comparer and not a new object, so the test does not
    // release it.
    ASSERT_EQ(made, static_cast<FUnknown*>(&UComparer::get()));
    IComparer& comparer = UComparer::get();
    auto* a = new CmString("a");
    auto* b = new CmString("b");
    EXPECT_EQ(comparer.isSame(a, a), kResultOk);
    EXPECT_EQ(comparer.isSame(a, b), kResultFalse);
    int32_t order = 0;
    EXPECT_EQ(comparer.compare(a, b, &order), kResultOk);
    EXPECT_LT(order, 0);
    // Order is defined between two objects; the comparer is not one, so asking for it is an
    // invalid argument. Identity can still be asked, as below.
    EXPECT_EQ(comparer.compare(a, &comparer, &order), kInvalidArgument);
    // Faces that are no objects compare by their identity.
    EXPECT_EQ(comparer.isSame(&comparer, &comparer), kResultOk);
    a->release();
    b->release();
}

// ---- About box ----

TEST_F(ShellServices, AnAboutBoxWithoutBitmapShowsTheNameAndClosesOnAClick)
{
    // No bitmap is found under this id, so the box falls back to 300 by 200 and a label with the
    // application's name.
    auto* about = new UAboutDialog(false, "About", 99999, false);
    FTypes::Point size;
    about->getSize(size);
    EXPECT_EQ(size.x, 300);
    EXPECT_EQ(size.y, 200);
    // A title bar even though it was asked for without a frame.
    EXPECT_NE(about->getStyle() & 0xf0u, 0u);
    EXPECT_EQ(about->getStyle() & UWindow::kNoFrame, 0u);
    auto* name = cmCast<ULabel>(about->getFirstSubview());
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->getName(), "ServicesTest");
    // Centred on the only display.
    FTypes::Point where;
    about->getPosition(where);
    const FTypes::Rect& desk = gDesktop->getDesktopRect();
    // On a display 1000 wide starting at 0, for example, the left edge would be (1000 - 300) / 2 =
    // 350.
    EXPECT_EQ(where.x, desk.left + (desk.right - desk.left - 300) / 2);
    int32_t runs = 0;
    bool closedByClick = false;
    UController::setModalLoopRunner([&](UWindow* w) {
        ++runs;
        EXPECT_EQ(w, about);
        w->onMouseDown(FTypes::Point(150, 100));
        closedByClick = gController->isModalLoopEnded(w);
        // If the click did not close the box, the loop is ended by hand, and the failure shows up
        // in the flag after present has returned.
        if (!closedByClick)
            gController->endModal(w);
    });
    // Holds the box beyond present, whatever closing does to its first reference; the release at
    // the end pairs with this.
    about->incRef();
    about->present();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(closedByClick);
    about->release();
}

TEST_F(ShellServices, StartupStatusGoesToTheAboutBoxsStatusLine)
{
    struct Case
    {
        bool splash;
        const char* text;
        const char* shown;
    };
    // A splash box puts "Initializing: " in front of the text, a plain about box shows it as it
    // is. An empty text changes nothing, so the label keeps "before".
    const Case cases[] = {
        { true, "Loading", "Initializing: Loading" },
        { false, "Loading", "Loading" },
        { false, "", "before" },
    };
    for (const Case& c : cases) {
        auto* about = new UAboutDialog(c.splash, "About", nullptr, true);
        auto* status = new ULabel(FTypes::Rect(10, 170, 290, 190), "before", 0, 0);
        about->addView(status);
        about->setStatusLabel(status);
        app->setAboutWindow(about);
        app->setStartupStatus(c.text);
        EXPECT_STREQ(status->getName(), c.shown) << c.splash << " " << c.text;
        app->closeAbout();
        EXPECT_EQ(app->getAboutWindow(), nullptr);
    }
    // Another window as about window hears nothing and is no failure.
    app->setStartupStatus("Loading");
}

// ---- Class records ----

TEST_F(ShellServices, ShellClassesAnswerTheirKinds)
{
    struct Case
    {
        CmObject* object;
        const char* name;
        bool kind;
        bool type;
    };
    auto* alert = new UAlert;
    auto* about = new UAboutDialog(false, "About", nullptr, true);
    auto* bar = new UHostMenuBar;
    // The kind test accepts a class and its bases, the type test the exact class alone. An alert
    // is a UModalDialog and a UWindow, but UDialog is not among its bases.
    const Case cases[] = {
        { alert, "UWindow", true, false },       { alert, "UDialog", false, false },
        { alert, "UModalDialog", true, false },  { alert, "UAlert", true, true },
        { about, "UAboutDialog", true, true },   { about, "UView", true, false },
        { bar, "UHostMenuBar", true, true },     { bar, "CmObject", true, false },
        { &gToolTipCollection, "UToolTipCollection", true, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.object->isKindOf(c.name), c.kind) << c.object->getClassName() << " " << c.name;
        EXPECT_EQ(c.object->isTypeOf(c.name), c.type) << c.object->getClassName() << " " << c.name;
    }
    // The clone must keep the exact class, not fall back to a base, and it is released separately.
    CmObject* copy = bar->clone();
    EXPECT_STREQ(copy->getClassName(), "UHostMenuBar");
    copy->release();
    bar->release();
    about->release();
    alert->release();
}

TEST_F(ShellServices, StopNotificationTakesTheRequestBackAndEndsItsTimer)
{
    int32_t removed = 0;
    StopNotification::setRequestRemover([&] { ++removed; });
    UTimer* timer = gController->createTimer(&StopNotification::get(), 0, 1000);
    ASSERT_NE(timer, nullptr);
    FMessage other("Idle");
    // A message other than the timer's is left unanswered and does not call the remover.
    EXPECT_EQ(StopNotification::get().receiveMessage(&other), 0);
    EXPECT_EQ(removed, 0);
    // The extra reference keeps the timer alive through the message, so that the count can be read
    // from the release below.
    timer->incRef();
    FMessage fired("Timer");
    // The message carries the timer under the name "Timer"; that is how the receiver knows which
    // one to end.
    fired.setObject("Timer", timer, 0);
    EXPECT_EQ(StopNotification::get().receiveMessage(&fired), 1);
    EXPECT_EQ(removed, 1);
    // Only our reference is left: the controller's went with destroyTimer.
    EXPECT_EQ(timer->release(), 0);
    // Without a timer the request still goes.
    FMessage bare("Timer");
    EXPECT_EQ(StopNotification::get().receiveMessage(&bare), 1);
    EXPECT_EQ(removed, 2);
    // The remover refers to a local counter, so it is cleared before that counter goes away.
    StopNotification::setRequestRemover(nullptr);
    CmObject* copy = StopNotification::get().clone();
    EXPECT_TRUE(copy->isTypeOf("StopNotification"));
    copy->release();
}

TEST_F(ShellServices, AWaitCursorScopePutsBackWhatWasThere)
{
    struct Case
    {
        bool before;
        bool wanted;
    };
    // All four combinations matter: the scope must restore the earlier state. Switching the cursor
    // off at the end would fail for the case that began with it on and wanted it on.
    for (const Case c : { Case { false, true }, Case { true, true }, Case { true, false }, Case { false, false } }) {
        gController->setWaitCursor(c.before);
        {
            UWaitCursorScope scope(c.wanted);
            EXPECT_EQ(gController->isWaitCursor(), c.wanted);
        }
        EXPECT_EQ(gController->isWaitCursor(), c.before);
    }
    gController->setWaitCursor(false);
    // Another thread changes nothing.
    std::thread([] {
        // The scope is built and ended on the other thread, and the cursor must stay off during it
        // as well as after the join.
        UWaitCursorScope scope(true);
        EXPECT_FALSE(gController->isWaitCursor());
    }).join();
    EXPECT_FALSE(gController->isWaitCursor());
}

TEST_F(ShellServices, TheFloatingWindowControllerFindsTheWindowOfItsOwner)
{
    // Without an owner there is nothing to look up, so the window is null.
    UFloatingWindowController orphan;
    EXPECT_EQ(orphan.getWindow(), nullptr);
    EXPECT_TRUE(orphan.isKindOf("UWindowController"));
    EXPECT_TRUE(orphan.isKindOf("FController"));
    // The base class is a kind of this controller but not its exact type.
    EXPECT_FALSE(orphan.isTypeOf("UWindowController"));
    auto* owner = new UWindowController;
    auto* floating = new UDocWindow(FTypes::Rect(10, 10, 200, 100), UWindow::kWindowStyle, "floating");
    // The window belongs to the owner. The floating controller made below is not attached to it
    // and has to find it through that owner.
    floating->setController(owner);
    floating->show();
    UFloatingWindowController controller(owner);
    EXPECT_EQ(controller.getWindow(), floating);
    // The window is closed while the test still holds the controller it was given.
    floating->close();
    owner->release();
}

namespace {

using ServicesTableLinks = ServiceRegistryTest;

TEST_F(ServicesTableLinks, TheServicesTablesLinksGoThroughTheProgramsBrowser)
{
    struct Handler : IURLHandler
    {
        // Records the address and reports it as handled, so the test can read what the table asked
        // to open.
        bool open(const char* address) override
        {
            seen.push_back(address);
            return true;
        }
        std::vector<std::string> seen;
    } handler;
    GHTMLBrowser* saved = gHTMLBrowser;
    auto* browser = new GHTMLBrowser(1);
    browser->setURLHandler(&handler);
    gHTMLBrowser = browser;
    createServiceManager();
    UServicesMatrixDef table;
    // Makes sure that row 0 is the Alpha service, since the clicks and the expected subject depend
    // on it.
    ASSERT_STREQ(table.getCellText(kServiceColumnName, 0), "Alpha");
    table.clickCell(kServiceColumnWebsite, 0);
    table.clickCell(kServiceColumnContact, 0);
    // The global gets its old browser back before the test's browser is released, so it does not
    // point at a released object in between.
    gHTMLBrowser = saved;
    browser->release();
    // Stops here unless both clicks arrived, because the next checks index into the list.
    ASSERT_EQ(handler.seen.size(), 2u);
    EXPECT_EQ(handler.seen[0], table.getCellText(kServiceColumnWebsite, 0));
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test:
    // the contact address, then the subject, with more text allowed after it.
    EXPECT_EQ(handler.seen[1].rfind(std::string(table.getCellText(kServiceColumnContact, 0)) + "?subject=Alpha", 0), 0u)
        << handler.seen[1];
}

} // namespace
