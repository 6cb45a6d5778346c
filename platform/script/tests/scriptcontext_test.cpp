/*
 * Drives the script context from the host's side and checks what comes back: typed values, errors
 * with source and line, handles, the heap cap, native callbacks, time stops and counted host
 * objects. Most tests run script text in a fixture's fresh context; those that need a tight cap or
 * expect a stop in a loop of cases make their own, because a stop is final. The signal test runs
 * in a child process, since the choice of signal lasts for the whole process. The last two tests
 * hand boxes to scripts and follow their reference counts until the context is gone.
 */
#include "platform/script/scriptcontext.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

using namespace platform::script;

namespace {

// GoogleTest builds a new fixture for each test, so globals, handles and a stopped context never
// carry over to the next one.
class ScriptContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        context = Context::create(4u << 20);
        ASSERT_TRUE(context);
    }

    // Uses EXPECT because ASSERT cannot return from a function with a value; after a failure the
    // caller goes on with whatever the result holds. The source name "test.js" is relied on by
    // tests that check where a function defined here failed.
    Value eval(const char* text)
    {
        Value result;
        Error error;
        EXPECT_TRUE(context->evaluate(text, "test.js", &result, &error)) << error.message;
        return result;
    }

    // Outlives the locals of a test body. A test whose host objects are locals must reset it
    // before they go, because the context releases held objects when it is destroyed.
    std::unique_ptr<Context> context;
};

} // namespace

TEST_F(ScriptContextTest, ValuesComeBackByType)
{
    EXPECT_EQ(eval("6 * 7").number, 42.0);
    EXPECT_EQ(eval("'ab' + 'c'").text, "abc");
    EXPECT_TRUE(eval("1 < 2").boolean);
    EXPECT_EQ(eval("null").type, Value::Type::Null);
    // The parentheses make this an object expression. A bare {} would be an empty block with no
    // value, and the result would be undefined for the wrong reason.
    EXPECT_TRUE(eval("({})").isUndefined());
    // The zero character must survive in both directions. The explicit length 3 is needed because
    // the plain constructor would stop after "a".
    EXPECT_EQ(eval("'a\\u0000b'").text, std::string("a\0b", 3));
}

TEST_F(ScriptContextTest, ErrorsCarrySourceAndLine)
{
    struct Case
    {
        const char* text;
        int32_t line;
        const char* messageStart;
    } cases[] = {
        { "var a = 1;\nvar b = ;\n", 2, "SyntaxError" },
        { "var a = 1;\n\n\nthrow new Error('boom');\n", 4, "Error: boom" },
        { "\nundefinedName();", 2, "ReferenceError" },
    };
    for (const Case& c : cases) {
        Error error;
        EXPECT_FALSE(context->evaluate(c.text, "skin/onload.js", nullptr, &error)) << c.text;
        EXPECT_EQ(error.source, "skin/onload.js") << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test and leaves the rest of the engine's wording open.
        EXPECT_EQ(error.message.rfind(c.messageStart, 0), 0u) << error.message;
    }
    // The context goes on after a failure.
    EXPECT_EQ(eval("1 + 1").number, 2.0);
}

TEST_F(ScriptContextTest, CompiledScriptsRunUntilReleased)
{
    Error error;
    // The length 45 leaves out the terminating zero. The script keeps its count in a global: on
    // the first run n is undefined and becomes 1, on the second it is a number and becomes 2,
    // which shows that both runs share one global scope.
    int32_t handle = context->compile("var n = (typeof n == 'number') ? n + 1 : 1; n", 45, "count.js", &error);
    ASSERT_NE(handle, 0) << error.message;
    Value result;
    ASSERT_TRUE(context->run(handle, &result));
    ASSERT_TRUE(context->run(handle, &result));
    EXPECT_EQ(result.number, 2.0);
    context->release(handle);
    // After its only owner released it the handle is unknown, which must be reported as an error
    // and not run anything.
    EXPECT_FALSE(context->run(handle, &result, &error));
    EXPECT_FALSE(error.message.empty());
    EXPECT_EQ(context->compile("}", 1, "bad.js", &error), 0);
    EXPECT_EQ(error.line, 1);
}

TEST_F(ScriptContextTest, RunawayAllocationStopsAtTheCap)
{
    auto small = Context::create(1u << 20);
    ASSERT_TRUE(small);
    // The cap, not the time bound, is what ends this run, however slow the machine.
    small->setTimeLimit(0);
    Error error;
    // Each string contains the current array length, so no two are equal, and the array keeps them
    // all reachable; collecting garbage cannot save the run. The array is local to a function so
    // that the failure drops it. As a global it would stay reachable and could leave no room for
    // the script that runs afterwards.
    EXPECT_FALSE(small->evaluate("(function () { var a = []; for (;;) a.push('x' + a.length + "
                                 "new Array(64).join('y')); })()",
                                 "grow.js", nullptr, &error));
    EXPECT_NE(error.message.find("alloc failed"), std::string::npos) << error.message;
    EXPECT_GT(small->refusedAllocations(), 0);
    EXPECT_LE(small->heapBytes(), small->heapCap());
    small->collectGarbage();
    Value result;
    ASSERT_TRUE(small->evaluate("[1, 2, 3].length", "after.js", &result, &error)) << error.message;
    EXPECT_EQ(result.number, 3.0);
}

TEST_F(ScriptContextTest, NoHostAccessInTheGlobalScope)
{
    // typeof gives "undefined" for an undeclared name where a plain read would throw, so eval's
    // own check still holds.
    for (const char* name : { "print", "alert", "require", "process", "XMLHttpRequest", "load", "Duktape" })
        EXPECT_EQ(eval((std::string("typeof ") + name).c_str()).text, "undefined") << name;
}

TEST_F(ScriptContextTest, NativeObjectFunctionsAndProperties)
{
    // The callbacks below capture this and the next variable by reference, so the scripts that use
    // them may run only within this test body.
    int32_t width = 10;
    std::string said;
    ObjectDescriptor d;
    d.name = "host";
    d.functions.push_back({ "add", [](Call& call) {
                               return Value::of(call.argument(0).number + call.argument(1).number);
                           } });
    d.functions.push_back({ "say", [&](Call& call) {
                               said = call.argument(0).text;
                               return Value::of(call.count());
                           } });
    d.functions.push_back({ "refuse", [](Call& call) {
                               // Only records the failure. The callback still has to return a
                               // value, and the script sees the throw after that.
                               call.fail("not now");
                               return Value();
                           } });
    // The return type is spelled out because a body without a return statement would be deduced as
    // void. The exception must reach the script as an error that carries its text, not pass
    // through the engine's frames.
    d.functions.push_back({ "throwing", [](Call&) -> Value { throw std::runtime_error("broken"); } });
    d.properties.push_back({ "width", [&] { return Value::of(width); },
                             [&](const Value& v) {
                                 // Refusing here is what turns the assignment of 'wide' into the
                                 // "cannot set width" error below.
                                 if (!v.isNumber())
                                     return false;
                                 width = v.toInt();
                                 return true;
                             } });
    d.properties.push_back({ "version", [] { return Value::of("1.0"); }, nullptr });
    ASSERT_TRUE(context->addGlobalObject(d));

    EXPECT_EQ(eval("host.add(2, 3)").number, 5.0);
    EXPECT_EQ(eval("host.say('hi', 1, 2)").number, 3.0);
    EXPECT_EQ(said, "hi");
    // Goes through the getter (10), the setter (20) and the getter again; the next check shows
    // that the host's own variable changed.
    EXPECT_EQ(eval("host.width = host.width * 2; host.width").number, 20.0);
    EXPECT_EQ(width, 20);
    // Assigning to a property without a setter is ignored in non-strict code: eval expects no
    // error, and the old text is still there.
    EXPECT_EQ(eval("host.version = 'x'; host.version").text, "1.0");

    Error error;
    EXPECT_FALSE(context->evaluate("\nhost.width = 'wide';", "set.js", nullptr, &error));
    EXPECT_NE(error.message.find("cannot set width"), std::string::npos) << error.message;
    EXPECT_EQ(error.line, 2);
    EXPECT_FALSE(context->evaluate("\n\nhost.refuse();", "refuse.js", nullptr, &error));
    EXPECT_NE(error.message.find("not now"), std::string::npos) << error.message;
    EXPECT_EQ(error.source, "refuse.js");
    EXPECT_EQ(error.line, 3);
    EXPECT_FALSE(context->evaluate("host.throwing()", "throw.js", nullptr, &error));
    EXPECT_NE(error.message.find("broken"), std::string::npos) << error.message;
    // A script catches a native failure like any other error.
    EXPECT_EQ(eval("try { host.refuse(); 'no' } catch (e) { e.message }").text, "not now");
}

TEST_F(ScriptContextTest, CallsNamedFunctions)
{
    ASSERT_TRUE(context->addGlobalFunction("twice", [](Call& call) {
        return Value::of(call.argument(0).number * 2);
    }));
    // The throw stands on the third line of this text. The failure of bad must be reported with
    // that line and "test.js", although the call comes later from the host.
    eval("function onTimer(n, s) { return s + ':' + twice(n); }\nfunction bad() {\n  throw new Error('x');\n}");
    EXPECT_TRUE(context->hasGlobalFunction("onTimer"));
    EXPECT_FALSE(context->hasGlobalFunction("onLoad"));
    Value result;
    Error error;
    ASSERT_TRUE(context->call("onTimer", { Value::of(21), Value::of("t") }, &result, &error)) << error.message;
    EXPECT_EQ(result.text, "t:42");
    EXPECT_FALSE(context->call("onLoad", {}, &result, &error));
    EXPECT_FALSE(context->call("bad", {}, &result, &error));
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(error.source, "test.js");

    // A kept handle still calls the function after the global name changed.
    int32_t handle = context->findFunction("onTimer");
    ASSERT_NE(handle, 0);
    EXPECT_EQ(context->findFunction("onLoad"), 0);
    // The handle refers to the function itself, not to its name, so the call below still gives
    // "k:2" when the name holds a number.
    eval("onTimer = 5");
    ASSERT_TRUE(context->callHandle(handle, { Value::of(1), Value::of("k") }, &result, &error)) << error.message;
    EXPECT_EQ(result.text, "k:2");
    context->release(handle);
    EXPECT_FALSE(context->callHandle(handle, {}, &result, &error));
}

TEST_F(ScriptContextTest, LoopingScriptsStopAtTheTimeLimit)
{
    // Must be an ASSERT: without a working time bound the loops below would never return.
    ASSERT_TRUE(Context::timeBoundAvailable());
    // Loops that allocate nothing, one that catches every error, and one
    // that spends its time in native calls.
    int32_t calls = 0;
    const char* loops[] = {
        "while (true) {}",
        "for (;;) { try { for (var i = 0; ; ++i) {} } catch (e) {} }",
        "(function f() { for (;;) host(); })()",
    };
    for (const char* loop : loops) {
        // One context for each loop, because a stopped one can run nothing more.
        auto bounded = Context::create(1u << 20);
        ASSERT_TRUE(bounded);
        bounded->setTimeLimit(50);
        ASSERT_TRUE(bounded->addGlobalFunction("host", [&](Call&) {
            ++calls;
            return Value();
        }));
        Error error;
        EXPECT_FALSE(bounded->evaluate(loop, "loop.js", nullptr, &error)) << loop;
        // The run that overran reports the exceeded limit; later operations on the same context
        // report "script stopped" instead.
        EXPECT_EQ(error.message, "RangeError: script time limit exceeded") << loop;
        EXPECT_EQ(error.source, "loop.js");
        EXPECT_TRUE(bounded->stopped());
        // A stopped context refuses everything and still goes away cleanly.
        EXPECT_FALSE(bounded->evaluate("1", "after.js", nullptr, &error));
        EXPECT_EQ(error.message, "RangeError: script stopped");
        EXPECT_EQ(bounded->findFunction("host"), 0);
        EXPECT_FALSE(bounded->addGlobalFunction("more", [](Call&) { return Value(); }));
    }
    // Shows that the third loop really entered the callback. No jump is made while a host frame is
    // active, so such a run is stopped on the way back into the engine.
    EXPECT_GT(calls, 0);
    // Other contexts go on, and the limit applies to each run afresh.
    context->setTimeLimit(200);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(eval("var n = 0; for (var i = 0; i < 1000; ++i) n += i; n").number, 499500.0);
}

namespace {

// Written by the handler and read by normal code, hence volatile and sig_atomic_t.
volatile sig_atomic_t hostSignals = 0;

void onHostSignal(int, siginfo_t*, void*)
{
    hostSignals = hostSignals + 1;
}

// A host that uses real-time signals of its own: each bounded run first,
// before anything of ours has chosen a signal. Answers what went wrong.
int boundedRunsBesideAHostsSignals()
{
    // The watcher starts its search at SIGRTMIN + 4, so these are the first two signals it would
    // try. With both taken it has to pass over them and choose a later one.
    const int taken[] = { SIGRTMIN + 4, SIGRTMIN + 5 };
    struct sigaction action {};
    action.sa_sigaction = onHostSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    // Has to come before the first bounded run: the watcher looks for a free signal once, and
    // handlers installed later would not be seen.
    for (int signal : taken)
        if (sigaction(signal, &action, nullptr) != 0)
            return 1;
    auto bounded = Context::create(1u << 20);
    if (!bounded || !Context::timeBoundAvailable())
        return 2;
    bounded->setTimeLimit(50);
    Error error;
    if (bounded->evaluate("while (true) {}", "loop.js", nullptr, &error)
        || error.message != "RangeError: script time limit exceeded")
        return 3;
    for (int signal : taken) {
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        if (!(now.sa_flags & SA_SIGINFO) || now.sa_sigaction != onHostSignal)
            return 4;
        // raise returns only after the handler has run on this thread, so the count can be read
        // right after the loop.
        raise(signal);
    }
    return hostSignals == 2 ? 0 : 5;
}

} // namespace

TEST(ScriptWatch, ABoundedRunLeavesTheHostsSignalsToTheHost)
{
    // A process of its own: the signal is chosen once per process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the binary again for the child, so a signal chosen by earlier
    // tests is not inherited. The function's answer becomes the exit code; a failure shows as 1 to
    // 5, naming the step that went wrong.
    EXPECT_EXIT(std::exit(boundedRunsBesideAHostsSignals()), ::testing::ExitedWithCode(0), "");
}

TEST_F(ScriptContextTest, AStopInsideANestedRunUnwindsTheHostFrames)
{
    // A host callback starts a run of another context that loops; the
    // callback's own objects are destroyed and the outer run stops as well.
    struct Tracker
    {
        int32_t* alive;
        explicit Tracker(int32_t* a)
            : alive(a)
        {
            ++*alive;
        }
        ~Tracker() { --*alive; }
    };
    int32_t alive = 0;
    bool innerFailed = false;
    auto inner = Context::create(1u << 20);
    ASSERT_TRUE(inner);
    // Only the outermost run arms the timer, so these 50 ms also bound the inner context, whatever
    // its own limit is.
    context->setTimeLimit(50);
    ASSERT_TRUE(context->addGlobalFunction("nested", [&](Call&) {
        // This and the vector have destructors that a jump across the callback would skip; the
        // count of living trackers gives that away.
        Tracker tracker(&alive);
        std::vector<std::string> held(3, std::string(64, 'x'));
        Error error;
        // The stop jumps to the start of the inner run, the innermost one. evaluate then returns
        // false here and the callback goes on normally.
        innerFailed = !inner->evaluate("for (;;) {}", "inner.js", nullptr, &error);
        // Once the time ran out nothing new starts from this callback.
        EXPECT_FALSE(inner->evaluate("1", "again.js", nullptr, &error));
        return Value::of(int32_t(held.size()));
    }));
    Error error;
    // The loop after nested() keeps the outer run from ending by itself, so it can only come back
    // by being stopped.
    EXPECT_FALSE(context->evaluate("nested(); for (;;) {}", "outer.js", nullptr, &error));
    EXPECT_EQ(error.message, "RangeError: script time limit exceeded");
    EXPECT_TRUE(innerFailed);
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(inner->stopped());
    EXPECT_TRUE(context->stopped());
}

namespace {

// Host objects with a reference count, as the framework's are.
struct Box
{
    // Starts at one: the reference that construct hands over to the script.
    int32_t refs = 1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // A retained function handle, or 0 for none.
    int32_t handler = 0;
};

struct BoxHost
{
    // Keeps every box until the host goes, even at zero references, so late reads of the counts
    // stay valid. The pointers keep the boxes in place when the vector grows.
    std::vector<std::unique_ptr<Box>> made;
    // Known only after the descriptor was registered; the callbacks read it through this when they
    // are called, so it may be filled in later.
    int32_t classId = 0;
    Context* context = nullptr;

    static Box* box(void* object) { return static_cast<Box*>(object); }

    ClassDescriptor descriptor()
    {
        ClassDescriptor d;
        d.name = "Rect";
        // The position is the index the callbacks receive: 0 to 3 are the edges, 4 and 5 the width
        // and height, 6 the function.
        d.properties = { "left", "top", "right", "bottom", "width", "height", "onTimer" };
        d.methods = { "set", "copy", "fire" };
        d.construct = [this](Call& call) -> void* {
            // Fails before a box is made, so nothing is left to release. Two arguments give the
            // right and bottom edges; with four, as in new Rect(10, 20, 30, 60), they are ignored
            // and the width stays 0.
            if (call.count() == 1) {
                call.fail("one argument");
                return nullptr;
            }
            made.push_back(std::make_unique<Box>());
            Box* b = made.back().get();
            if (call.count() == 2) {
                b->right = call.argument(0).toInt();
                b->bottom = call.argument(1).toInt();
            }
            return b;
        };
        d.get = [](void* object, int32_t property, Value& value) {
            Box* b = box(object);
            // Holds the six numeric properties only, so index 6 has to be handled before the array
            // is read.
            int32_t values[] = { b->left, b->top, b->right, b->bottom, b->right - b->left, b->bottom - b->top };
            if (property == 6)
                value = b->handler ? Value::ofFunction(b->handler) : Value::null();
            else
                value = Value::of(values[property]);
            return true;
        };
        d.set = [this](void* object, int32_t property, const Value& value) {
            Box* b = box(object);
            if (property == 6) {
                // The box owns one count on its handle: the old one is given back and the new one
                // retained, since an argument's handle otherwise lives only for the call. A value
                // that is no function clears the handler.
                if (b->handler)
                    context->release(b->handler);
                b->handler = value.type == Value::Type::Function ? value.function : 0;
                if (b->handler)
                    context->retain(b->handler);
                return true;
            }
            if (!value.isNumber())
                return false;
            int32_t v = value.toInt();
            // Width and height are not stored; setting them moves the right or bottom edge. With
            // top 20, a height of 5 puts bottom at 25.
            int32_t* edges[] = { &b->left, &b->top, &b->right, &b->bottom };
            if (property < 4)
                *edges[property] = v;
            else if (property == 4)
                b->right = b->left + v;
            else
                b->bottom = b->top + v;
            return true;
        };
        d.invoke = [this](void* object, int32_t method, Call& call) {
            Box* b = box(object);
            if (method == 0 && call.count() == 4) {
                b->left = call.argument(0).toInt();
                b->top = call.argument(1).toInt();
                b->right = call.argument(2).toInt();
                b->bottom = call.argument(3).toInt();
            } else if (method == 1) {
                // A new object handed out: the script copy takes a reference,
                // the host drops its own.
                made.push_back(std::make_unique<Box>(*b));
                // The copy took over the source's count and handle, neither of which belongs to
                // it. Keeping the handle would make two boxes release a single count.
                made.back()->refs = 1;
                made.back()->handler = 0;
                Value v = Value::ofObject(made.back().get(), classId);
                // Leaves the count at 0 until the script's copy retains the object; the box itself
                // lives on in made. Without this step the count would never fall back to 0 after
                // the script dropped it.
                --made.back()->refs;
                return v;
            } else if (method == 2) {
                Value result;
                Error error;
                // Runs nested in the script that called fire. The box goes along as the function's
                // argument, so a width of 20 comes back as 40 from a handler that doubles it.
                if (!b->handler || !context->callHandle(b->handler, { Value::ofObject(b, classId) }, &result, &error))
                    call.fail("no handler");
                return result;
            }
            return Value();
        };
        return d;
    }

    int32_t live() const
    {
        int32_t n = 0;
        for (const auto& b : made)
            n += b->refs > 0 ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(ScriptContextTest, ScriptsConstructHostClasses)
{
    BoxHost host;
    host.context = context.get();
    // Releasing only lowers the count and deletes nothing, so the test can inspect boxes that
    // scripts have dropped.
    context->setObjectLifetime({ [](void* o) { ++BoxHost::box(o)->refs; },
                                 [](void* o) { --BoxHost::box(o)->refs; } });
    host.classId = context->registerClass(host.descriptor());
    ASSERT_GT(host.classId, 0);

    EXPECT_EQ(eval("new Rect(10, 20, 30, 60).width").number, 0.0);
    EXPECT_EQ(eval("var r = new Rect(); r.set(10, 20, 30, 60); r.width").number, 20.0);
    EXPECT_EQ(eval("r.height = 5; r.bottom").number, 25.0);
    EXPECT_EQ(eval("new Rect(10, 20).bottom").number, 20.0);
    EXPECT_EQ(eval("r instanceof Rect").boolean, true);
    // A handed-out object is a Rect of its own.
    EXPECT_EQ(eval("var c = r.copy(); c.left = 1; c.width + ',' + r.left").text, "29,10");

    Error error;
    EXPECT_FALSE(context->evaluate("\nnew Rect(1)", "ctor.js", nullptr, &error));
    EXPECT_NE(error.message.find("one argument"), std::string::npos) << error.message;
    EXPECT_EQ(error.line, 2);
    EXPECT_FALSE(context->evaluate("r.left = 'x'", "set.js", nullptr, &error));
    EXPECT_NE(error.message.find("cannot set left"), std::string::npos) << error.message;
    // Members need an object of their class as "this".
    EXPECT_FALSE(context->evaluate("Rect.prototype.set.call({}, 1, 2, 3, 4)", "this.js", nullptr, &error));
    EXPECT_FALSE(context->evaluate("Rect(1, 2)", "call.js", nullptr, &error));

    // Function values cross as handles that the host may keep.
    EXPECT_EQ(eval("r.onTimer = function (self) { return self.width * 2; }; r.fire()").number, 40.0);
    EXPECT_EQ(eval("typeof r.onTimer").text, "function");
    EXPECT_EQ(eval("r.onTimer = null; r.onTimer").type, Value::Type::Null);
    EXPECT_FALSE(context->evaluate("r.fire()", "fire.js", nullptr, &error));

    // Dropped script copies release their objects; the context releases the rest.
    eval("c = null; r = null");
    // Unnamed objects such as new Rect(10, 20) must go as well as r and c, because live counts all
    // boxes ever made.
    context->collectGarbage();
    context->collectGarbage();
    EXPECT_EQ(host.live(), 0);
    eval("var keep = new Rect(3, 4)");
    EXPECT_EQ(host.live(), 1);
    EXPECT_EQ(context->objectsHeld(), 1);
    // Done by hand while host still exists: the release callback writes to its boxes, and the
    // fixture would destroy the context only after they were gone.
    context.reset();
    EXPECT_EQ(host.live(), 0);
}

TEST_F(ScriptContextTest, AStoppedContextReleasesItsHostObjects)
{
    BoxHost host;
    host.context = context.get();
    context->setObjectLifetime({ [](void* o) { ++BoxHost::box(o)->refs; },
                                 [](void* o) { --BoxHost::box(o)->refs; } });
    host.classId = context->registerClass(host.descriptor());
    context->setTimeLimit(50);
    Error error;
    EXPECT_FALSE(context->evaluate("var a = new Rect(1, 2), b = a.copy(); for (;;) {}", "hang.js", nullptr, &error));
    EXPECT_TRUE(context->stopped());
    // The stop itself releases nothing: a and its copy each still have one reference.
    EXPECT_EQ(host.live(), 2);
    // The abandoned heap can run no more scripts, yet destroying the context must still give back
    // both references.
    context.reset();
    EXPECT_EQ(host.live(), 0);
}
