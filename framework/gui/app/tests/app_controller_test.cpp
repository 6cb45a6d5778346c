/*
 * Drives the controller and the application object through a headless backend whose clock and
 * input the tests set themselves. Nothing runs on its own: a test injects an event, posts a
 * message or moves the clock, then calls processEvents, onIdle or pump and reads what the
 * receivers and the scripted alerts recorded. Most tests share the fixture's application and
 * window, while some put a recording subclass in the application's place. The controller, the
 * event handler, the messenger and the skin manager are globals, so handlers and objects that live
 * on a test's stack are taken out again before it ends.
 */
#include "app_test_support.h"

#include "framework/base/cmstring.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/uskinloader.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/lists/umenu.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fhostclasses.h"
#include "framework/files/fnapplication.h"

#include <fstream>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using platform::ui::EventType;

// Counts the "Idle" messages and records what else it hears.
class AppIdleCounter : public CmObject
{
public:
    // Sorts messages by name: "Idle" keeps the tick count it carries, "Timer" keeps the
    // controller's time and the timer that sent it, and other names go to the shared log. Both
    // vectors grow by one entry per message, so their size is the number of deliveries.
    int32_t receiveMessage(FMessage* message) override
    {
        if (message->isName("Idle")) {
            ticks.push_back(message->getInt("CurrentTicks"));
            return 1;
        }
        if (message->isName("Timer")) {
            timers.push_back({ gController->getTicks(), message->getObject("Timer") });
            return 1;
        }
        if (log)
            log->push_back(std::string("posted ") + message->getName());
        // Asks for a change notice from inside a delivery. It is deferred, so dependents hear of
        // it only when the loop flushes, after this message is done.
        if (noticeSource)
            noticeSource->deferChanged();
        return 1;
    }
    void update(CmObject*, int32_t) override
    {
        if (log)
            log->push_back("notice");
    }
    std::vector<int64_t> ticks;
    std::vector<std::pair<int32_t, CmObject*>> timers;
    std::vector<std::string>* log = nullptr;
    CmObject* noticeSource = nullptr;
};

class AppController : public AppFixture
{
};

// The controller lends the file system's application records the display:
// a process with a shown window comes to the front, for as long as the
// controller lives.
TEST_F(AppController, ApplicationRecordsBringWindowsUpThroughTheDisplay)
{
    // Checked before startApp, because it is the controller that installs the activation object.
    ASSERT_EQ(FNApplication::getWindowActivation(), nullptr);
    startApp(2);
    FNApplication::IWindowActivation* windows = FNApplication::getWindowActivation();
    ASSERT_NE(windows, nullptr);
    EXPECT_FALSE(windows->bringProcessToFront(getpid())) << "no window shown yet";
    ui->showWindow(windowId, true);
    ASSERT_TRUE(windows->bringProcessToFront(getpid()));
    EXPECT_EQ(ui->getFocusWindow(), windowId);
    // Another process id has no window on this display, so the call reports failure.
    EXPECT_FALSE(windows->bringProcessToFront(getpid() + 1));
    // The fixture's teardown done early, to see what the end of the controller leaves behind. The
    // window leaves the event handler before it is released, and both members are cleared so that
    // no dangling pointer stays in the fixture.
    gEventHandler->removeWindowHandlers(window);
    window->release();
    window = nullptr;
    app->release();
    app = nullptr;
    EXPECT_EQ(FNApplication::getWindowActivation(), nullptr);
}

TEST_F(AppController, IdleWorkRunsWhenDueAndRearmsTenMillisecondsAhead)
{
    startApp(1);
    AppIdleCounter counter;
    gController->addIdleHandler(&counter);
    ui->setTime(1000);
    gController->onIdle();
    // The first pass finds no later due time, runs at 1000 and sets the next one to 1000 + 10.
    EXPECT_EQ(counter.ticks, (std::vector<int64_t> { 1000 }));
    EXPECT_EQ(UController::getNextIdleTime(), 1010u);
    ui->setTime(1004);
    gController->onIdle();
    EXPECT_EQ(counter.ticks.size(), 1u) << "6 ms before the due time";
    // The due time is 1010. A pass at 1004 is 6 ms early and does nothing; at 1005 it is 5 ms
    // early, which counts as due, and the next time is reckoned from the actual pass: 1005 + 10 =
    // 1015.
    ui->setTime(1005);
    gController->onIdle();
    EXPECT_EQ(counter.ticks.size(), 2u) << "within 5 ms of the due time";
    EXPECT_EQ(UController::getNextIdleTime(), 1015u);

    // 1016 lies 11 ms ahead of the clock, further than a normal pass ever sets it, so it is taken
    // as stale. That pass only resets it to 0 and does no work; the following pass runs.
    UController::setNextIdleTime(1005 + 11);
    gController->onIdle();
    EXPECT_EQ(counter.ticks.size(), 2u);
    EXPECT_EQ(UController::getNextIdleTime(), 0u) << "a due time more than 10 ms ahead is reset";
    gController->onIdle();
    EXPECT_EQ(counter.ticks.size(), 3u);
    gController->removeIdleHandler(&counter);
}

TEST_F(AppController, IdleTimerDrivesIdleWorkAcrossTheClockWrap)
{
    startApp(1);
    AppIdleCounter counter;
    gController->addIdleHandler(&counter);
    // 256 ms before the 32-bit clock wraps. Twenty steps of 40 ms make 800 ms, so the seventh step
    // crosses zero and the last pass sees 800 - 256 = 544. A plain "now >= due" comparison would
    // fail around the crossing.
    ui->setTime(0xFFFFFF00u);
    UController::setNextIdleTime(0xFFFFFF00u);
    gEventHandler->startIdleTimer();
    for (int32_t i = 0; i < 20; ++i) {
        ui->advance(40);
        pump();
    }
    gEventHandler->stopIdleTimer();
    EXPECT_EQ(counter.ticks.size(), 20u) << "one pass per 40 ms tick, on both sides of the wrap";
    EXPECT_LT(counter.ticks.back(), 0x1000) << "the clock went past 2^32";
    gController->removeIdleHandler(&counter);
}

TEST_F(AppController, SuspendedIdleStopsIdleWorkButNotTheMouseCheck)
{
    startApp(1);
    AppIdleCounter counter;
    gController->addIdleHandler(&counter);
    // The call returns the previous setting, hence false here and true when the suspension is
    // lifted below.
    EXPECT_FALSE(gController->setIdleSuspended(true));
    auto move = windowEvent(EventType::mouseMove);
    // The position is relative to the window; the expected global move of 107,108 is this point
    // plus the window's origin at 100,100.
    move.x = 7;
    move.y = 8;
    ui->inject(move);
    // Cleared after the injection so that only what the idle pass itself dispatches is left in the
    // log.
    receiver.log.clear();
    gController->onIdle();
    EXPECT_TRUE(counter.ticks.empty());
    EXPECT_EQ(receiver.log, (std::vector<std::string> { "global move 107,108" }));
    gController->onIdle();
    EXPECT_EQ(receiver.log.size(), 1u) << "moves are dispatched only when the position changed";
    EXPECT_TRUE(gController->setIdleSuspended(false));
    gController->onIdle();
    EXPECT_EQ(counter.ticks.size(), 1u);
    gController->removeIdleHandler(&counter);
}

TEST_F(AppController, IdleTimerIsReferenceCounted)
{
    startApp(1);
    // Start-up may already hold the idle timer, so the test works from the counts it finds and not
    // from zero.
    size_t before = ui->timerCount();
    int32_t users = gEventHandler->getIdleTimerUsers();
    gEventHandler->startIdleTimer();
    gEventHandler->startIdleTimer();
    // Two starts and one stop leave one user more than before, so the backend timer must survive.
    // Only when that count falls to zero is the timer removed.
    gEventHandler->stopIdleTimer();
    EXPECT_EQ(gEventHandler->getIdleTimerUsers(), users + 1);
    EXPECT_EQ(ui->timerCount(), users == 0 ? before + 1 : before) << "still running";
    gEventHandler->stopIdleTimer();
    EXPECT_EQ(gEventHandler->getIdleTimerUsers(), users);
    if (users == 0) {
        EXPECT_EQ(ui->timerCount(), before) << "the last stop removes it";
    }
}

TEST_F(AppController, OneStepDispatchesThenDeliversThenFlushes)
{
    startApp(1);
    std::vector<std::string> log;
    AppIdleCounter target;
    AppIdleCounter source;
    AppIdleCounter dependent;
    dependent.log = &log;
    source.addDependent(&dependent);
    target.log = &log;
    // The target defers a change notice of the source while it handles "Ping". Target and
    // dependent write to the same log, so "posted Ping" before "notice" shows that the flush
    // follows the delivery within the single processEvents call.
    target.noticeSource = &source;

    gMessenger->post(&target, new FMessage("Ping"));
    auto down = windowEvent(EventType::mouseDown);
    down.button = 1;
    ui->inject(down);
    receiver.log.clear();
    gController->processEvents();
    // The receiver keeps a log of its own; its entries are placed in front of the shared ones to
    // compare the step as a whole.
    log.insert(log.begin(), receiver.log.begin(), receiver.log.end());
    EXPECT_EQ(log, (std::vector<std::string> { "click 0,0", "posted Ping", "notice" }));
    source.removeDependent(&dependent);
}

TEST_F(AppController, ExceptionsAreReportedAndTheLoopGoesOn)
{
    startApp(1);
    // The count of unknown exceptions is static and outlives a controller, so earlier tests could
    // have used up some of the alerts.
    UController::resetUnknownExceptionAlerts();
    auto down = windowEvent(EventType::mouseDown);
    down.button = 1;
    // 1 makes the click throw an exception that carries a text, which the alert shows; 2 makes it
    // throw one the loop can't read a text from.
    receiver.throwOnClick = 1;
    ui->inject(down);
    EXPECT_TRUE(gController->processEvents());
    EXPECT_EQ(alertTexts(), (std::vector<std::string> { "broken click" }));

    receiver.throwOnClick = 2;
    // Seven unknown exceptions follow the one with a text. Five of them are shown, which gives 1 +
    // 5 = 6 alerts, with index 5 the last. processEvents returns true each time, so the loop
    // survives even when it stays silent.
    for (int32_t i = 0; i < 7; ++i) {
        ui->inject(down);
        EXPECT_TRUE(gController->processEvents());
    }
    auto texts = alertTexts();
    ASSERT_EQ(texts.size(), 6u) << "the sixth and later unknown exceptions are not shown";
    EXPECT_EQ(texts[5], "Unknown exception. You should save your work and relaunch the program.");
    // A click that ends in an exception must not leave the controller believing that the button is
    // still held.
    EXPECT_FALSE(gController->isMouseTracking());
}

TEST_F(AppController, TimerFiresEveryIntervalFromTheFirstInterval)
{
    startApp(1);
    AppIdleCounter target;
    UTimer* timer = gController->createTimer(&target, 0, 100);
    ASSERT_TRUE(timer->isInstalled());
    // Seven steps of 50 ms reach 350 ms. With an interval of 100 the timer fires at 100, 200 and
    // 300, and the half interval left over brings nothing.
    for (int32_t i = 0; i < 7; ++i) {
        ui->advance(50);
        pump();
    }
    ASSERT_EQ(target.timers.size(), 3u);
    EXPECT_EQ(target.timers[0], (std::pair<int32_t, CmObject*> { 100, timer }));
    EXPECT_EQ(target.timers[1].first, 200);
    EXPECT_EQ(target.timers[2].first, 300);
    destroyTimer(timer);
    // Two more intervals pass after the timer is gone; the count must stay at 3.
    ui->advance(200);
    pump();
    EXPECT_EQ(target.timers.size(), 3u) << "a destroyed timer stops";

    // A timer may have no receiver. Three of its intervals pass here, and its ticks must simply
    // come to nothing.
    UTimer* silent = gController->createTimer(nullptr, 1, 10);
    ui->advance(30);
    pump();
    gController->destroyTimer(silent);
}

TEST_F(AppController, AWorkersAlertRunsOnTheMainThreadAndReturnsTheScriptedAnswer)
{
    startApp(1);
    // The script counts buttons from 0 and ask counts its answers from 1, so scripted button 1,
    // "Replace", comes back as 2.
    platform::dialogs::script::answerButton(1);
    std::atomic<int32_t> answer { -1 };
    // The worker waits inside ask until the main thread shows the alert, so this thread has to
    // keep processing events. Joining first would block both. The limit of 400 passes ends the
    // loop if no answer comes.
    std::thread worker([&] { answer = UAlert::ask("Replace the file?", "Keep", "Replace"); });
    for (int32_t i = 0; i < 400 && answer.load() == -1; ++i)
        gController->processEvents();
    worker.join();
    EXPECT_EQ(answer.load(), 2);
    EXPECT_EQ(alertTexts(), (std::vector<std::string> { "Replace the file?" }));
}

TEST_F(AppController, NotificationsShowTheirTextFromTheMainLoop)
{
    startApp(1);
    // Posting only queues the text; the alert appears in the next pass of the loop.
    gController->postNotification("Disk full");
    gController->processEvents();
    EXPECT_EQ(alertTexts(), (std::vector<std::string> { "Disk full" }));
}

TEST_F(AppController, ReleaseLaterReleasesInTheIdlePass)
{
    startApp(1);
    auto* object = new CmObject;
    // The second reference keeps the object readable after the idle pass: the count goes from 2 to
    // 1, and the queue has used up the one it was handed.
    object->addRef();
    gController->releaseLater(object);
    EXPECT_EQ(gController->countReleaseLater(), 1);
    gController->onIdle();
    EXPECT_EQ(gController->countReleaseLater(), 0);
    EXPECT_EQ(object->getRefCount(), 1);
    object->release();
}

// Hands another object over while it is being released.
class AppHandingOver : public CmObject
{
public:
    explicit AppHandingOver(CmObject* next)
        : next(next)
    {
    }
    // Runs inside the idle pass that releases this object, so the queue grows while it is being
    // emptied.
    ~AppHandingOver() override
    {
        if (next)
            gController->releaseLater(next);
    }
    CmObject* next;
};

TEST_F(AppController, AnObjectReleasedLaterMayHandOverAnother)
{
    startApp(1);
    auto* last = new CmObject;
    last->addRef();
    // The queue gets the only reference, so releasing it deletes the object and its destructor
    // queues "last". A single sweep would leave that one waiting and the count at 1.
    gController->releaseLater(new AppHandingOver(last));
    gController->onIdle();
    EXPECT_EQ(gController->countReleaseLater(), 0) << "released by the second emptying of the same pass";
    EXPECT_EQ(last->getRefCount(), 1);
    last->release();
}

TEST_F(AppController, MenuBarUpdatesAreCoalesced)
{
    startApp(1);
    // No menu bar is set yet, so a null argument finds nothing to update and must be harmless.
    gController->invalidateMenuBar(nullptr);
    auto* bar = new UMenuBar;
    auto* menu = new UMenu("Menu");
    menu->addItem("Item");
    // A separator with nothing after it is hidden when menus are condensed, which makes it a
    // visible sign that the update ran.
    UMenuItem* trailing = menu->addItem(UMenuItem::kSeparatorTitle);
    bar->addMenu(menu);
    gController->setMenuBar(bar);
    // Null stands for the current bar, so both calls mean the same one. The flag marks the update
    // as queued, and handling the update clears it.
    gController->invalidateMenuBar(nullptr);
    gController->invalidateMenuBar(bar);
    EXPECT_TRUE(bar->getFlags() & UMenuBar::kUpdateQueued);
    gController->processEvents();
    EXPECT_TRUE(trailing->isHidden()) << "the update condensed the menus";
    EXPECT_EQ(bar->getFlags() & UMenuBar::kUpdateQueued, 0);
}

TEST_F(AppController, ModifierTextsAndCursorNames)
{
    // Each modifier has one bit and two of the names are alike: "Ctrl" is bit 4, the same as
    // "Command", while "Control" is bit 8, the same as "Meta". "Ctrl+Alt+Shift" gives 4 + 2 + 1 =
    // 7, and the order of the parts doesn't matter.
    struct Case
    {
        const char* text;
        int32_t bits;
    } cases[] = { { "Shift", 1 },         { "Alt", 2 },           { "Option+Shift", 3 }, { "Ctrl", 4 },
                  { "Command", 4 },       { "Control", 8 },       { "Meta", 8 },         { "Ctrl+Alt+Shift", 7 },
                  { "", 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(UController::parseKeyModifiers(c.text), c.bits) << c.text;
    EXPECT_STREQ(UController::keyModifiersText(0), "");
    // The text has a fixed order that isn't the order of the bits: Command (4) stands before
    // Option (2).
    EXPECT_STREQ(UController::keyModifiersText(15), "Shift+Command+Option+Control");
    EXPECT_EQ(UController::cursorIdFromName("arrow"), 0);
    // Cursor names are matched with their case, and -1 means unknown. The ids end at 18, so 19 has
    // no name.
    EXPECT_EQ(UController::cursorIdFromName("Arrow"), -1);
    EXPECT_EQ(UController::cursorIdFromName("speaker"), 18);
    EXPECT_EQ(UController::cursorName(19), nullptr);
}

TEST_F(AppController, FoldersAndProgress)
{
    startApp(1);
    // 0 and 10 name no folder and give an empty text, not an error.
    EXPECT_EQ(gController->getFolder(0, false), "");
    EXPECT_EQ(gController->getFolder(10, false), "");
    EXPECT_EQ(gController->getFolder(3, false), gController->getTemporaryFolder());
    EXPECT_NE(gController->getFolder(4, false).find("/config/"), std::string::npos);
    // Progress can't be nested: ending without a beginning and beginning twice are both refused
    // with 4. The refused second beginning leaves the first one running, so the controller stays
    // modal and the following end succeeds.
    EXPECT_EQ(gController->endProgress(), 4);
    EXPECT_EQ(gController->beginProgress("Working"), 0);
    EXPECT_EQ(gController->beginProgress("Again"), 4);
    EXPECT_TRUE(gController->isModal());
    EXPECT_EQ(gController->endProgress(), 0);
    EXPECT_EQ(gController->beginProgressWindow(nullptr), 2);
    void* face = nullptr;
    EXPECT_EQ(gController->queryInterface(IPlatform2::iid, &face), kResultOk);
    EXPECT_EQ(face, static_cast<IPlatform2*>(gController));
}

// An application that refuses to quit and records the documents it opens.
class AppRecordingApplication : public UApplication
{
public:
    using UApplication::UApplication;
    // Answers with a flag, so a test can refuse a quit first and allow it later on the same
    // object.
    bool canQuit() override { return quitAllowed; }
    bool openDocument(const std::string& path, bool) override
    {
        opened.push_back(path);
        return true;
    }
    bool quitAllowed = false;
    std::vector<std::string> opened;
};

TEST_F(AppController, ApplicationNamesMenusAndMessages)
{
    // A null name falls back on "Application".
    startApp(1, nullptr);
    EXPECT_STREQ(app->getName(), "Application");
    UMenuBar* bar = app->createMenuBar();
    gController->setMenuBar(bar);
    // Items are found by tag in the bar just set. Tags 0 and 17 lie outside the known ones and
    // give null.
    ASSERT_NE(app->findMenuItem(7), nullptr);
    EXPECT_STREQ(app->findMenuItem(7)->getTitle(), "Quit");
    EXPECT_STREQ(app->findMenuItem(7)->getName(), "quit item");
    EXPECT_EQ(app->findMenuItem(0), nullptr);
    EXPECT_EQ(app->findMenuItem(17), nullptr);
    EXPECT_STREQ(app->findMenuItem(14)->getTitle(), "Select All");
    EXPECT_EQ(bar->countMenus(), 3) << "the application menu, File and Edit";
    EXPECT_EQ(bar->getMenu(0), bar->getApplicationMenu());
    ASSERT_NE(bar->getMenu(2), nullptr);
    EXPECT_EQ(bar->getMenu(2)->getFlags() & 0x80, 0x80);
}

TEST_F(AppController, QuitWaitsForCanQuitAndAStartedTwiceOpensTheUnquotedPath)
{
    startApp(1);
    // The fixture's application stands aside for one that records.
    app->release();
    app = new AppRecordingApplication(1, "Recorder");
    auto* recorder = static_cast<AppRecordingApplication*>(app);
    FMessage select("MenuSelect");
    select.setInt("Tag", 7);
    // The message counts as handled, with 1, even though canQuit refuses; only the quitting flag
    // tells the two cases apart.
    EXPECT_EQ(app->receiveMessage(&select), 1);
    EXPECT_FALSE(gController->isQuitting());
    recorder->quitAllowed = true;
    EXPECT_EQ(app->receiveMessage(&select), 1);
    EXPECT_TRUE(gController->isQuitting());

    FMessage twice("AppStartedTwice");
    // The command line has blanks around a quoted path and one inside it. The outer blanks and the
    // quotes go, the inner blank stays.
    twice.setObject("CommandLine", new CmString("  \"/tmp/My Song.brisel\"  "), 1);
    EXPECT_EQ(app->receiveMessage(&twice), 1);
    EXPECT_EQ(recorder->opened, (std::vector<std::string> { "/tmp/My Song.brisel" }));
}

TEST_F(AppController, MissingSkinIsReportedOnlyWithShowErrors)
{
    startApp(1);
    EXPECT_FALSE(app->loadSkin("/no/such/skin.bsk", false));
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_FALSE(app->loadSkin("/no/such/skin.bsk", true));
    EXPECT_EQ(alertTexts(), (std::vector<std::string> { "Skin file '/no/such/skin.bsk' not found!" }));
}

TEST_F(AppController, StandaloneRunStopsWhenQuitIsAskedFromTheLoop)
{
    startApp(1);
    // The program's name, the option and the empty argument are passed over, which leaves one
    // document.
    const char* argv[] = { "quendrix", "--verbose", "/tmp/pending.brisel", "" };
    // A static call that keeps the documents until an application runs, so the recorder made
    // afterwards is the one that opens them.
    UApplication::addCommandLineDocuments(4, argv);
    app->release();
    app = new AppRecordingApplication(1, "Runner");
    auto* recorder = static_cast<AppRecordingApplication*>(app);
    recorder->quitAllowed = true;
    FMessage* quit = new FMessage("MenuSelect");
    quit->setInt("Tag", 7);
    // Posted before run, because run returns only after quitting. The loop delivers it, and the
    // pending document is opened all the same.
    gMessenger->post(app, quit);
    app->run();
    EXPECT_TRUE(gController->isQuitting());
    EXPECT_EQ(recorder->opened, (std::vector<std::string> { "/tmp/pending.brisel" }));
    ASSERT_NE(gController->getMenuBar(), nullptr);
    EXPECT_FALSE(gController->getMenuBar()->isInstalled()) << "detached after the loop";
}

} // namespace

namespace {

class AppSkins : public AppFixture
{
};

// Knows two skins, loads only those it is told are good.
class AppTestSkinManager : public FSkinManager
{
public:
    // Accepts every file, so that the loader's answer alone decides between success and failure.
    bool acceptsFile(const std::string&, bool) override { return true; }
    bool isKnownPack(const std::string&) override { return true; }
    std::string getDefaultSkinPath() override { return defaultPath; }
    std::string getFirstPackPath() override { return firstPath; }
    std::string defaultPath;
    std::string firstPath;
};

class AppTestWizard : public USkinLoader
{
public:
    // Notes each path before judging it, so failed attempts are counted too. With "good" empty no
    // real path succeeds.
    bool loadSkin(const std::string& path) override
    {
        tried.push_back(path);
        return path == good;
    }
    std::string getErrorText() override { return "bad tag"; }
    std::string getContextText() override { return "line 3"; }
    std::vector<std::string> tried;
    std::string good;
};

TEST_F(AppSkins, LastSkinFallsBackToTheDefaultThenTheFirstPackTryingEachOnce)
{
    startApp(1);
    std::string missing = home + "/gone.bsk", fallback = home + "/default.bsk", first = home + "/first.bsk";
    // The two fallbacks need files on disk, since a path that doesn't exist is dropped before it
    // reaches the loader; "gone.bsk" is left out for that reason.
    std::ofstream(fallback) << "x";
    std::ofstream(first) << "x";
    AppTestSkinManager manager;
    manager.defaultPath = fallback;
    manager.firstPath = first;
    AppTestWizard wizard;
    wizard.good = first;
    gSkinManager = &manager;
    USkinLoader::setInstance(&wizard);
    gDefaultPool->getDefaults("UApplication")->setString("LastSkinfile", missing.c_str());

    // The stored path is missing, the default fails in the loader and the first pack loads. The
    // setting then names the pack that worked.
    EXPECT_TRUE(app->loadLastSkin(false));
    EXPECT_EQ(wizard.tried, (std::vector<std::string> { fallback, first })) << "the missing file is never parsed";
    EXPECT_STREQ(gDefaultPool->getDefaults("UApplication")->getString("LastSkinfile"), first.c_str());

    wizard.tried.clear();
    // The stored path is now first.bsk, from the load above. It fails, then default.bsk fails, and
    // the first pack is default.bsk again, so two attempts are made and not three.
    manager.firstPath = fallback;
    wizard.good.clear();
    EXPECT_FALSE(app->loadLastSkin(true));
    EXPECT_EQ(wizard.tried.size(), 2u) << "a path that failed is not tried twice";
    auto texts = alertTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Skin parsing failed: bad tag\nContext: line 3");

    // The manager and the loader are locals; the globals must let go of them before the function
    // returns.
    USkinLoader::setInstance(nullptr);
    gSkinManager = nullptr;
}

TEST_F(AppSkins, AFailedBackgroundLoadMakesTheStartupHookRequestQuit)
{
    startApp(1);
    app->startSkinLoadThread();
    // The state is read straight after this call, so the hook must have the thread's result by the
    // time it returns. -1 stands for a failed load.
    app->onStartup();
    EXPECT_EQ(app->getSkinLoadState(), -1);
    EXPECT_TRUE(gController->isQuitting());
}

TEST_F(AppSkins, UniqueStampsRiseAndThePlatformFaceIsAHostClass)
{
    startApp(1);
    uint32_t first = app->newUniqueStamp();
    uint32_t second = app->newUniqueStamp();
    EXPECT_EQ(second, first + 1);
    FUnknown* face = FHostClasses::createInstance(IPlatform2::iid);
    EXPECT_EQ(face, static_cast<IPlatform2*>(gController));
    // Both interface ids lead to the one controller and not to new objects.
    EXPECT_EQ(FHostClasses::createInstance(IPlatform::iid), face);
}

} // namespace

namespace {

// Records the menus it is told of, and whether each was still attached.
class MenuWatchingApplication : public UApplication
{
public:
    using UApplication::UApplication;
    // Called while the menu is being destroyed but is still a UMenu, so the cast and isAttached
    // work here. The pointer is stored for comparison only.
    void menuDestroyed(CmObject* menu) override
    {
        auto* m = cmCast<UMenu>(menu);
        told.push_back({ menu, m && m->isAttached() });
    }
    std::vector<std::pair<CmObject*, bool>> told;
};

} // namespace

TEST(AppMenus, TheApplicationIsToldOfADestroyedMenuBeforeItDetaches)
{
    // Declared first so that it is destroyed last, after the application has been released.
    AppTestEnvironment environment;
    auto* app = new MenuWatchingApplication(0, "MenuWatch");
    auto* menu = new UMenu("Workspaces");
    menu->addItem("One");
    menu->attach();
    ASSERT_TRUE(menu->isAttached());
    // Kept as a plain address, since the release below drops the last reference and the menu must
    // not be used after it.
    CmObject* address = menu;
    menu->release();
    ASSERT_EQ(app->told.size(), 1u);
    EXPECT_EQ(app->told[0].first, address);
    EXPECT_TRUE(app->told[0].second);
    app->release();
}
