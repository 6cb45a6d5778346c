/*
 * Tests what runs around start-up and shutdown: pre-initializers, initializers, post-initializers
 * and terminators, then the queued registrations and the host class table they fill. A hook object
 * enters its list when it is constructed, and each test function appends one character to a shared
 * log, so that the order and extent of a run can be compared as a list. Terminators depend on
 * runInitializers having run before. Hook lists are reset around each hook test, whereas factories
 * and wrappers stay registered for the process, and the host class tests allow for that.
 */
#include "framework/base/cmobject.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fstartup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;

// Each character gives a separate function, as the hooks take a plain function pointer that can't
// carry a name. Result is what the function answers, and false makes an initializer list stop.
template <char Name, bool Result = true>
bool hook()
{
    gCalls.push_back(std::string(1, Name));
    return Result;
}

// Every test starts from empty lists and a start-up that has not run.
class StartupHooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetStartupHooks();
        gCalls.clear();
    }
    void TearDown() override { resetStartupHooks(); }
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(StartupHooks, PreInitializersRunByPriorityKeepingRegistrationOrderAmongEquals)
{
    FPreInitializer first(&hook<'a'>, "first", 5);
    FPreInitializer second(&hook<'b'>, "second", 0);
    FPreInitializer third(&hook<'c'>, "third", 5);
    FPreInitializer fourth(&hook<'d'>, "fourth", -1);
    EXPECT_TRUE(runPreInitializers());
    // Lower numbers go first: -1, 0, then the two 5s in the order they were constructed.
    EXPECT_EQ(gCalls, (Calls { "d", "b", "a", "c" }));
    EXPECT_EQ(first.compare(&third), 0);
    EXPECT_EQ(first.compare(&second), 1);
    EXPECT_EQ(second.compare(&first), -1);
}

TEST_F(StartupHooks, InitializerNamingALaterOneRunsInTheSecondPass)
{
    FInitializer a(&hook<'A'>, "A");
    // The third argument names the hook that has to run before this one. The first pass runs A,
    // passes over B because C hasn't run, and runs C; B follows in the second.
    FInitializer b(&hook<'B'>, "B", "C");
    FInitializer c(&hook<'C'>, "C");
    EXPECT_TRUE(runInitializers());
    EXPECT_EQ(gCalls, (Calls { "A", "C", "B" }));
    EXPECT_TRUE(hasStartupRun());
}

TEST_F(StartupHooks, InitializerAfterOneThatRanEarlierInTheSamePassRunsAtOnce)
{
    FInitializer c(&hook<'C'>, "C");
    FInitializer b(&hook<'B'>, "B", "C");
    FInitializer a(&hook<'A'>, "A");
    EXPECT_TRUE(runInitializers());
    EXPECT_EQ(gCalls, (Calls { "C", "B", "A" }));
}

TEST_F(StartupHooks, UnknownOrMutualPredecessorsRunInTheForcedPassInListOrder)
{
    FInitializer x(&hook<'X'>, "X", "Y");
    FInitializer lost(&hook<'L'>, "L", "never registered");
    FInitializer y(&hook<'Y'>, "Y", "X");
    FInitializer plain(&hook<'P'>, "P");
    // A normal pass can run P alone. X and Y wait for each other and L for a name that doesn't
    // exist, so waiting on would never end; the forced pass runs the three regardless of what they
    // name.
    EXPECT_TRUE(runInitializers());
    EXPECT_EQ(gCalls, (Calls { "P", "X", "L", "Y" }));
}

TEST_F(StartupHooks, FailingInitializerStopsItsList)
{
    FInitializer a(&hook<'A'>, "A");
    FInitializer b(&hook<'B', false>, "B");
    FInitializer c(&hook<'C'>, "C");
    EXPECT_FALSE(runInitializers());
    EXPECT_EQ(gCalls, (Calls { "A", "B" }));
    // The list is gone: a second run calls nothing.
    gCalls.clear();
    // A failed run uses up its list too, so the hook behind the failure is not caught up and the
    // repeat answers true.
    EXPECT_TRUE(runInitializers());
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(StartupHooks, FailingPreAndPostInitializersStopTheirLists)
{
    FPreInitializer p1(&hook<'1', false>, "one", 0);
    FPreInitializer p2(&hook<'2'>, "two", 0);
    FPostInitializer q1(&hook<'3'>);
    FPostInitializer q2(&hook<'4', false>, 7);
    FPostInitializer q3(&hook<'5'>);
    EXPECT_FALSE(runPreInitializers());
    EXPECT_FALSE(runPostInitializers());
    EXPECT_EQ(gCalls, (Calls { "1", "3", "4" }));
    EXPECT_EQ(q2.value, 7);
}

TEST_F(StartupHooks, TerminatorsRunOnlyAfterStartUpAndCannotStopEachOther)
{
    {
        // Before start-up has run the answer is false and nothing is called. The hook leaves its
        // list at the end of the block, so T is missing from the later run.
        FTerminator t(&hook<'T'>, "T");
        EXPECT_FALSE(runTerminators());
        EXPECT_TRUE(gCalls.empty());
    }
    FTerminator t1(&hook<'1'>, "one");
    FTerminator t2(&hook<'2', false>, "two");
    FTerminator t3(&hook<'3'>, "three");
    EXPECT_TRUE(runInitializers());
    EXPECT_TRUE(runTerminators()); // the last one's answer
    EXPECT_EQ(gCalls, (Calls { "1", "2", "3" }));
    gCalls.clear();
    EXPECT_TRUE(runTerminators());
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(StartupHooks, AbsentListsAnswerTrueAndDiscardRunsNothing)
{
    EXPECT_TRUE(runPreInitializers());
    EXPECT_TRUE(runPostInitializers());
    FInitializer a(&hook<'A'>, "A");
    FPreInitializer p(&hook<'P'>, "P", 0);
    discardStartupHooks();
    EXPECT_TRUE(runPreInitializers());
    EXPECT_TRUE(runInitializers());
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(StartupHooks, FactoryMadeHooksHaveNoFunctionAndLeaveTheListWhenDestroyed)
{
    EXPECT_STREQ(FClassRegistry::findClass("FInitializer")->getName(), "FInitializer");
    // An object made by name has no function, and the run passes over it without failing.
    CmObject* made = FClassRegistry::createInstance("FInitializer");
    ASSERT_NE(made, nullptr);
    CmObject* kept = FClassRegistry::createInstance("FInitializer");
    FInitializer after(&hook<'Z'>, "Z");
    // A released hook must not stay behind in the list.
    made->release();
    EXPECT_TRUE(runInitializers());
    EXPECT_EQ(gCalls, (Calls { "Z" }));
    kept->release();

    CmObject* terminator = FClassRegistry::createInstance("FTerminator");
    ASSERT_NE(terminator, nullptr);
    EXPECT_TRUE(terminator->isKindOf("CmObject"));
    EXPECT_TRUE(runTerminators());
    terminator->release();
}

TEST_F(StartupHooks, HooksAnswerTheirClassNames)
{
    FPreInitializer p(nullptr, "p", 0);
    FInitializer i(nullptr, "i");
    FPostInitializer q(nullptr);
    FTerminator t(nullptr, "t");
    EXPECT_STREQ(p.getClassName(), "FPreInitializer");
    EXPECT_STREQ(i.getClassName(), "FInitializer");
    EXPECT_STREQ(q.getClassName(), "FPostInitializer");
    EXPECT_STREQ(t.getClassName(), "FTerminator");
    EXPECT_TRUE(t.isKindOf("CmObject"));
    EXPECT_FALSE(t.isKindOf("FInitializer"));
}

namespace {

// Has no behaviour; its address tells which factory or wrapper answered.
class Service : public FUnknownImplementation<FUnknown>
{
};

int gFactoryCalls = 0;
Service* gFirst = nullptr;
Service* gSecond = nullptr;

FUnknown* firstFactory()
{
    ++gFactoryCalls;
    return gFirst;
}

FUnknown* secondFactory()
{
    return gSecond;
}

constexpr FUID kUnknownId { 0x55555555, 0x22222222, 0x33333333, 0x44444444 };

// A fresh id for every run of a test, since registrations last for the process.
FUID gServiceId;
uint32_t gServiceRun = 0;

int gRegistrations = 0;

void queuedRegistration()
{
    ++gRegistrations;
    // Two entries under one id: the lookup takes the first, so a result of gSecond would show that
    // the later entry had replaced it.
    FHostClasses::registerClass(gServiceId, &firstFactory);
    FHostClasses::registerClass(gServiceId, &secondFactory);
}

// The application context's role: answers IHostClasses with its FHostClasses face.
class Context : public FHostClasses
{
public:
    int32_t queryInterface(const FUID&, void**) override { return kNoInterface; }
    int32_t addRef() override { return 1; }
    int32_t release() override { return 1; }
};

class WrappedBase : public CmObject
{
    CM_DECLARE_CLASS(WrappedBase, CmObject)
};

// Gets no wrapper of its own, unlike its base and Leaf, so a lookup for it has to climb to
// WrappedBase.
class Middle : public WrappedBase
{
    CM_DECLARE_CLASS(Middle, WrappedBase)
};

class Leaf : public Middle
{
    CM_DECLARE_CLASS(Leaf, Middle)
};

Service gBaseWrapper;
Service gLeafWrapper;
CmObject* gWrapped = nullptr;

FUnknown* baseWrapper(CmObject* o)
{
    gWrapped = o;
    return &gBaseWrapper;
}

FUnknown* leafWrapper(CmObject* o)
{
    gWrapped = o;
    return &gLeafWrapper;
}

} // namespace

CM_IMPLEMENT_CLASS(WrappedBase, CmObject)
CM_IMPLEMENT_CLASS(Middle, WrappedBase)
CM_IMPLEMENT_CLASS(Leaf, Middle)

TEST(HostClasses, QueuedRegistrationsRunOnceAndTheFirstEntryOfAnIdWins)
{
    Service first, second;
    gFirst = &first;
    gSecond = &second;
    gServiceId = FUID(0x11111111, ++gServiceRun, 0x33333333, 0x44444444);
    const FUID& kServiceId = gServiceId;
    gRegistrations = 0;
    gFactoryCalls = 0;
    addStartupRegistration(&queuedRegistration);
    // Nothing is registered before the queue runs.
    EXPECT_EQ(FHostClasses::createInstance(kServiceId), nullptr);
    runStartupRegistrations();
    runStartupRegistrations();
    // The first call empties the queue, so the second has nothing left to run.
    EXPECT_EQ(gRegistrations, 1);
    EXPECT_EQ(FHostClasses::createInstance(kServiceId), &first);
    EXPECT_EQ(gFactoryCalls, 1);

    Context context;
    IHostClasses* hostClasses = &context;
    // Starts non-null so that the failed lookup can be seen to clear it.
    FUnknown* out = &first;
    EXPECT_EQ(hostClasses->createInstance(kUnknownId, &out), kResultFalse);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(hostClasses->createInstance(kServiceId, &out), kResultOk);
    EXPECT_EQ(out, &first);
    // The registrations outlive this test, and both services are locals; from here on the
    // factories answer null instead of a dangling pointer.
    gFirst = gSecond = nullptr;
}

TEST(HostClasses, DiscardedQueueNeverRuns)
{
    gRegistrations = 0;
    addStartupRegistration(&queuedRegistration);
    discardStartupRegistrations();
    runStartupRegistrations();
    EXPECT_EQ(gRegistrations, 0);
}

TEST(HostClasses, EntriesCompareByIdAndClone)
{
    const FUID kServiceId { 0x11111111, 0x22222222, 0x33333333, 0x44444444 };
    FHostClassEntry* a = new FHostClassEntry(kServiceId, &firstFactory);
    FHostClassEntry* b = a->clone();
    FHostClassEntry c(kUnknownId, &firstFactory);
    EXPECT_TRUE(a->isEqual(b));
    // Same factory but another id: the id alone decides.
    EXPECT_FALSE(a->isEqual(&c));
    EXPECT_STREQ(b->getClassName(), "FHostClassEntry");
    EXPECT_EQ(b->factory, &firstFactory);
    EXPECT_EQ(FClassRegistry::findClass("FHostClassEntry"), nullptr);
    a->release();
    b->release();
}

TEST(HostClasses, WrapperOfTheMostDerivedRegisteredClassWins)
{
    Leaf leaf;
    Middle middle;
    // Nothing registered yet in this process: null without asking the object.
    static bool firstRun = true;
    // Wrappers stay registered, so when the tests are repeated in one process this check holds for
    // the first round alone.
    if (firstRun) {
        EXPECT_EQ(FHostClasses::createWrapper(&leaf), nullptr);
    }
    firstRun = false;
    // The base goes in first, so taking the first entry that fits would give leaf the wrong
    // wrapper; the nearest class in its chain decides.
    FHostClasses::registerWrapper("WrappedBase", &baseWrapper);
    FHostClasses::registerWrapper("Leaf", &leafWrapper);
    EXPECT_EQ(FHostClasses::createWrapper(&leaf), &gLeafWrapper);
    EXPECT_EQ(gWrapped, &leaf);
    // Middle has no wrapper of its own: its base's serves it.
    EXPECT_EQ(FHostClasses::createWrapper(&middle), &gBaseWrapper);
    EXPECT_EQ(gWrapped, &middle);
    // A class outside the registered chain.
    CmObject plain;
    // The lookup climbs from the object's class towards its bases, and CmObject sits above
    // WrappedBase, so no wrapper is found.
    EXPECT_EQ(FHostClasses::createWrapper(&plain), nullptr);
    EXPECT_EQ(FHostClasses::createWrapper(nullptr), nullptr);
}
