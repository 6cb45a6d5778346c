/*
 * Tests the editor's tree informers, selections and the tree an archive makes over its root.
 * Informers order and name entries, pass updates on to their viewers and supply colours and fonts.
 * Selections hold entries or objects and report changes to a viewer, and an informer can gather
 * what its viewers selected. Trees and informers are reference counted, and an informer holds a
 * reference to its tree, so the tests release both at the end. Most models and viewers live on the
 * stack and have to outlast the trees that point to them.
 */
#include "editor_test_support.h"

#include "framework/files/ffilearchive.h"
#include "framework/files/fresourcearchive.h"
#include "framework/gui/views/uscheme.h"

#include <memory>

namespace {

// Answers a name only for the objects it was given.
class EditorNamingInformer : public GTreeInformer
{
public:
    // The object and name are kept as bare pointers and shared with clones, so both must outlive
    // the informer. A null object makes it refuse every real object.
    EditorNamingInformer(CmObject* object, const char* name, int32_t children)
        : object(object)
        , name(name)
        , children(children)
    {
    }
    bool getObjectName(CmObject* o, FString& out) override
    {
        if (o != object)
            return false;
        out.assign(name);
        return true;
    }
    // The fixed number is returned whatever the object, so a test can choose what each delegate
    // answers, including -1.
    int32_t hasChildren(CmObject*, bool) override { return children; }
    EditorNamingInformer* clone() const override { return new EditorNamingInformer(*this); }
    CmObject* object;
    const char* name;
    int32_t children;
};

TEST(EditorInformer, FoldersComeFirstAndNamesCompareWithoutCase)
{
    GModel top("top");
    auto* tree = new GTree("", &top, 0);
    auto* informer = new EditorTestInformer(tree);
    // Compared byte by byte, "Banana" would come before "apple", since capitals have lower codes.
    // "aardvark" would come first by name, but it is no folder and so goes last.
    EditorTestModel lower("apple", true), upper("Banana", true), leaf("aardvark");
    GTreeEntry* a = tree->addEntry(tree->getRoot(), &lower);
    GTreeEntry* b = tree->addEntry(tree->getRoot(), &upper);
    GTreeEntry* c = tree->addEntry(tree->getRoot(), &leaf);
    EXPECT_LT(informer->compareEntries(a, b), 0);
    EXPECT_GT(informer->compareEntries(b, a), 0);
    EXPECT_LT(informer->compareEntries(b, c), 0) << "a folder before a non-folder whatever the names";
    EXPECT_GT(informer->compareEntries(c, a), 0);
    // The informer still holds a reference here, so the tree lives on until the informer is
    // released.
    tree->decRef();
    informer->decRef();
}

TEST(EditorInformer, TheBaseNamesAModelAndNothingElse)
{
    GTreeInformer informer;
    GModel unnamed("");
    CmObject plain;
    // The starting text shows that an empty model name is really written to the output and not
    // just left alone.
    FString name("before");
    EXPECT_TRUE(informer.getObjectName(&unnamed, name));
    EXPECT_STREQ(name.text(), "");
    EXPECT_FALSE(informer.getObjectName(&plain, name));
    GTreeObjectsInformer empty;
    EXPECT_TRUE(empty.getObjectName(&unnamed, name));
    EXPECT_FALSE(empty.getObjectName(&plain, name));
    EXPECT_EQ(empty.hasChildren(&plain, false), 0) << "never -1";
}

TEST(EditorInformer, TheObjectsInformerAsksItsDelegatesInTurn)
{
    CmObject target;
    GTreeObjectsInformer informer;
    EXPECT_FALSE(informer.addDelegate(nullptr));
    // This delegate matches no real object, so the name question passes on to the second one.
    EXPECT_TRUE(informer.addDelegate(new EditorNamingInformer(nullptr, "first", -1)));
    EXPECT_TRUE(informer.addDelegate(new EditorNamingInformer(&target, "second", 0)));
    FString name;
    EXPECT_TRUE(informer.getObjectName(&target, name));
    EXPECT_STREQ(name.text(), "second");
    EXPECT_EQ(informer.hasChildren(&target, false), 0) << "-1 and 0 give 0";
    // Any positive child answer comes out as 1: the delegates now say -1, 0 and 2, and the result
    // is 1, not 2.
    informer.addDelegate(new EditorNamingInformer(nullptr, "third", 2));
    EXPECT_EQ(informer.hasChildren(&target, false), 1);
    GTreeObjectsInformer* copy = informer.clone();
    EXPECT_EQ(copy->countDelegates(), 3);
    EXPECT_TRUE(copy->getObjectName(&target, name));
    copy->decRef();
}

TEST(EditorInformer, ASecondInformerDoesNotReplaceTheFirstButClearsTheLinkWhenItGoes)
{
    auto* tree = new GTree("t", nullptr, 0);
    auto* first = new GTreeInformer(tree, 0);
    auto* second = new GTreeInformer(tree, 0);
    EXPECT_EQ(tree->getInformer(), first);
    // One reference belongs to the test and one to each informer. Releasing the second informer
    // leaves 2, the test's own release leaves 1, and the first informer gives up the last.
    EXPECT_EQ(tree->getRefCount(), 3);
    second->decRef();
    EXPECT_EQ(tree->getInformer(), nullptr);
    EXPECT_EQ(tree->getRefCount(), 2);
    tree->decRef();
    first->decRef();
}

TEST(EditorInformer, UpdatingTellsTheViewersAboutTheEntry)
{
    auto top = std::make_unique<EditorTestModel>("top", true);
    EditorTestModel one("one"), stray("stray");
    top->children = { &one };
    auto* tree = new GTree("", top.get(), 0);
    auto* informer = new EditorTestInformer(tree);
    EditorTestViewer viewer(informer);
    informer->addViewer(&viewer);
    // Expanding the root loads its children; until then there is no entry for the lookup below to
    // find.
    tree->expandEntry(tree->getRoot(), true);
    GTreeEntry* entry = tree->findEntryByObject(&one);
    ASSERT_NE(entry, nullptr);

    EXPECT_EQ(informer->updateEntry(&stray, true, true), nullptr);
    EXPECT_TRUE(viewer.told.empty()) << "no entry carries it";
    // The two flags choose the notices. The first alone sends a single 0x100 for the entry; the
    // second alone, used further down, sends 0 before the reload and 0x200 after it.
    informer->updateEntry(&one, true, false);
    ASSERT_EQ(viewer.told.size(), 1u);
    EXPECT_EQ(viewer.told[0].first, entry);
    EXPECT_EQ(viewer.told[0].second, 0x100);

    viewer.told.clear();
    informer->updateEntry(tree->getRoot(), false, true);
    ASSERT_EQ(viewer.told.size(), 2u) << "before the reload, then the notice";
    EXPECT_EQ(viewer.told[0].second, 0);
    EXPECT_EQ(viewer.told[1].second, 0x200);
    // The count covers the expansion above and this reload. The root also stays expanded although
    // its children were fetched again.
    EXPECT_EQ(informer->childQueries, 2);
    EXPECT_TRUE(tree->getRoot()->hasFlag(GTreeEntry::kExpanded));
    // The viewer is a local object, so it is taken off the informer's list before the informer is
    // released.
    informer->removeViewer(&viewer);
    tree->decRef();
    informer->decRef();
}

TEST(EditorInformer, TheLookComesFromTheSchemeUnlessSetHere)
{
    GTreeInformer informer;
    // Without an override, look colour 1 is taken from the scheme's colour 30, while look colour 5
    // is the fixed colour 7.
    EXPECT_TRUE(informer.getLookColor(1).isEqual(UScheme::getCurrent()->getColor(30)));
    EXPECT_TRUE(informer.getLookColor(5).isEqual(UColor(7)));
    UFont font = UScheme::getCurrent()->getFont(9);
    font.setSize(31);
    informer.setFont(font);
    EXPECT_EQ(informer.getEntryFont().getSize(), 31);
    // This flag is static and therefore shared by all informers. It is set back right after the
    // check, or later font lookups would still give the selection colour.
    GTreeInformer::drawingSelection = true;
    EXPECT_TRUE(informer.getEntryFont().getColor().isEqual(informer.getLookColor(8)));
    GTreeInformer::drawingSelection = false;
    informer.setBackgroundBrush(3);
    EXPECT_TRUE(informer.getBackgroundBrush().getColor().isEqual(UColor(3)));
    // Dropping the overrides brings back the scheme's brush 28 in place of the brush set just
    // above.
    informer.resetLook();
    EXPECT_TRUE(informer.getBackgroundBrush() == UScheme::getCurrent()->getBrush(28));
}

TEST(EditorSelection, ATreeSelectionKeepsEntriesAndHandsOutTheirObjects)
{
    GModel top("top"), model("model"), mapped("mapped");
    auto* tree = new GTree("", &top, 0);
    GTreeEntry* named = tree->addEntry(tree->getRoot(), "named");
    GTreeEntry* withObject = tree->addEntry(tree->getRoot(), &model);
    EditorTestViewer viewer;
    GTreeSelection& selection = *viewer.selection;

    // With notices on, adding an entry twice is refused. An entry can be found by itself or by the
    // data object it carries.
    EXPECT_TRUE(selection.add(withObject));
    EXPECT_FALSE(selection.add(withObject)) << "notices on: once";
    EXPECT_EQ(selection.getCount(), 1);
    EXPECT_TRUE(selection.contains(&model)) << "the entry's data object";
    EXPECT_TRUE(selection.contains(withObject));
    EXPECT_FALSE(selection.contains(named));
    EXPECT_TRUE(selection.add(named));
    EXPECT_EQ(viewer.told.size(), 2u) << "each change reached the viewer";

    std::vector<CmObject*> objects, rows;
    // This iterator yields an entry's data object, or the entry itself when it has none, as with
    // "named". The one from newObjectIterator yields the entries as they were added. The caller
    // deletes both.
    CmIterator* it = selection.newIterator();
    while (!it->isDone())
        objects.push_back(it->next());
    delete it;
    it = selection.newObjectIterator();
    while (!it->isDone())
        rows.push_back(it->next());
    delete it;
    EXPECT_EQ(objects, (std::vector<CmObject*> { &model, named }));
    EXPECT_EQ(rows, (std::vector<CmObject*> { withObject, named }));

    viewer.told.clear();
    // With notices off, the duplicate test is skipped too, so "named" is held twice and the count
    // goes from 2 to 3. Switching notices on again sends one notice for the changes made
    // meanwhile.
    selection.enableNotify(false);
    EXPECT_TRUE(selection.add(named));
    EXPECT_EQ(selection.getCount(), 3) << "notices off: no test";
    EXPECT_TRUE(viewer.told.empty());
    selection.enableNotify(true);
    EXPECT_EQ(viewer.told.size(), 1u) << "one notice at once";
    selection.removeAll();
    EXPECT_EQ(selection.getCount(), 0);
    viewer.told.clear();
    selection.removeAll();
    EXPECT_TRUE(viewer.told.empty()) << "nothing to remove, no notice";
    EXPECT_FALSE(selection.remove(named));
    tree->decRef();
}

TEST(EditorSelection, AListSelectionGoesByIdentity)
{
    // Both models have the same name, so a comparison by name would wrongly find the second one.
    GModel a("a"), b("a");
    EditorTestViewer viewer;
    auto* selection = new GSelectionList(&viewer);
    EXPECT_TRUE(selection->add(&a));
    EXPECT_FALSE(selection->add(&a));
    EXPECT_FALSE(selection->contains(&b));
    EXPECT_FALSE(selection->remove(&b));
    EXPECT_EQ(selection->getCount(), 1);
    EXPECT_EQ(selection->getKind(), 1);
    EXPECT_EQ(viewer.told.size(), 1u);
    selection->enableNotify(true);
    EXPECT_EQ(viewer.told.size(), 1u) << "already on: nothing";
    EXPECT_TRUE(selection->remove(&a));
    EXPECT_TRUE(selection->isEmpty());
    selection->decRef();
}

TEST(EditorSelection, AnInformerCollectsWhatItsViewersSelected)
{
    GModel top("top"), model("model");
    auto* tree = new GTree("", &top, 0);
    auto* informer = new GTreeInformer(tree, 0);
    GTreeEntry* row = tree->addEntry(tree->getRoot(), &model);
    GTreeEntry* plain = tree->addEntry(tree->getRoot(), "plain");
    EditorTestViewer viewer(informer);
    informer->addViewer(&viewer);
    viewer.selection->add(row);
    viewer.selection->add(plain);
    CmLinkedList all, objects;
    EXPECT_TRUE(tree->collectSelection(all));
    EXPECT_EQ(all.getCount(), 2);
    // Asking for objects leaves out the plain entry, which carries none, so one of the two
    // selected rows remains.
    EXPECT_TRUE(informer->collectSelection(objects, true, nullptr));
    EXPECT_EQ(objects.getCount(), 1);
    EXPECT_EQ(objects.at(0), &model);
    // The search starts at the row itself: it returns the row's own model and not the root's,
    // which is a GModel as well.
    EXPECT_EQ(informer->findAncestorObject(row, "GModel"), &model);
    informer->removeViewer(&viewer);
    tree->decRef();
    informer->decRef();
}

// An archive whose root the test makes.
class EditorOpenArchive : public FResourceArchive
{
public:
    EditorOpenArchive()
        : FResourceArchive(static_cast<FPath*>(nullptr))
    {
    }
    // Making the root is a step of its own, so that a test can ask for the tree both before and
    // after there is one.
    void makeRoot() { setRoot(newNode(true)); }
};

TEST(EditorArchiveTree, AnArchiveMakesItsTreeOverItsRootOnce)
{
    ASSERT_NE(FFileArchive::getTreeFactory(), nullptr) << "installed when the layer loads";
    EditorOpenArchive archive;
    EXPECT_EQ(archive.getTree(), nullptr) << "no root yet";
    archive.makeRoot();
    auto* tree = cmCast<GTree>(archive.getTree());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getRoot()->getObject(), archive.getRoot());
    EXPECT_EQ(tree->getFlags(), uint32_t(GTree::kSortsEntries));
    // This comparison with null passes just when the root entry has no name of its own.
    EXPECT_STREQ(tree->getRoot()->getOwnName(), nullptr);
    EXPECT_EQ(archive.getTree(), tree);
    archive.close();
    EXPECT_EQ(archive.getTree(), nullptr);

    // The factory is shared by all archives, so it is saved and put back for later tests. The
    // archive gets a fresh root first, which leaves the absent factory as the sole reason for the
    // null tree.
    FFileArchive::TreeFactory saved = FFileArchive::getTreeFactory();
    FFileArchive::setTreeFactory(nullptr);
    archive.makeRoot();
    EXPECT_EQ(archive.getTree(), nullptr) << "no factory";
    FFileArchive::setTreeFactory(saved);
}

} // namespace
