/*
 * Checks the start-up class registry against a fixed table: each row's class is looked up,
 * compared with its expected name, storage name, version and parent, and then created by name. The
 * record found first is the reference for the instance made later, which must point back to it. A
 * second test covers names for which both lookup and creation give null.
 */
#include "framework/base/cmobject.h"
#include "framework/core/fclassregistry.h"

#include <gtest/gtest.h>

namespace {

// Every class the base library registers at start-up, with its registered
// parent; the abstract ones are found but make nothing.
struct Registered
{
    const char* name;
    const char* parent;
    // For such a row findClass still gives a record, while createInstance gives null.
    bool abstract;
};

// The rows drive the test, so a class is checked only once it has a row here.
const Registered kBaseClasses[] = {
    { "CmObject", nullptr, false },
    { "CmContainer", "CmObject", true },
    { "CmArray", "CmContainer", false },
    { "CmOrderedArray", "CmContainer", false },
    { "CmLinkedList", "CmContainer", false },
    { "CmQueue", "CmLinkedList", false },
    { "CmStack", "CmLinkedList", false },
    { "CmDLinkedList", "CmContainer", false },
    { "CmDictionary", "CmDLinkedList", false },
    { "CmHashTable", "CmContainer", false },
    { "CmHashDictionary", "CmHashTable", false },
    { "CmBTree", "CmContainer", false },
    { "CmBTreeDictionary", "CmBTree", false },
    { "CmILink", "CmObject", false },
    { "CmILinkedList", "CmContainer", false },
    { "CmIDLink", "CmObject", false },
    { "CmIDLinkedList", "CmContainer", false },
    { "CmAssociation", "CmObject", false },
    { "CmBitSet", "CmObject", false },
    { "CmBuffer", "CmObject", false },
    { "CmDate", "CmObject", false },
    { "CmTime", "CmObject", false },
    { "CmString", "CmObject", false },
    { "CmTokens", "CmObject", false },
    { "CmUID", "CmObject", false },
    { "CmDelegatingUnknown", "CmObject", false },
    { "CmVariant", "CmObject", false },
    { "CmRegularExpression", "CmObject", false },
};

} // namespace

TEST(BaseRegistry, HoldsEveryBaseLibraryClassWithItsParentAndVersionZero)
{
    for (const Registered& row : kBaseClasses) {
        SCOPED_TRACE(row.name);
        const FClassRegistry::FClassWrapper* c = FClassRegistry::findClass(row.name);
        // An assertion rather than an expectation, because the lines below dereference the record;
        // a failure ends the test and leaves the later rows unchecked.
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(c->getName(), row.name);
        EXPECT_STREQ(c->getStorageName(), row.name);
        EXPECT_EQ(c->getVersion(), 0);
        EXPECT_GE(c->size, sizeof(CmObject));
        if (row.parent) {
            ASSERT_NE(c->getParent(), nullptr);
            EXPECT_STREQ(c->getParent()->getName(), row.parent);
        } else {
            EXPECT_EQ(c->getParent(), nullptr);
        }
        // Ancestors count, not just the direct parent: CmQueue gets there through CmLinkedList and
        // CmContainer. CmObject counts as its own kind.
        EXPECT_TRUE(FClassRegistry::isKindOf(c, "CmObject"));

        CmObject* o = FClassRegistry::createInstance(row.name);
        if (row.abstract) {
            EXPECT_EQ(o, nullptr);
            // Nothing was made, so there is nothing to release.
            continue;
        }
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->getRefCount(), 1);
        // Pointer identity: the instance must refer to the registry's own record, not to an equal
        // one.
        EXPECT_EQ(o->getClass(), c);
        EXPECT_STREQ(o->getClassName(), row.name);
        EXPECT_TRUE(o->isTypeOf(row.name));
        if (row.parent) {
            EXPECT_TRUE(o->isKindOf(row.parent));
        }
        // Gives up the single reference that createInstance handed over.
        o->release();
    }
}

TEST(BaseRegistry, DeclaredClassesAreNotRegistered)
{
    for (const char* name : { "CmStringWithId", "CmTmpString", "CmIterator" }) {
        EXPECT_EQ(FClassRegistry::findClass(name), nullptr) << name;
        EXPECT_EQ(FClassRegistry::createInstance(name), nullptr) << name;
    }
}
