/*
 * Runs CmDelegatingUnknown around components from a real test module and checks when that module
 * is loaded and how the wrapped state is stored. The fixture puts the module bundle in place,
 * builds a registry over it and keeps a pointer to the module, whose load count the tests watch.
 * Values enter and leave the component through its IPersistent interface, so the tests need no
 * access to its class. Wrappers must be released before TearDown deletes the registry.
 */
#include "framework/base/cmuid.h"
#include "framework/core/ipersistent.h"
#include "framework/core/tests/modules_test_support.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"

namespace {

// Must equal the value of the same name in the test module, where it is both the class index and a
// byte of the class id.
constexpr int kPersistentThing = 3;

// The delegating unknown keeps its component's module loaded and stores the
// component through its persistent state and the component registry.
class DelegatingUnknown : public ModulesTest
{
protected:
    void SetUp() override
    {
        ModulesTest::SetUp();
        makeBundle(componentsFolder(), "TestModule", BRISEL_MODULE_TestModule);
        // Made after the bundle is in the components folder, because the registry is expected to
        // know the class right away.
        registry = new FComponentRegistry;
        ASSERT_EQ(registry->countClasses("Test Component"), 1);
        module = registry->getModuleAt(0);
    }
    void TearDown() override
    {
        // Goes before the base TearDown. The module pointer came from this registry and is not
        // released separately.
        delete registry;
        ModulesTest::TearDown();
    }

    // A new wrapped "Persistent Thing" holding the value.
    CmDelegatingUnknown* newThing(int64_t value)
    {
        FUnknown* made = registry->createInstance(testModuleClassId(1, kPersistentThing), true);
        // A static cast by way of CmObject is needed: cmCast would pass its query on to the
        // wrapped component and give null.
        auto* d = static_cast<CmDelegatingUnknown*>(static_cast<CmObject*>(made));
        if (!d)
            return nullptr;
        auto* state = new FAttributes;
        state->setIntAttribute("Value", value);
        IPersistent* p = persistent(d);
        p->loadAttributes(state->getIAttributes());
        p->release();
        state->release();
        return d;
    }

    // The query adds a reference, so the caller must release the result. A null wrapper and a
    // component without the interface both give null.
    static IPersistent* persistent(CmDelegatingUnknown* d)
    {
        void* p = nullptr;
        if (!d || d->queryInterface(IPersistent::iid, &p) != kResultOk)
            return nullptr;
        return static_cast<IPersistent*>(p);
    }

    // Reads the value by letting the component save itself into a temporary list. -1 stands for a
    // component without persistent state, so tests should not use it as a value.
    static int64_t valueOf(CmDelegatingUnknown* d)
    {
        IPersistent* p = persistent(d);
        if (!p)
            return -1;
        auto* state = new FAttributes;
        p->saveAttributes(state->getIAttributes());
        p->release();
        int64_t v = state->getInt64("Value");
        state->release();
        return v;
    }

    FComponentRegistry* registry = nullptr;
    FModuleBase* module = nullptr;
};

TEST_F(DelegatingUnknown, KeepsTheOwnerLoadedWhileItLives)
{
    CmDelegatingUnknown* a = newThing(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getOwner(), module);
    EXPECT_EQ(module->getLoadCount(), 1);
    CmDelegatingUnknown* b = a->clone();
    EXPECT_EQ(module->getLoadCount(), 2) << "a copy runs the same module's code";
    a->release();
    EXPECT_TRUE(module->isLoaded());
    // The copy has its own component holding the same value, which still answers after the first
    // wrapper is gone.
    EXPECT_EQ(valueOf(b), 1);
    b->release();
    EXPECT_EQ(module->getLoadCount(), 0);
    EXPECT_FALSE(module->isLoaded());

    // Any module object: one use while the wrapper lives.
    FModuleBase plainOwner;
    // There is nothing wrapped here, yet the owner is counted as in use until the wrapper is
    // released.
    auto* w = new CmDelegatingUnknown(nullptr, &plainOwner);
    EXPECT_EQ(plainOwner.getLoadCount(), 1);
    w->release();
    EXPECT_EQ(plainOwner.getLoadCount(), 0);
}

TEST_F(DelegatingUnknown, TheCastQueryReachesTheWrappedObject)
{
    CmDelegatingUnknown* a = newThing(1);
    void* cast = nullptr;
    EXPECT_EQ(a->queryInterface(kCastQueryId, &cast), kNoInterface) << "the wrapped component is no CmObject";
    EXPECT_EQ(cast, nullptr);
    // cmCast does not see the wrapper either, since the query goes to the component inside.
    EXPECT_EQ(cmCast<CmDelegatingUnknown>(static_cast<FUnknown*>(a)), nullptr);
    a->release();
}

TEST_F(DelegatingUnknown, StoresAndLoadsThroughABinaryArchive)
{
    CmDelegatingUnknown* a = newThing(12345);
    auto* stream = new FMemoryStream;
    {
        FNewArchive out(stream, true);
        ASSERT_TRUE(a->store(out));
    }
    a->release();
    // With the only wrapper gone the module is unloaded, so the load below has to bring it back
    // before it can create the component.
    EXPECT_FALSE(module->isLoaded());
    stream->rewind();
    auto* b = new CmDelegatingUnknown;
    {
        FNewArchive in(stream, false);
        ASSERT_TRUE(b->load(in));
    }
    EXPECT_EQ(valueOf(b), 12345);
    EXPECT_EQ(b->getOwner(), module);
    EXPECT_EQ(module->getLoadCount(), 1);
    b->release();
    EXPECT_FALSE(module->isLoaded());
    stream->release();
}

TEST_F(DelegatingUnknown, StoresAndLoadsAsAttributes)
{
    CmDelegatingUnknown* a = newThing(-8);
    auto* list = new FAttributes;
    ASSERT_TRUE(a->storeAttributes(*list));
    // The 16 class id bytes as 32 hex digits. The digits 0103 after B115E100 are variant 1 and
    // kind 3.
    EXPECT_STREQ(list->getString("GUID"), "B115E10001034D4F44554C4554455354");
    ASSERT_NE(list->getAttributes("ObjData"), nullptr);
    EXPECT_EQ(list->getAttributes("ObjData")->getInt64("Value"), -8);
    a->release();
    auto* b = new CmDelegatingUnknown;
    ASSERT_TRUE(b->loadAttributes(*list));
    EXPECT_EQ(valueOf(b), -8);
    b->release();

    // A class that no registered component has: nothing is wrapped.
    list->setString("GUID", "00000000000000000000000000000042", true);
    auto* c = newThing(3);
    // The failed load does not keep the former component: c drops what it wrapped, and the
    // module's count goes to 0 while c itself still lives.
    EXPECT_FALSE(c->loadAttributes(*list));
    EXPECT_EQ(c->getWrapped(), nullptr);
    EXPECT_EQ(module->getLoadCount(), 0) << "the old component's use went with it";
    c->release();
    list->release();
}

TEST_F(DelegatingUnknown, AnObjectWithoutPersistentStateIsNotStored)
{
    // Kind 0 is a service, which does not implement IPersistent.
    FUnknown* made = registry->createInstance(testModuleClassId(1, 0), true);
    auto* service = static_cast<CmDelegatingUnknown*>(static_cast<CmObject*>(made));
    ASSERT_NE(service, nullptr);
    auto* list = new FAttributes;
    EXPECT_FALSE(service->storeAttributes(*list));
    EXPECT_EQ(list->getMemberCount(), 0);
    auto* stream = new FMemoryStream;
    {
        FNewArchive out(stream, true);
        EXPECT_FALSE(service->store(out));
    }
    // The refusal comes before the first byte is written, so the stream holds no half record.
    EXPECT_EQ(stream->getSize(), 0);
    stream->release();
    list->release();
    service->release();
    // A wrapper with nothing inside refuses in the same way.
    auto* empty = new CmDelegatingUnknown;
    auto* l = new FAttributes;
    EXPECT_FALSE(empty->storeAttributes(*l));
    l->release();
    empty->release();
}

} // namespace
