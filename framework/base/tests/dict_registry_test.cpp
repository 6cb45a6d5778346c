/*
 * Checks that the container classes can be found and created by name through FClassRegistry, with
 * the right parent and an empty, non-owning start. A table of names drives the first test; the
 * second looks at the sizes the factories choose. Created objects belong to the caller and are
 * given back with release.
 */
#include "framework/base/cmbtree.h"
#include "framework/base/cmcontainer.h"
#include "framework/base/cmhashtable.h"
#include "framework/core/fclassregistry.h"

#include <gtest/gtest.h>

namespace {

TEST(DictRegistry, EveryClassIsFoundWithItsParent)
{
    struct Entry
    {
        const char* name;
        const char* parent;
    };
    const Entry entries[] = {
        { "CmDLinkedList", "CmContainer" },   { "CmDictionary", "CmDLinkedList" },
        { "CmHashTable", "CmContainer" },     { "CmHashDictionary", "CmHashTable" },
        { "CmBTree", "CmContainer" },         { "CmBTreeDictionary", "CmBTree" },
        { "CmILink", "CmObject" },            { "CmILinkedList", "CmContainer" },
        { "CmIDLink", "CmObject" },           { "CmIDLinkedList", "CmContainer" },
        { "CmAssociation", "CmObject" },
    };
    for (const Entry& e : entries) {
        const FClassRegistry::FClassWrapper* c = FClassRegistry::findClass(e.name);
        // Stops the test on null, since the lines below go through the pointer; the streamed name
        // tells which row failed.
        ASSERT_NE(c, nullptr) << e.name;
        ASSERT_NE(c->getParent(), nullptr) << e.name;
        EXPECT_STREQ(c->getParent()->getName(), e.parent) << e.name;
        EXPECT_EQ(c->getVersion(), 0) << e.name;
        CmObject* o = FClassRegistry::createInstance(e.name);
        ASSERT_NE(o, nullptr) << e.name;
        EXPECT_TRUE(o->isTypeOf(e.name)) << e.name;
        EXPECT_TRUE(o->isKindOf(e.parent)) << e.name;
        EXPECT_EQ(o->getClass(), c) << e.name;
        // The link classes and CmAssociation derive from CmObject and are no containers, so the
        // cast answers null and their rows skip these checks.
        if (auto* container = cmCast<CmContainer>(o)) {
            EXPECT_TRUE(container->isEmpty()) << e.name;
            EXPECT_EQ(container->ownership, CmContainer::kNotOwned) << e.name;
        }
        o->release();
    }
}

TEST(DictRegistry, FactoriesMakeTheDefaultShapes)
{
    CmObject* table = FClassRegistry::createInstance("CmHashDictionary");
    // The casts go to the base classes, where the bucket count and the order can be asked: 10
    // buckets and order 3 without arguments.
    EXPECT_EQ(cmCast<CmHashTable>(table)->getSize(), 10);
    table->release();
    CmObject* tree = FClassRegistry::createInstance("CmBTreeDictionary");
    EXPECT_EQ(cmCast<CmBTree>(tree)->getOrder(), 3);
    tree->release();
}

} // namespace
