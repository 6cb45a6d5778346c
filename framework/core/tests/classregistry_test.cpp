/*
 * Exercises the registry that maps class names to class records and creates objects from them.
 * Three small classes and one alias register themselves through static objects, and the tests look
 * them up, walk their parents and create instances by name. The registry in use is reached through
 * the global gClassRegistry, which the last two tests replace for a while. Both put the saved
 * pointer back, since the other tests need the full registry.
 */
#include "framework/base/cmobject.h"
#include "framework/core/fclassregistry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class RegAbstract : public CmObject
{
    CM_DECLARE_CLASS_ABSTRACT(RegAbstract, CmObject)
public:
    virtual int kind() const = 0;
};

// Its parent is abstract, which gives the tests a chain of three: RegConcrete, RegAbstract,
// CmObject.
class RegConcrete : public RegAbstract
{
    CM_DECLARE_CLASS(RegConcrete, RegAbstract)
public:
    int kind() const override { return 1; }
};

class RegTarget : public CmObject
{
    CM_DECLARE_CLASS(RegTarget, CmObject)
};

// Has static lifetime because the registry hands out this very record when "RegOld" is looked up.
FClassRegistry::FClassWrapper regAlias;
// The comma expression turns the call into an initializer, so the alias is registered before any
// test runs.
[[maybe_unused]] const bool regAliasDone = (FClassRegistry::registerAlias(&regAlias, &RegTarget::classInfo, "RegOld"), true);

} // namespace

// Registered before its parent's unit would be in a real module: order does not matter.
CM_IMPLEMENT_CLASS(RegConcrete, RegAbstract)
CM_IMPLEMENT_CLASS_ABSTRACT(RegAbstract, CmObject)
CM_IMPLEMENT_CLASS(RegTarget, CmObject)

TEST(ClassRegistry, HoldsEveryKernelClass)
{
    ASSERT_NE(gClassRegistry, nullptr);
    std::set<std::string> names;
    gClassRegistry->forEach([](const FClassRegistry::FClassWrapper* w, void* ctx) {
        static_cast<std::set<std::string>*>(ctx)->insert(w->getName());
    }, &names);
    for (const char* expected : { "CmObject", "RegAbstract", "RegConcrete", "RegTarget", "RegOld" })
        EXPECT_TRUE(names.count(expected)) << expected;
    // A set drops repeated names, so equal numbers mean that no name is held twice.
    EXPECT_EQ(int32_t(names.size()), gClassRegistry->getCount());
}

TEST(ClassRegistry, CreatesByNameWithCountOne)
{
    CmObject* o = FClassRegistry::createInstance("RegConcrete");
    ASSERT_NE(o, nullptr);
    // The creator owns this single reference, and the release below ends the object.
    EXPECT_EQ(o->getRefCount(), 1);
    EXPECT_TRUE(o->isKindOf("RegAbstract"));
    o->release();
    CmObject* root = FClassRegistry::createInstance("CmObject");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isTypeOf("CmObject"));
    root->release();
}

TEST(ClassRegistry, AbstractClassIsFoundButCreatesNothing)
{
    EXPECT_NE(FClassRegistry::findClass("RegAbstract"), nullptr);
    // Found by name, yet null here: a caller has to test the result even for a registered class.
    EXPECT_EQ(FClassRegistry::createInstance("RegAbstract"), nullptr);
    EXPECT_EQ(FClassRegistry::findClass("NeverRegistered"), nullptr);
    EXPECT_EQ(FClassRegistry::createInstance("NeverRegistered"), nullptr);
    EXPECT_EQ(FClassRegistry::findClass(nullptr), nullptr);
}

TEST(ClassRegistry, KindOfWalksParents)
{
    FClassRegistry::FClassWrapper* c = FClassRegistry::findClass("RegConcrete");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getParent(), &RegAbstract::classInfo);
    for (const char* kind : { "RegConcrete", "RegAbstract", "CmObject" })
        EXPECT_TRUE(FClassRegistry::isKindOf(c, kind)) << kind;
    EXPECT_FALSE(FClassRegistry::isKindOf(c, "RegTarget"));
    EXPECT_EQ(FClassRegistry::findClass("CmObject")->getParent(), nullptr);
    EXPECT_EQ(RegConcrete().getClass(), c);
}

TEST(ClassRegistry, AliasCreatesTheTargetAndRenamesItsStorage)
{
    FClassRegistry::FClassWrapper* alias = FClassRegistry::findClass("RegOld");
    ASSERT_EQ(alias, &regAlias);
    CmObject* o = alias->createInstance();
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->isTypeOf("RegTarget"));
    o->release();
    // Registering the alias changed the storage name of the target's record, while its class name
    // stayed "RegTarget".
    EXPECT_STREQ(RegTarget::classInfo.getStorageName(), "RegOld");
    EXPECT_STREQ(RegTarget::classInfo.getName(), "RegTarget");
}

TEST(ClassRegistry, SecondRegistryStartsEmptyAndRestoresNothingGlobal)
{
    FClassRegistry* saved = gClassRegistry;
    {
        // Constructing a registry makes it the global one, and its destructor leaves the global
        // null, not set to the earlier registry.
        FClassRegistry fresh;
        EXPECT_EQ(gClassRegistry, &fresh);
        EXPECT_EQ(fresh.getCount(), 0);
        FClassRegistry::FClassWrapper w;
        FClassRegistry::registerClass(&w, "Lonely", nullptr, nullptr, 8, 0);
        EXPECT_EQ(fresh.getCount(), 1);
        EXPECT_EQ(FClassRegistry::findClass("Lonely"), &w);
        // The record is a local, so it leaves the chain before its storage ends; a later rebuild
        // would otherwise walk into a dead object.
        FClassRegistry::unchain(&w);
    }
    EXPECT_EQ(gClassRegistry, nullptr);
    gClassRegistry = saved;
}

TEST(ClassRegistry, ATerminatedRegistryIsBuiltAgainFromTheRegisteredClasses)
{
    FClassRegistry* saved = gClassRegistry;
    int32_t count = saved->getCount();
    // The test keeps the old registry and puts it back afterwards.
    gClassRegistry = nullptr;
    // With the global null, this look-up first builds a new registry and then searches it.
    FClassRegistry::FClassWrapper* found = FClassRegistry::findClass("CmObject");
    ASSERT_NE(gClassRegistry, nullptr);
    EXPECT_EQ(found, &CmObject::classInfo);
    EXPECT_EQ(gClassRegistry->getCount(), count);
    // Acts on the rebuilt registry, which the global now names; the saved one stays intact for the
    // restore.
    FClassRegistry::terminate();
    EXPECT_EQ(gClassRegistry, nullptr);
    gClassRegistry = saved;
}
