/*
 * Runs short scripts in the global script context and checks what they see, what they change and
 * what reaches the console. The first fixture puts its own registry, headless backend, timer
 * service and console in place; start() then registers the engine and creates the context, in that
 * order. run() compiles a text, binds a view if given, and returns the value of the last
 * statement. Variables outlive a run, so later scripts in a test use what earlier ones declared.
 * The last test uses a whole application instead and checks what its end takes along.
 */
#include "framework/base/cmvariant.h"
#include "framework/core/fcomponentregistry.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fscriptobject.h"
#include "framework/files/fconsole.h"
#include "framework/files/tests/stringconsole.h"
#include "framework/gui/description/ugraphicsview.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiscriptcontext.h"
#include "framework/gui/description/uscriptengine.h"
#include "framework/gui/description/uscriptobjects.h"
#include "framework/gui/views/tests/headlesstimers.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/views/uview.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {


// A registry and engine list of its own; the engine registered unless a
// test says otherwise.
class UIScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedRegistry = gComponentRegistry;
        registry = new FComponentRegistry;
        engines = new FScriptEngineList;
        auto owned = std::make_unique<platform::ui::HeadlessBackend>();
        // The platform layer takes over the backend; this plain pointer stays valid until TearDown
        // sets the backend to null.
        ui = owned.get();
        platform::ui::setBackend(std::move(owned));
        UTimerService::set(&timers);
    }

    void TearDown() override
    {
        // The context goes first, while the timer service and the engines still exist, because its
        // end stops the script timers. A test that never called start() has no context, so the
        // call must also accept that.
        UIScriptContext::deleteGlobal();
        console->release();
        UTimerService::set(nullptr);
        platform::ui::setBackend(nullptr);
        delete engines;
        delete registry;
        gComponentRegistry = savedRegistry;
    }

    // Kept out of SetUp because some tests need the state before it. Without a registered engine
    // createGlobal fails, so the order of the two calls matters.
    void start()
    {
        ASSERT_TRUE(UScriptEngine::registerComponent());
        ASSERT_TRUE(UIScriptContext::createGlobal());
        ASSERT_NE(gUIScriptContext, nullptr);
        gUIScriptContext->setConsole(console);
    }

    // Runs the text as a skin script; the value of its last statement.
    CmVariant run(const char* text, UView* view = nullptr)
    {
        CmVariant result;
        UIScript* script = UIScript::compile(text, "test.js");
        EXPECT_NE(script, nullptr) << consoleText();
        // A text that does not compile is reported above and gives an empty value, so the test can
        // go on.
        if (!script)
            return result;
        auto* context = gUIScriptContext;
        if (view)
            context->bindView(view);
        EXPECT_TRUE(script->run(&result)) << consoleText();
        // The view is bound for this run only; left bound, the context would still refer to it
        // after the test releases it.
        if (view)
            context->bindView(nullptr);
        script->release();
        return result;
    }

    const std::string& consoleText()
    {
        // Console output may still be waiting as posted messages, so these are delivered before
        // the text is read.
        if (gMessenger)
            gMessenger->deliverPosted();
        return console->written;
    }

    FComponentRegistry* registry = nullptr;
    FScriptEngineList* engines = nullptr;
    StringConsole* console = new StringConsole;
    platform::ui::HeadlessBackend* ui = nullptr;
    HeadlessTimerService timers;

private:
    FComponentRegistry* savedRegistry = nullptr;
};

} // namespace

TEST_F(UIScriptTest, NoEngineNoContextNoScripts)
{
    EXPECT_FALSE(UIScriptContext::createGlobal());
    EXPECT_EQ(gUIScriptContext, nullptr);
    EXPECT_EQ(UIScript::compile("1", "a.js"), nullptr);
    EXPECT_EQ(UGraphicsView::getScriptRunner(), nullptr);
}

TEST_F(UIScriptTest, TheGlobalContextInstallsTheBuilderHooksAndTakesThemAway)
{
    start();
    UIScriptContext* first = gUIScriptContext;
    // A second call succeeds and keeps the existing context.
    EXPECT_TRUE(UIScriptContext::createGlobal());
    EXPECT_EQ(gUIScriptContext, first);
    EXPECT_NE(UGraphicsView::getScriptRunner(), nullptr);
    UIScriptContext::deleteGlobal();
    EXPECT_EQ(gUIScriptContext, nullptr);
    EXPECT_EQ(UGraphicsView::getScriptRunner(), nullptr);
}

TEST_F(UIScriptTest, ScriptsSeeTheGlobalObjectsAndClasses)
{
    start();
    // Seven objects come first, then three classes, and the final 0 is what the DebugPrint call
    // answers.
    EXPECT_STREQ(run("[typeof port, typeof scheme, typeof skin, typeof alert, typeof console, typeof view, "
                     "typeof theApp, typeof Bitmap, typeof Rect, typeof Timer, DebugPrint('x')].join()")
                     .getText(),
                 "object,object,object,object,object,object,object,function,function,function,0");
    // Four numbers are left, top, right and bottom: 30 - 10 = 20. Setting the height moves the
    // bottom edge, so 20 + 5 = 25.
    EXPECT_EQ(run("new Rect(10, 20, 30, 60).width").toInt64(), 20);
    EXPECT_EQ(run("var r = new Rect(10, 20, 30, 60); r.height = 5; r.bottom").toInt64(), 25);
    // Two numbers are a width and a height from the origin.
    EXPECT_STREQ(run("var q = new Rect(10, 20); [q.left, q.top, q.right, q.bottom].join()").getText(), "0,0,10,20");
    EXPECT_EQ(run("q.width = 5; q.right").toInt64(), 5);
    // Three numbers fit neither form and leave a rectangle of width 0.
    EXPECT_EQ(run("new Rect(1, 2, 3).width").toInt64(), 0);
    EXPECT_STREQ(run("var b = new Bitmap(16, 8); [b.width, b.height].join()").getText(), "16,8");
    EXPECT_STREQ(run("var s = b.getSection(new Rect(0, 0, 10, 4)); [s.width, s.height].join()").getText(), "10,4");
    // Without a bound view "view" answers nothing and "port" draws nothing.
    EXPECT_STREQ(run("typeof view.title").getText(), "undefined");
    console->written.clear();
    run("console.print('hello')");
    EXPECT_EQ(consoleText(), "hello");
}

TEST_F(UIScriptTest, SchemeColoursArePackedBlueGreenRed)
{
    start();
    UScheme* scheme = new UScheme;
    // A channel has 16 bits and the script gets its high byte. With red lowest, 0x33, 0x66 and
    // 0x99 become 0x996633.
    scheme->setNamedColor("dial", UColor(0x3300, 0x6600, 0x9900));
    scheme->setColor(0, UColor(0x1200, 0x3400, 0x5600));
    scheme->setMetric(0, 7);
    UScheme* saved = UScheme::getApplicationScheme();
    UScheme::setApplicationScheme(scheme);
    EXPECT_EQ(run("scheme.getColor('dial')").toInt64(), 0x996633);
    // An unknown name gives 0, the same number as black.
    EXPECT_EQ(run("scheme.getColor('no such colour')").toInt64(), 0);
    EXPECT_EQ(run("scheme.margin").toInt64(), 7);
    EXPECT_EQ(run("scheme.buttonface").toInt64(), 0x563412);
    UScheme::setApplicationScheme(saved);
    scheme->release();
}

TEST_F(UIScriptTest, TheViewObjectDescribesTheBoundView)
{
    start();
    auto* view = new UView(FTypes::Rect(0, 0, 40, 30), "Dial");
    EXPECT_STREQ(run("[view.title, view.width, view.height].join()", view).getText(), "Dial,40,30");
    // Writing the width raises no error, as run() expects success, but the view keeps its 40.
    run("view.title = 'Knob'; view.width = 99", view);
    EXPECT_STREQ(view->getName(), "Knob");
    EXPECT_EQ(view->getWidth(), 40);
    EXPECT_EQ(gUIScriptContext->getView()->getView(), nullptr);
    view->release();
}

TEST_F(UIScriptTest, TimersTickUntilTheirHandlerAnswersZero)
{
    start();
    run("var ticks = 0, kept = 0;\n"
        "var once = new Timer(10, function () { ++ticks; return 0; });\n"
        "var again = new Timer(0, function () { ++kept; return kept < 3 ? 1 : 0; });\n"
        "[once.start(), again.start(), again.period].join()");
    // A period of 0 is replaced by 100.
    EXPECT_EQ(run("again.period").toInt64(), 100);
    timers.advance(*ui, 10);
    EXPECT_EQ(run("ticks").toInt64(), 1);
    // By time 510 "again" has been due at 100, 200 and 300. Its third call answers 0 and ends it,
    // so kept stays at 3, and "once" was already over after its single tick.
    timers.advance(*ui, 500);
    EXPECT_EQ(run("ticks + ',' + kept").getText(), std::string("1,3"));
    EXPECT_TRUE(timers.timers.empty());

    // A timer without a handler reports it and does not start.
    console->written.clear();
    UIScript* script = UIScript::compile("\nnew Timer(5).start()", "timer.js");
    ASSERT_NE(script, nullptr);
    EXPECT_FALSE(script->run());
    script->release();
    EXPECT_EQ(consoleText(), "timer.js(2): Error : '' Error: Timer::onTimer not assigned!\n");
    EXPECT_TRUE(timers.timers.empty());
}

TEST_F(UIScriptTest, ARunningTimerStopsWhenTheContextGoes)
{
    start();
    // The script keeps no variable for the timer, yet it must go on ticking, since its handler
    // never answers 0.
    run("new Timer(10, function () { return 1; }).start()");
    EXPECT_EQ(timers.timers.size(), 1u);
    timers.advance(*ui, 30);
    UIScriptContext::deleteGlobal();
    EXPECT_TRUE(timers.timers.empty());
}

TEST_F(UIScriptTest, ErrorsReachTheConsoleAndScriptsGoOn)
{
    start();
    EXPECT_EQ(UIScript::compile("var a = ;", "skin.xml@bad"), nullptr);
    // Only the start is compared, because the rest of the message is the engine's wording.
    EXPECT_EQ(consoleText().rfind("skin.xml@bad(1): Error : '' SyntaxError", 0), 0u) << consoleText();
    console->written.clear();
    UIScript* script = UIScript::compile("\n\nthrow new Error('late');", "skin.xml@late");
    ASSERT_NE(script, nullptr);
    EXPECT_FALSE(script->run());
    script->release();
    EXPECT_EQ(consoleText(), "skin.xml@late(3): Error : '' Error: late\n");
    EXPECT_EQ(run("1 + 1").toInt64(), 2);
}

#include "framework/gui/description/uiwizard.h"

TEST_F(UIScriptTest, OnLoadRunsWhenADescriptionComesIntoForceOnlyWithAContext)
{
    const char skin[] = "<skin><scripts><script name=\"onLoad\">console.print('loaded ' + typeof Rect)</script>"
                        "</scripts></skin>";
    UIWizard* wizard = UIWizard::getInstance();
    UIDescription* quiet = wizard->parseText(skin, int32_t(sizeof(skin) - 1), true);
    ASSERT_NE(quiet, nullptr);
    wizard->setDescription(quiet);
    // Read without a context, the description holds no script at all, so setDescription had
    // nothing to run.
    EXPECT_EQ(quiet->getScript("onLoad"), nullptr);
    quiet->release();

    start();
    UIDescription* loud = wizard->parseText(skin, int32_t(sizeof(skin) - 1), true);
    ASSERT_NE(loud, nullptr);
    wizard->setDescription(loud);
    loud->release();
    EXPECT_EQ(consoleText(), "loaded function");
    // The fixture does not destroy the wizard, so the description is taken out here, while the
    // script context still exists.
    wizard->setDescription(nullptr);
}

TEST_F(UIScriptTest, TheScriptsOptionRegistersTheEngine)
{
    EXPECT_EQ(registry->countDescriptions("ScriptEngine"), 0);
    // One call does both steps of start(): it registers the engine and creates the context.
    ASSERT_TRUE(UIScriptContext::enableScripts());
    EXPECT_EQ(registry->countDescriptions("ScriptEngine"), 1);
    EXPECT_NE(gUIScriptContext, nullptr);
}

#include "framework/gui/app/fskinmanager.h"
#include "framework/gui/app/tests/app_test_support.h"

namespace {

class UIScriptShutdown : public AppFixture
{
};

} // namespace

TEST_F(UIScriptShutdown, TheApplicationsEndTakesTheSkinManagerTheScriptsAndTheEngines)
{
    FComponentRegistry* savedRegistry = gComponentRegistry;
    auto* registry = new FComponentRegistry;
    startApp(1);
    // No pointer is kept, because the application's end deletes the list, as the check on
    // getGlobal below shows. The skin manager goes the same way.
    new FScriptEngineList;
    gSkinManager = new FSkinManager;
    ASSERT_TRUE(UIScriptContext::enableScripts());
    std::string skin = home + "/skin.xml";
    // The script leaves a reference to the skin object and a timer that never stops by itself, so
    // the application ends while script objects are still in use.
    std::ofstream(skin) << "<skin><scripts><script name=\"onLoad\">var b = skin; var t = new Timer(10, "
                           "function () { return 1; }); t.start();</script></scripts><template name=\"t\"/></skin>";
    gSkinManager->setCurrent(skin);
    ASSERT_TRUE(app->loadSkin(skin, false));
    app->release();
    // The release above was the fixture's own reference, so the member is cleared to keep the
    // teardown from using it again.
    app = nullptr;
    EXPECT_EQ(gSkinManager, nullptr);
    EXPECT_EQ(gUIScriptContext, nullptr);
    EXPECT_EQ(FScriptEngineList::getGlobal(), nullptr);
    delete registry;
    gComponentRegistry = savedRegistry;
}
