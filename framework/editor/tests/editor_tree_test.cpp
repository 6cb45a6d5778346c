/*
 * Exercises GTree through its public calls, from building and lazily loading entries to sorting,
 * walking, lookup, removal, moving, copying and drop rules. Trees and informers are reference
 * counted and let go with decRef, while the models behind the entries live mostly on the stack or
 * in unique_ptrs. Two fixtures carry shared state: one pairs a tree with an informer that supplies
 * children on demand, the other builds a small fixed tree with one collapsed and one expanded
 * folder. Child order is mostly checked as a string of names joined by spaces, and by pointer or
 * flag where equal names must be told apart.
 */
#include "editor_test_support.h"

#include <memory>

namespace {

TEST(EditorTree, ANewTreeHasARootWithIDZeroAndEntriesCountFromOne)
{
    auto* tree = new GTree("Top", nullptr, 0);
    GTreeEntry* root = tree->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getID(), 0);
    EXPECT_EQ(root->getFlags(), 0x0260);
    EXPECT_EQ(root->getParent(), tree);
    EXPECT_EQ(root->getTree(), tree);
    EXPECT_EQ(tree->countEntries(9), 1);
    GTreeEntry* a = tree->addEntry(root, "a");
    GTreeEntry* b = tree->addEntry(root, "b");
    EXPECT_EQ(a->getID(), 1);
    EXPECT_EQ(b->getID(), 2);
    EXPECT_TRUE(tree->isModified());
    EXPECT_EQ(b->getDepth(), 1);
    // With two children, index 3 is refused, but ID 3 is already spent by then, so the next entry
    // gets 4. IDs are therefore not a count of entries.
    EXPECT_EQ(tree->addEntry(root, "c", 3), nullptr) << "an index past the end";
    EXPECT_EQ(tree->addEntry(root, "c", 0)->getID(), 4) << "the refused entry used up its ID";
    EXPECT_EQ(editorChildNames(*tree, root), "c a b");
    tree->decRef();
}

TEST(EditorTree, AnEntryWithAnObjectHasNoOwnName)
{
    auto* tree = new GTree("Top", nullptr, GTree::kRetainsObjects);
    auto* model = new EditorTestModel("m");
    // The object takes precedence over the name passed beside it, which is dropped; a later
    // setName is refused as well.
    GTreeEntry* e = tree->addEntry(tree->getRoot(), "ignored", model);
    EXPECT_EQ(e->getOwnName(), nullptr);
    EXPECT_FALSE(e->setName("x"));
    EXPECT_TRUE(e->hasFlag(GTreeEntry::kOwnsObject));
    // One reference belongs to the test and one to the entry, taken because the tree was made with
    // kRetainsObjects.
    EXPECT_EQ(model->getRefCount(), 2);
    tree->decRef();
    EXPECT_EQ(model->getRefCount(), 1) << "the entry let its reference go";
    model->decRef();
}

class EditorTreeWithInformer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The model is a fixture member, so it outlives the tree that points to it, which is
        // released in TearDown.
        top = std::make_unique<EditorTestModel>("Top", true);
        tree = new GTree("", top.get(), 0);
        informer = new EditorTestInformer(tree);
    }
    void TearDown() override
    {
        tree->decRef();
        informer->decRef(); // releases the tree too
    }
    std::unique_ptr<EditorTestModel> top;
    GTree* tree = nullptr;
    EditorTestInformer* informer = nullptr;
};

TEST_F(EditorTreeWithInformer, ExpandingAnEmptyFolderAsksTheInformerOnce)
{
    EditorTestModel empty("empty", true);
    GTreeEntry* folder = tree->addEntry(tree->getRoot(), &empty);
    ASSERT_TRUE(folder->hasFlag(GTreeEntry::kFolder));
    // Expansion reports failure when loading yields no children, and kExpanded stays clear.
    // kLoaded is set all the same; it is what stops the second attempt from querying the informer
    // again.
    EXPECT_FALSE(tree->expandEntry(folder, true));
    EXPECT_FALSE(folder->hasFlag(GTreeEntry::kExpanded));
    EXPECT_TRUE(folder->hasFlag(GTreeEntry::kLoaded));
    EXPECT_EQ(informer->childQueries, 1);
    EXPECT_FALSE(tree->expandEntry(folder, true));
    EXPECT_EQ(informer->childQueries, 1) << "a loaded folder is not asked again";
    EXPECT_TRUE(tree->reloadEntry(folder));
    EXPECT_EQ(informer->childQueries, 2) << "until it is reloaded";
}

TEST_F(EditorTreeWithInformer, AnObjectTheInformerCallsNoFolderLosesTheFolderBit)
{
    EditorTestModel leaf("leaf");
    GTreeEntry* e = tree->addEntry(tree->getRoot(), &leaf);
    EXPECT_FALSE(e->hasFlag(GTreeEntry::kFolder));
    // Without the folder bit there is nothing to load, so the call returns false.
    EXPECT_FALSE(tree->loadChildren(e));
}

TEST_F(EditorTreeWithInformer, ExpandingLoadsTheChildrenInTheirSortedPlaces)
{
    EditorTestModel b("b"), a("A"), f("zfolder", true);
    // Given in the order b, A, zfolder. Sorting puts the folder ahead of the leaves whatever its
    // name, which gives zfolder, A, b.
    top->children = { &b, &a, &f };
    tree->setFlags(GTree::kSortsEntries);
    EXPECT_TRUE(tree->expandEntry(tree->getRoot(), true));
    EXPECT_EQ(editorChildNames(*tree, tree->getRoot()), "zfolder A b");
    EXPECT_EQ(tree->getRoot()->countChildren(false), 3);
    informer->result = 0x2; // keep the given order
    // Collapses the root before reloading it, so that its children are fetched afresh under the
    // new informer result.
    tree->expandEntry(tree->getRoot(), false);
    tree->reloadEntry(tree->getRoot());
    EXPECT_EQ(editorChildNames(*tree, tree->getRoot()), "b A zfolder");
    EXPECT_TRUE(tree->getRoot()->hasFlag(GTreeEntry::kSorted)) << "sorted again afterwards";
}

// Counts the comparisons a tree asks of it.
class EditorCountingInformer : public EditorTestInformer
{
public:
    using EditorTestInformer::EditorTestInformer;
    int32_t compareEntries(GTreeEntry* a, GTreeEntry* b) override
    {
        ++compares;
        // The qualified call runs the base comparison directly, so counting leaves the resulting
        // order unchanged.
        return GTreeInformer::compareEntries(a, b);
    }
    int64_t compares = 0;
};

// A folder's children in the order the informer gives: shuffled names with
// repeats (distinct objects under one name) and a few folders among them.
std::vector<std::unique_ptr<EditorTestModel>> editorShuffledModels(int32_t count)
{
    std::vector<std::unique_ptr<EditorTestModel>> models;
    for (int32_t i = 0; i < count; ++i) {
        // 7919 shares no factor with 30 or 3000, so the remainders run through 0 to count - 1 once
        // each, and dividing by 3 gives each key to three models. With count 30, i = 1, 2, 3 give
        // 29, 28, 27 and so key 9 three times, named "N9"; i = 4 gives 26, key 8, "n8".
        const int32_t key = int32_t((int64_t(i) * 7919) % count) / 3;
        std::string name(key % 2 ? "N" : "n");
        name += std::to_string(key);
        models.push_back(std::make_unique<EditorTestModel>(name.c_str(), i % 50 == 7));
    }
    return models;
}

TEST(EditorTree, ALoadedFolderHasTheOrderOfEntriesAddedOneByOneAtTheCostOfOneSort)
{
    for (int32_t count : { 30, 3000 }) {
        auto models = editorShuffledModels(count);
        EditorTestModel top("Top", true);
        for (auto& m : models)
            top.children.push_back(m.get());

        auto* loaded = new GTree("", &top, GTree::kSortsEntries);
        auto* loadedInformer = new EditorCountingInformer(loaded);
        ASSERT_TRUE(loaded->expandEntry(loaded->getRoot(), true)) << count;
        const int64_t loadCompares = loadedInformer->compares;

        auto* added = new GTree("", &top, GTree::kSortsEntries);
        auto* addedInformer = new EditorCountingInformer(added);
        // Marked as loaded by hand, so that the children come from the addEntry calls below and
        // not from the informer.
        added->getRoot()->setFlags(GTreeEntry::kLoaded, true);
        for (auto& m : models)
            added->addEntry(added->getRoot(), m.get());

        GTreeEntry* l = loaded->getRoot()->firstChild();
        GTreeEntry* a = added->getRoot()->firstChild();
        int32_t at = 0;
        for (; l && a; l = l->nextSibling(), a = a->nextSibling(), ++at) {
            // Compares objects, not names: three models share each name, so this also proves that
            // both ways leave equal names in the same order.
            ASSERT_EQ(l->getObject(), a->getObject()) << count << ": position " << at;
            ASSERT_EQ(l->getFlags(), a->getFlags()) << count << ": position " << at;
        }
        // The loop stops when either list runs out; the count and the two null checks together
        // show that both have exactly the expected length.
        EXPECT_EQ(at, count);
        EXPECT_EQ(l, nullptr);
        EXPECT_EQ(a, nullptr);
        EXPECT_TRUE(loaded->getRoot()->hasFlag(GTreeEntry::kSorted));
        // For 3000 entries the estimates are about 2,250,000 comparisons one by one and about
        // 35,000 for one sort, so the limit of 90,000 separates them. For 30 entries the limit of
        // 900 would be met either way, so it is not tested.
        if (count > 1000) {
            // One by one costs about count * count / 4 here; one sort about
            // count * log2(count).
            EXPECT_LT(loadCompares, int64_t(count) * 30) << "one by one took " << addedInformer->compares;
        }
        // Both trees go before the models and the top object, which are declared earlier in the
        // loop body and destroyed at its end.
        loaded->decRef();
        loadedInformer->decRef();
        added->decRef();
        addedInformer->decRef();
    }
}

// A leaf under a sorted parent: the folder bit is cleared before it is put
// in its place.
GTreeEntry* editorLeaf(GTree* tree, GTreeEntry* parent, const char* name)
{
    GTreeEntry* e = tree->addEntry(parent, name);
    e->setFlags(GTreeEntry::kFolder, false);
    // addEntry placed the entry while it still counted as a folder, ahead of the leaves. Clearing
    // the bit does not move it, so it has to be sorted in again.
    parent->resortChild(tree, e);
    return e;
}

TEST(EditorTree, EqualNamesKeepTheirInsertionOrderAndANegativeKeyReverses)
{
    auto* tree = new GTree("Top", nullptr, GTree::kSortsEntries);
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* b1 = editorLeaf(tree, root, "b");
    editorLeaf(tree, root, "a");
    GTreeEntry* b2 = editorLeaf(tree, root, "b");
    tree->addEntry(root, "y"); // a folder
    EXPECT_EQ(editorChildNames(*tree, root), "y a b b");
    EXPECT_EQ(root->childAt(2), b1);
    EXPECT_EQ(root->childAt(3), b2);
    GTreeEntry* b3 = editorLeaf(tree, root, "b");
    EXPECT_EQ(root->childAt(4), b3) << "behind its equals";

    // A negative key turns round both the names and the folders-first rule, but not the order
    // among equals: b1 still leads the three entries named "b".
    root->setSortKey(-1);
    root->sortChildren(tree);
    EXPECT_EQ(editorChildNames(*tree, root), "b b b a y") << "folders come last";
    EXPECT_EQ(root->childAt(0), b1) << "equal names still in insertion order";
    // Reversing also flips the sort key from -1 to 1, so the key keeps describing the order the
    // children are in.
    root->reverseChildren();
    EXPECT_EQ(root->getSortKey(), 1);
    EXPECT_EQ(editorChildNames(*tree, root), "y a b b b");
    tree->decRef();
}

TEST(EditorTree, FortyAndFortyOneChildrenSortTheSameWay)
{
    for (int32_t count : { 40, 41 }) {
        auto* tree = new GTree("Top", nullptr, 0);
        GTreeEntry* root = tree->getRoot();
        root->setFlags(GTreeEntry::kSorted, true);
        for (int32_t i = 0; i < count; ++i) {
            char name[16];
            // 17 shares no factor with 40 or 41, so each number from 0 to count - 1 appears once,
            // out of order: 0, 17, 34, then 11 for 40 or 10 for 41. The zero padding makes text
            // order match numeric order.
            std::snprintf(name, sizeof name, "%02d", (i * 17) % count);
            // Passing the current child count as the index appends the entry.
            tree->addEntry(root, name, root->countChildren(false));
        }
        // A second "07" added last and marked with kChecked, the only way to tell the two apart
        // after sorting. It must end up at index 8, behind the first one at 7.
        tree->addEntry(root, "07", root->countChildren(false))->setFlags(GTreeEntry::kChecked, true);
        root->sortChildren(tree);
        std::string expected;
        for (int32_t i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%02d", i);
            expected += std::string(expected.empty() ? "" : " ") + name + (i == 7 ? " 07" : "");
        }
        EXPECT_EQ(editorChildNames(*tree, root), expected) << count;
        EXPECT_FALSE(root->childAt(7)->hasFlag(GTreeEntry::kChecked)) << count << ": equal ones keep their order";
        EXPECT_TRUE(root->childAt(8)->hasFlag(GTreeEntry::kChecked)) << count;
        tree->decRef();
    }
}

// Top / a (collapsed: a1, a2) / b (expanded: b1)
class EditorTreeWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree = new GTree("Top", nullptr, 0);
        GTreeEntry* root = tree->getRoot();
        a = tree->addEntry(root, "a");
        a1 = tree->addEntry(a, "a1");
        tree->addEntry(a, "a2");
        b = tree->addEntry(root, "b");
        b1 = tree->addEntry(b, "b1");
        tree->expandEntry(root, true);
        tree->expandEntry(b, true);
    }
    void TearDown() override { tree->decRef(); }

    std::string walk(GTreeIterator& it)
    {
        std::string out;
        while (!it.isDone()) {
            // The depth belongs to the entry that next() is about to return, so it is read before
            // the iterator advances.
            int32_t depth = it.getDepth();
            FString name;
            tree->getEntryName(it.next(), name);
            out += std::string(out.empty() ? "" : " ") + name.text() + ":" + std::to_string(depth);
        }
        return out;
    }
    std::string walkBack(GTreeIterator& it)
    {
        std::string out;
        // Moves to the end first, so the walk works even on an iterator that walk() has already
        // used up. previous() returns null once it is past the first entry.
        it.last();
        while (GTreeEntry* e = it.previous()) {
            FString name;
            tree->getEntryName(e, name);
            out += std::string(out.empty() ? "" : " ") + name.text();
        }
        return out;
    }

    GTree* tree = nullptr;
    GTreeEntry *a = nullptr, *a1 = nullptr, *b = nullptr, *b1 = nullptr;
};

TEST_F(EditorTreeWalk, FlagsChooseWhatTheWalkVisits)
{
    struct Case
    {
        uint32_t flags;
        bool fromA;
        const char* expected;
        const char* backwards;
    };
    // Depths count from the start of the walk, so a1 is 2 from the top but 0 when starting at a,
    // which is itself left out. The 0x18 row skips the children of the collapsed a; the 0x0B row
    // drops the leaves a1, a2 and b1.
    const Case cases[] = {
        { 9, false, "Top:0 a:1 a1:2 a2:2 b:1 b1:2", "b1 b a2 a1 a Top" },
        { 0x18, false, "Top:0 a:1 b:1 b1:2", "b1 b a Top" },
        { 1, true, "a1:0 a2:0", "a2 a1" },
        { 9, true, "a1:0 a2:0", "a2 a1" },
        { 0x0B, false, "Top:0 a:1 b:1", "b a Top" },
    };
    // Entries added by name start out as folders, so the bit has to be cleared for the leaves. The
    // chain from the root below reaches a2, which has no member of its own.
    b->setFlags(GTreeEntry::kFolder, false);
    b1->setFlags(GTreeEntry::kFolder, false);
    a1->setFlags(GTreeEntry::kFolder, false);
    tree->getRoot()->firstChild()->firstChild()->nextSibling()->setFlags(GTreeEntry::kFolder, false);
    // b ends up a folder again, and the 0x18 row still expects b1 beneath it, so its expanded
    // state must survive the bit being cleared and set.
    b->setFlags(GTreeEntry::kFolder, true);
    for (const Case& c : cases) {
        GTreeIterator it = c.fromA ? GTreeIterator(tree, a, c.flags) : GTreeIterator(tree, c.flags);
        EXPECT_EQ(walk(it), c.expected) << c.flags;
        EXPECT_EQ(walkBack(it), c.backwards) << c.flags;
    }
}

TEST_F(EditorTreeWalk, QueriesFindByPositionIDAndPath)
{
    EXPECT_EQ(tree->countEntries(9), 6);
    EXPECT_EQ(tree->indexOfEntry(a1, 0x18), -1) << "inside a collapsed folder";
    // Positions count from the root at 0: Top 0, a 1, a1 2. With six entries the last valid
    // position is 5, so entryAt(6) gives null.
    EXPECT_EQ(tree->indexOfEntry(a1, 9), 2);
    EXPECT_EQ(tree->entryAt(2, 9), a1);
    EXPECT_EQ(tree->entryAt(6, 9), nullptr);
    EXPECT_EQ(tree->findEntryByID(b1->getID()), b1);

    FString path;
    EXPECT_TRUE(tree->getPath(b1, path, '/'));
    EXPECT_STREQ(path.text(), "Top/b/b1");
    EXPECT_EQ(tree->findEntryByPath(path.text(), '/'), b1);
    EXPECT_EQ(tree->findEntryByPath("Top", '/'), tree->getRoot());
    EXPECT_EQ(tree->findEntryByPath("Other/b", '/'), nullptr);
    // Filled beforehand to show that getPath replaces the old text and does not append to it.
    FString shorter("unchanged");
    // With an ancestor given, the path leaves out that ancestor's own name; findEntryByPath takes
    // such a path together with the same starting entry.
    EXPECT_TRUE(tree->getPath(b1, shorter, '/', tree->getRoot()));
    EXPECT_STREQ(shorter.text(), "b/b1");
    EXPECT_EQ(tree->findEntryByPath("b1", '/', b), b1);
}

TEST_F(EditorTreeWalk, APathThroughTheSecondOfTwoEqualFoldersIsNotFound)
{
    GTreeEntry* second = tree->addEntry(tree->getRoot(), "a");
    GTreeEntry* deep = tree->addEntry(second, "deep");
    FString path;
    tree->getPath(deep, path, '/');
    EXPECT_STREQ(path.text(), "Top/a/deep");
    // The lookup settles on the first child with a matching name and does not go back to try the
    // next. That "a" holds only a1 and a2, so a path from getPath need not lead back to its entry;
    // use the ID where names may repeat.
    EXPECT_EQ(tree->findEntryByPath(path.text(), '/'), nullptr) << "the first \"a\" decides";
}

TEST_F(EditorTreeWalk, RemovingAndMovingKeepTheTreeWhole)
{
    EXPECT_FALSE(tree->removeEntry(tree->getRoot()));
    // Either move would make a its own ancestor and cut the branch off from the root.
    EXPECT_FALSE(tree->moveEntry(a, a1)) << "into its own subtree";
    EXPECT_FALSE(tree->moveEntry(a, a));
    EXPECT_TRUE(tree->moveEntry(b1, a));
    EXPECT_EQ(editorChildNames(*tree, a), "a1 a2 b1");
    EXPECT_FALSE(b->hasChildren());
    CmLinkedList both;
    both.add(a1);
    both.add(b);
    // The list is refused as a whole: a1 sits under a and b under the root, and neither is
    // removed, so the count stays at 6.
    EXPECT_FALSE(tree->removeEntries(both)) << "different parents";
    EXPECT_EQ(tree->countEntries(9), 6);
    // Takes the whole branch along: a, a1, a2 and the b1 moved there above, leaving Top and b.
    EXPECT_TRUE(tree->removeEntry(a));
    EXPECT_EQ(tree->countEntries(9), 2);
    EXPECT_EQ(tree->findEntryByPath("Top/a", '/'), nullptr);
}

TEST_F(EditorTreeWalk, ACopiedEntrySharesTheChildrenButNoPlace)
{
    GTreeEntry* copy = a->clone();
    EXPECT_EQ(copy->getNext(), nullptr) << "the original's sibling is not the copy's";
    // The very same child list, not a copy of it. Releasing the clone must therefore leave the
    // original's two children in place, as the last check confirms.
    EXPECT_EQ(copy->getChildren(), a->getChildren());
    EXPECT_EQ(copy->getID(), 0);
    EXPECT_TRUE(copy->isEqual(copy));
    copy->decRef();
    EXPECT_EQ(a->countChildren(false), 2);
}

TEST_F(EditorTreeWalk, DragAndDropRulesFollowTheEntryBits)
{
    GTreeEntry* root = tree->getRoot();
    EXPECT_FALSE(tree->canDragEntry(root, false));
    EXPECT_TRUE(tree->canDragEntry(a, false));
    EXPECT_TRUE(tree->canMoveEntry(b1, a));
    EXPECT_FALSE(tree->canMoveEntry(b1, b)) << "its own parent";
    EXPECT_FALSE(tree->canMoveEntry(a, a1)) << "inside itself";
    a->setFlags(GTreeEntry::kAcceptsDrops, false);
    // The refusal now comes from the target's cleared bit, since this same move was allowed a few
    // lines above.
    EXPECT_FALSE(tree->canMoveEntry(b1, a));
    EXPECT_FALSE(tree->canDropObject(a, b1));
    // b takes b1 as a dropped object although canMoveEntry refuses it as b1's current parent: the
    // two calls apply different rules, and they take the target in opposite positions.
    EXPECT_TRUE(tree->canDropObject(b, b1));
}

} // namespace
