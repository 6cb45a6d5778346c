#include "framework/base/cmstring.h"
#include "framework/base/cmuid.h"
#include "framework/base/cmvariant.h"
#include "framework/core/fmainloop.h"
#include "framework/core/fscriptobject.h"
#include "framework/core/tests/modules_test_support.h"
#include "framework/files/fconsole.h"
#include "framework/files/tests/stringconsole.h"

#include <string>
#include <vector>

namespace {

class Scriptable : public FScriptObject
{
public:
    explicit Scriptable(bool withTable)
    {
        if (withTable)
            createProperties();
    }
    Scriptable(const Scriptable&) = default;
    Scriptable* clone() const override { return new Scriptable(*this); }
    const void* getClassInfo() override { return nullptr; }
};

TEST(ScriptObject, WithoutATablePropertiesAnswerOneAndChangeNothing)
{
    Scriptable object(false);
    FVariant in { int64_t(5) };
    FVariant out { 2.5 };
    EXPECT_EQ(object.setProperty(1, in), kResultFalse);
    EXPECT_EQ(object.getProperty(1, out), kResultFalse);
    EXPECT_EQ(out.type, FVariant::kFloat);
    EXPECT_EQ(out.floatValue, 2.5);
    EXPECT_EQ(object.invokeMethod(1, nullptr), kResultFalse);
}

TEST(ScriptObject, PropertiesKeepIntegersDoublesTextsAndObjects)
{
    Scriptable object(true);
    FVariant v { int64_t(-7) };
    EXPECT_EQ(object.setProperty(1, v), kResultOk);
    v = FVariant { 0.25 };
    EXPECT_EQ(object.setProperty(2, v), kResultOk);
    char text[] = "hello";
    v.clear();
    v.setString(text);
    EXPECT_EQ(object.setProperty(3, v), kResultOk);
    text[0] = 'j';
    auto* target = new CmString("target");
    v.clear();
    v.type = FVariant::kObject;
    v.object = target;
    EXPECT_EQ(object.setProperty(4, v), kResultOk);
    EXPECT_EQ(target->getRefCount(), 2) << "the property holds a reference";
    v.type = FVariant::kEmpty;

    FVariant out;
    EXPECT_EQ(object.getProperty(1, out), kResultOk);
    EXPECT_EQ(out.type, FVariant::kInteger);
    EXPECT_EQ(out.intValue, -7);
    EXPECT_EQ(object.getProperty(2, out), kResultOk);
    EXPECT_EQ(out.type, FVariant::kFloat);
    EXPECT_EQ(out.floatValue, 0.25);
    EXPECT_EQ(object.getProperty(3, out), kResultOk);
    EXPECT_EQ(out.type, FVariant::kString);
    EXPECT_STREQ(out.string, "hello") << "the text was copied";
    EXPECT_EQ(object.getProperty(4, out), kResultOk);
    EXPECT_EQ(out.type, FVariant::kObject);
    EXPECT_EQ(cmCast<CmString>(out.object), target) << "the wrapper forwards to the object";
    out.type = FVariant::kEmpty;
    EXPECT_EQ(object.getProperty(9, out), kResultFalse);

    // Other types store nothing.
    FVariant empty;
    EXPECT_EQ(object.setProperty(5, empty), kResultOk);
    EXPECT_EQ(object.getProperty(5, out), kResultFalse);

    void* face = nullptr;
    ASSERT_EQ(object.queryInterface(IScriptObject::iid, &face), kResultOk);
    EXPECT_EQ(face, static_cast<IScriptObject*>(&object));
    static_cast<IScriptObject*>(face)->release();
    target->release();
}

// An engine context that scripts the answers of its calls.
class FakeContext : public FUnknownImplementation<IScriptEngineContext>
{
public:
    int32_t setOwner(FUnknown* o) override
    {
        calls.push_back("owner");
        owner = o;
        return 0;
    }
    int32_t setErrorHook(IScriptErrorHook* h) override
    {
        calls.push_back("hook");
        hook = h;
        return 0;
    }
    int32_t compile(int32_t* handle, const char* text, int32_t length, int32_t, void*) override
    {
        calls.push_back("compile " + std::string(text, size_t(length)));
        *handle = refuse ? 0 : 77;
        return refuse ? 1 : 0;
    }
    int32_t run(int32_t handle, FVariant* result) override
    {
        calls.push_back("run " + std::to_string(handle));
        if (refuse)
            return 1;
        if (result)
            result->setString("result");
        return 0;
    }
    int32_t releaseScript(int32_t handle) override
    {
        calls.push_back("release " + std::to_string(handle));
        return 0;
    }
    std::vector<std::string> calls;
    FUnknown* owner = nullptr;
    IScriptErrorHook* hook = nullptr;
    bool refuse = false;
};

TEST(ScriptContext, HooksItselfIntoTheEngineAndCompilesOnlyText)
{
    auto* engine = new FakeContext;
    engine->addRef();
    auto* context = new FScriptContext(engine);
    EXPECT_EQ(engine->calls, (std::vector<std::string> { "hook", "owner" }));
    EXPECT_EQ(engine->hook, static_cast<IScriptErrorHook*>(context));
    EXPECT_EQ(context->compile(""), 0);
    EXPECT_EQ(context->compile(nullptr), 0);
    EXPECT_EQ(engine->calls.size(), 2u) << "empty texts never reach the engine";
    EXPECT_EQ(context->compile("a = 1; b = 2", -1), 77);
    EXPECT_EQ(context->compile("a = 1; b = 2", 5), 77);
    EXPECT_EQ(engine->calls.back(), "compile a = 1");
    engine->refuse = true;
    EXPECT_EQ(context->compile("bad"), 0);
    context->release();
    EXPECT_EQ(engine->getRefCount(), 1);
    engine->release();
}

TEST(ScriptContext, ErrorsGoToTheConsoleInOneLine)
{
    auto* engine = new FakeContext;
    auto* context = new FScriptContext(engine);
    FScriptError bare {};
    bare.source = "ui.js";
    bare.line = 12;
    context->onError(nullptr, &bare); // no console: nothing happens

    auto* console = new StringConsole;
    context->setConsole(console);
    context->onError(nullptr, &bare);
    FScriptError full {};
    full.code = 5;
    full.quoted = "x++";
    full.source = "main.js";
    full.line = 3;
    full.message = "unexpected";
    context->onError(nullptr, &full);
    processMainLoopStep();
    EXPECT_EQ(console->written, "ui.js(12): Error : '' \nmain.js(3): Error 5: 'x++' unexpected\n");
    context->release();
    console->release();
}

TEST(Script, RunsAndSharesItsCompiledScriptAmongCopies)
{
    auto* engine = new FakeContext;
    engine->addRef();
    auto* context = new FScriptContext(engine);
    {
        FScript script(context->compile("go"), context);
        CmVariant receiver(int32_t(3));
        EXPECT_TRUE(script.run(&receiver));
        ASSERT_TRUE(receiver.isText());
        EXPECT_STREQ(receiver.getText(), "result");
        EXPECT_TRUE(script.run());
        FScript* copy = script.clone();
        EXPECT_EQ(copy->getHandle(), 77);
        copy->release();
        EXPECT_NE(engine->calls.back(), "release 77") << "the original still uses it";
        engine->refuse = true;
        CmVariant untouched(int32_t(9));
        EXPECT_FALSE(script.run(&untouched));
        EXPECT_EQ(untouched.toInt64(), 9);
    }
    EXPECT_EQ(engine->calls.back(), "release 77");
    context->release();
    engine->release();
}

// A "ScriptEngine" component that answers IScriptEngine.
class FakeEngine : public CmObject, public IScriptEngine
{
public:
    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        if (iid == IScriptEngine::iid) {
            incRef();
            *obj = static_cast<IScriptEngine*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(iid, obj);
    }
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }
    int32_t initialize(FUnknown*) override { return failInit ? 1 : 0; }
    int32_t createContext(IScriptEngineContext** context, int32_t) override
    {
        *context = new FakeContext;
        return 0;
    }
    ~FakeEngine() override { ++gone; }
    static bool failInit;
    static int gone;
};
bool FakeEngine::failInit = false;
int FakeEngine::gone = 0;

CmObject* makeEngine(CmObject*, FComponentDescription*)
{
    return static_cast<CmObject*>(new FakeEngine);
}

using ScriptEngines = ModulesTest;

TEST_F(ScriptEngines, TheFirstEngineIsLoadedOnceAndMakesContexts)
{
    FComponentRegistry registry;
    {
        FScriptEngineList engines;
        EXPECT_EQ(newScriptContext(engines), nullptr) << "no engine";
        EXPECT_TRUE(engines.isEmpty());
    }
    registry.registerComponent("ScriptEngine", "Fake", 1, makeEngine);
    FakeEngine::gone = 0;
    FakeEngine::failInit = true;
    {
        FScriptEngineList engines;
        EXPECT_EQ(newScriptContext(engines), nullptr);
        EXPECT_TRUE(engines.isEmpty());
        EXPECT_EQ(FakeEngine::gone, 1) << "an engine that fails to start is released";
    }
    FakeEngine::failInit = false;
    auto* engines = new FScriptEngineList;
    EXPECT_EQ(FScriptEngineList::getGlobal(), engines);
    IScriptEngineContext* a = newScriptContext(*engines);
    IScriptEngineContext* b = newScriptContext(*engines);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(engines->getCount(), 1);
    a->release();
    b->release();
    engines->release();
    EXPECT_EQ(FScriptEngineList::getGlobal(), nullptr);
    EXPECT_EQ(FakeEngine::gone, 2);
}

TEST_F(ScriptEngines, ALoadedEngineRecordIsAPlainObjectAndReleasesBothOnItsEnd)
{
    FComponentRegistry registry;
    registry.registerComponent("ScriptEngine", "Fake", 1, makeEngine);
    FakeEngine::gone = 0;
    FakeEngine::failInit = false;
    auto* engines = new FScriptEngineList;
    IScriptEngineContext* context = newScriptContext(*engines);
    ASSERT_NE(context, nullptr);
    context->release();
    CmObject* record = engines->at(0);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->getClassName(), "CmObject");
    EXPECT_TRUE(record->isKindOf("CmObject"));
    EXPECT_FALSE(record->isKindOf("FLoadedEngine"));
    CmObject* copy = record->clone();
    ASSERT_NE(copy, nullptr) << "the copy is a plain object";
    EXPECT_STREQ(copy->getClassName(), "CmObject");
    EXPECT_EQ(dynamic_cast<FLoadedEngine*>(copy), nullptr);
    copy->release();
    EXPECT_EQ(FakeEngine::gone, 0) << "the copy holds no engine";
    engines->release();
    EXPECT_EQ(FakeEngine::gone, 1);
}

} // namespace
