/*
 * Writes associations, the three dictionary kinds, a hash table and a tree with archiveBytes and
 * checks what readBack makes of the bytes. An object that is refused on load shows up as a null
 * entry in the result. Several tests write a string behind the object under test, so that a load
 * that takes too few or too many bytes spoils the string as well. What was read belongs to the
 * test and goes back through releaseAll.
 */
#include "framework/base/cmbtree.h"
#include "framework/base/cmdictionary.h"
#include "framework/base/cmhashtable.h"
#include "framework/base/cmstring.h"
#include "framework/base/tests/dict_testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Null entries are skipped because a refused load leaves one in the list.
void releaseAll(const std::vector<CmObject*>& objects)
{
    for (CmObject* o : objects)
        if (o)
            o->release();
}

TEST(DictArchive, AssociationWithANullValueLoadsBack)
{
    auto* key = new CmString("tempo");
    CmAssociation pair(key, nullptr);
    CmString after("after");
    std::vector<CmObject*> back = readBack(archiveBytes({ &pair, &after }), 2);
    auto* loaded = cmCast<CmAssociation>(back[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->key->isEqual(key));
    EXPECT_EQ(loaded->value, nullptr);
    ASSERT_NE(back[1], nullptr);
    EXPECT_TRUE(back[1]->isEqual(&after));
    // The loaded pair will not give its key back, so the key is released here, while the pair can
    // still be reached.
    loaded->key->release();
    releaseAll(back);
    key->release();
}

TEST(DictArchive, AssociationWithoutAKeyOrWithAPairAsKeyFailsToLoad)
{
    auto* value = new CmString("v");
    CmAssociation keyless(nullptr, value);
    CmAssociation inner(new CmString("k"), nullptr);
    CmAssociation nested(&inner, value);
    CmString after("after");
    // Only the refusal is asserted; whatever came back in the second place is just released.
    std::vector<CmObject*> back = readBack(archiveBytes({ &keyless, &after }), 2);
    EXPECT_EQ(back[0], nullptr);
    releaseAll(back);
    back = readBack(archiveBytes({ &nested }), 1);
    EXPECT_EQ(back[0], nullptr);
    // The value sits in both keyless and nested but was created once, so it is released once.
    inner.key->release();
    value->release();
}

// A pair never releases its key and value, so a pair as another's value
// would leave them to nobody: refused as a pair as key is, with nothing
// left behind (the leak check at exit).
TEST(DictArchive, AssociationWithAPairAsValueFailsToLoad)
{
    CmAssociation inner(new CmString("k"), new CmString("v"));
    CmAssociation nested(new CmString("outer"), &inner);
    std::vector<CmObject*> back = readBack(archiveBytes({ &nested }), 1);
    EXPECT_EQ(back[0], nullptr);
    releaseAll(back);
    inner.key->release();
    inner.value->release();
    nested.key->release();
}

// A dictionary of mode 1 written and read back keeps its pairs and mode, and
// what follows it in the archive still reads.
template <class D>
void roundTripDictionary(D& d)
{
    // The mode is set before the first add, so the references from new pass to the dictionary and
    // need no release here.
    d.ownership = CmContainer::kTakesOver;
    ASSERT_TRUE(d.add(new CmString("one"), new CmString("1")));
    ASSERT_TRUE(d.add(new CmString("two"), nullptr));
    ASSERT_TRUE(d.add(new CmString("three"), new CmString("3")));
    CmString after("after");
    std::vector<CmObject*> back = readBack(archiveBytes({ &d, &after }), 2);
    auto* loaded = cmCast<D>(back[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ownership, CmContainer::kTakesOver);
    EXPECT_EQ(loaded->getCount(), 3);
    CmString one("one"), two("two"), three("three"), one1("1"), three3("3");
    ASSERT_NE(loaded->valueFor(&one), nullptr);
    EXPECT_TRUE(loaded->valueFor(&one)->isEqual(&one1));
    // A null from valueFor could also mean a missing key; contains tells the two apart.
    EXPECT_TRUE(loaded->contains(&two));
    EXPECT_EQ(loaded->valueFor(&two), nullptr);
    EXPECT_TRUE(loaded->valueFor(&three)->isEqual(&three3));
    ASSERT_NE(back[1], nullptr);
    EXPECT_TRUE(back[1]->isEqual(&after));
    releaseAll(back);
}

TEST(DictArchive, DictionariesKeepTheirPairs)
{
    // A failed ASSERT leaves only the helper, so the remaining kinds still run.
    CmDictionary list;
    roundTripDictionary(list);
    CmHashDictionary hashed(50);
    roundTripDictionary(hashed);
    CmBTreeDictionary tree;
    roundTripDictionary(tree);
}

TEST(DictArchive, HashTableKeepsItsElements)
{
    CmHashTable t(20);
    t.ownership = CmContainer::kTakesOver;
    // The second "b" is kept beside the first: four elements in all, two of them equal to "b".
    for (const char* text : { "a", "b", "c", "b" })
        t.add(new CmString(text));
    CmString after("after");
    std::vector<CmObject*> back = readBack(archiveBytes({ &t, &after }), 2);
    auto* loaded = cmCast<CmHashTable>(back[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ownership, CmContainer::kTakesOver);
    EXPECT_EQ(loaded->getCount(), 4);
    CmString b("b"), c("c");
    EXPECT_EQ(loaded->countOf(&b), 2);
    EXPECT_TRUE(loaded->contains(&c));
    ASSERT_NE(back[1], nullptr);
    EXPECT_TRUE(back[1]->isEqual(&after));
    releaseAll(back);
}

TEST(DictArchive, TreeIsRebuiltByInsertion)
{
    CmBTree t;
    t.ownership = CmContainer::kTakesOver;
    // The values go in unsorted and with 1 twice; the loaded tree must walk as 1, 1, 2, 3, 4.
    for (int32_t v : { 4, 1, 3, 1, 2 })
        t.add(new CountedItem(v));
    std::vector<CmObject*> back = readBack(archiveBytes({ &t }), 1);
    auto* loaded = cmCast<CmBTree>(back[0]);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(valuesOf(*loaded), (std::vector<int32_t> { 1, 1, 2, 3, 4 }));
    releaseAll(back);
}

} // namespace
