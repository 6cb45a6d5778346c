/*
 * Compiles and runs small scripts through the registered engine and checks what comes back:
 * results, console text, and calls in both directions between script and native code. The fixture
 * gives each test its own component registry and engine list, so a script context can be had only
 * after UScriptEngine::registerComponent. The context then carries the console, and both compile
 * errors and run-time errors are written there. Handles, contexts and script objects are released
 * by hand, and the console's text has to be read before the context goes.
 */
#include "framework/base/cmvariant.h"
#include "framework/core/fcomponentregistry.h"
#include "framework/core/fmessenger.h"
#include "framework/core/fscriptobject.h"
#include "framework/files/fconsole.h"
#include "framework/files/tests/stringconsole.h"
#include "framework/gui/description/uscriptengine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A script object with one property and one method, as the script classes
// describe themselves.
class Counter : public FScriptObject
{
public:
    static inline const FScriptPropertyInfo properties[] = { { 0, "value", 0 } };
    static inline const FScriptMethodInfo methods[] = { { 0, "add", 1, 0 }, { 128, "", 0, 0 } };
    // The 1 and the 2 are the lengths of the arrays above and must grow with them. The first
    // number of an entry is the id that getProperty, setProperty and invokeMethod receive.
    static inline const FScriptClassInfo info = { "Counter", nullptr, 1, properties, 2, methods };

    Counter* clone() const override { return new Counter(*this); }
    const void* getClassInfo() override { return &info; }
    // Zero means success and 1 an id that is not known; v is left alone in that case.
    int32_t getProperty(uint8_t id, FVariant& v) override
    {
        if (id != 0)
            return 1;
        v = FVariant(value);
        return 0;
    }
    // Integers are the one type taken. Anything else is refused and the old value stays.
    int32_t setProperty(uint8_t id, const FVariant& v) override
    {
        if (id != 0 || v.type != FVariant::kInteger)
            return 1;
        value = v.intValue;
        return 0;
    }
    // The untyped pointer is an FScriptCall. The argument count is tested before the first
    // argument is read, and the new sum goes back to the script as the result.
    int32_t invokeMethod(uint8_t id, void* arguments) override
    {
        auto* call = static_cast<FScriptCall*>(arguments);
        if (id != 0 || call->count < 1 || call->arguments[0].type != FVariant::kInteger)
            return 1;
        value += call->arguments[0].intValue;
        *call->result = FVariant(value);
        return 0;
    }
    int64_t value = 0;
};

// A registry of its own, with or without the engine, and a fresh engine list.
class ScriptEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global pointer is noted before this test's registry is made, so that TearDown can
        // put the old one back.
        savedRegistry = gComponentRegistry;
        registry = new FComponentRegistry;
        engines = new FScriptEngineList;
    }

    void TearDown() override
    {
        delete engines;
        delete registry;
        gComponentRegistry = savedRegistry;
    }

    // A script context with the console, or null without an engine.
    FScriptContext* newContext()
    {
        // Without an engine this returns early and the console keeps the fixture's reference,
        // which the test then has to release itself.
        IScriptEngineContext* engineContext = newScriptContext(*engines);
        if (!engineContext)
            return nullptr;
        auto* context = new FScriptContext(engineContext);
        context->setConsole(console);
        // From here on the console lives on the context's reference. It must not be touched after
        // the context is released, and a second call in the same test would release it once too
        // often.
        console->release();
        return context;
    }

    // The console's text once deferred writes arrived.
    const std::string& consoleText()
    {
        if (gMessenger)
            gMessenger->deliverPosted();
        // This is the console's own string and not a copy, so a later write or clear changes what
        // the caller holds.
        return console->written;
    }

    FComponentRegistry* registry = nullptr;
    FScriptEngineList* engines = nullptr;
    StringConsole* console = new StringConsole;

private:
    FComponentRegistry* savedRegistry = nullptr;
};

} // namespace

TEST_F(ScriptEngineTest, NoEngineWithoutRegistration)
{
    EXPECT_EQ(newScriptContext(*engines), nullptr);
    EXPECT_EQ(registry->countDescriptions("ScriptEngine"), 0);
    // newContext was not used here, so nobody else gives up the fixture's reference.
    console->release();
}

TEST_F(ScriptEngineTest, RegisteredEngineRunsScripts)
{
    ASSERT_TRUE(UScriptEngine::registerComponent());
    // Registering again succeeds but adds no second description.
    ASSERT_TRUE(UScriptEngine::registerComponent());
    EXPECT_EQ(registry->countDescriptions("ScriptEngine"), 1);
    FScriptContext* context = newContext();
    ASSERT_NE(context, nullptr);

    // A script's result is the value of its last expression: 6 * 7 is worked out first, then 'a' +
    // 42 joins to "a42".
    FScript script(context->compile("var s = 'a'; s + (6 * 7)", -1, const_cast<char*>("first.js")), context);
    ASSERT_NE(script.getHandle(), 0);
    CmVariant result;
    ASSERT_TRUE(script.run(&result));
    EXPECT_STREQ(result.getText(), "a42");
    context->release();
}

TEST_F(ScriptEngineTest, ErrorsReachTheConsoleWithSourceAndLine)
{
    UScriptEngine::registerComponent();
    FScriptContext* context = newContext();
    ASSERT_NE(context, nullptr);
    // A script that does not compile has the handle 0, and its error is written at once, without a
    // run.
    EXPECT_EQ(context->compile("var a = 1;\nvar = 2;", -1, const_cast<char*>("skin.js")), 0);
    // Searching backwards from position 0 tests for a beginning. The engine's wording after
    // SyntaxError is left open.
    EXPECT_EQ(consoleText().rfind("skin.js(2): Error : '' SyntaxError", 0), 0u) << consoleText();

    console->written.clear();
    FScript script(context->compile("\n\nthrow new Error('late');", -1, const_cast<char*>("run.js")), context);
    EXPECT_FALSE(script.run());
    EXPECT_EQ(consoleText(), "run.js(3): Error : '' Error: late\n");
    context->release();
}

TEST_F(ScriptEngineTest, GlobalObjectsNativeFunctionsAndCalls)
{
    UScriptEngine::registerComponent();
    FScriptContext* context = newContext();
    ASSERT_NE(context, nullptr);
    IScriptEngineContext* engine = context->getEngineContext();

    auto* counter = new Counter;
    ASSERT_EQ(engine->addGlobalObject("counter", counter), kResultOk);
    counter->release(); // the engine keeps its own reference
    // Static variables can be used in the lambda without a capture, and answer stays valid for as
    // long as the engine holds its address. They also outlive the test, so both are set again
    // before use.
    static int32_t seen = 0;
    static int32_t answer = 0;
    seen = 0;
    answer = 0;
    // What the function returns is read through the data pointer at each call, so changing answer
    // later changes the outcome without registering again.
    ASSERT_EQ(engine->addNativeFunction("DebugPrint",
                                        [](FScriptCall& call, void* data) {
                                            seen = call.count;
                                            *call.result = FVariant(int64_t(0));
                                            return *static_cast<int32_t*>(data);
                                        },
                                        &answer),
              kResultOk);

    FScript script(context->compile("counter.value = 5; counter.add(2); DebugPrint('x', 1);\n"
                                    "function twice(n, s) { return s + n * 2 + counter.value; }",
                                    -1, const_cast<char*>("calls.js")),
                   context);
    ASSERT_TRUE(script.run()) << consoleText();
    // The script's 5 and the 2 it added arrived in the native object itself, which is still alive
    // through the engine's reference.
    EXPECT_EQ(counter->value, 7);
    EXPECT_EQ(seen, 2);

    int32_t function = 0;
    // The handle found here is the caller's to give back with releaseFunction.
    ASSERT_EQ(engine->findFunction("twice", &function), kResultOk);
    FScriptValue arguments[2];
    arguments[0] = FVariant(int64_t(4));
    arguments[1].setString("n=");
    FScriptValue result;
    ASSERT_EQ(engine->callFunction(function, arguments, 2, &result), kResultOk);
    ASSERT_EQ(result.type & FVariant::kString, FVariant::kString);
    // The multiplication comes first, then text joins from the left: "n=" + 8 + 7 is "n=87", not
    // "n=15".
    EXPECT_STREQ(result.string, "n=87");
    EXPECT_EQ(engine->releaseFunction(function), kResultOk);
    EXPECT_NE(engine->findFunction("missing", &function), kResultOk);

    // A native function that answers 1 fails the script with its name.
    answer = 1;
    console->written.clear();
    FScript failing(context->compile("DebugPrint(1)", -1, const_cast<char*>("fail.js")), context);
    EXPECT_FALSE(failing.run());
    // The native function's 1 becomes a script error that names the function and the calling line.
    EXPECT_EQ(consoleText(), "fail.js(1): Error : '' Error: DebugPrint failed\n");
    context->release();
}
